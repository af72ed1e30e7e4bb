// The two skill kind tables and the kind handlers.
#include "CCreatureView.h"
#include "SkillKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int CountKind(int first, int last, int kind) {
    int n = 0;
    for (int id = first; id <= last; ++id)
        if (SkillKindOf(id) == kind) ++n;
    return n;
}

// Every entry of both tables is set, and each kind holds the count of ids the tables list.
TEST(SkillKindTables, CountsPerKind) {
    for (int id = SKILL_TABLE_FIRST; id <= SKILL_TABLE_LAST; ++id) EXPECT_NE(nullptr, SkillKindTable[size_t(id)]) << id;
    for (size_t i = 0; i < SkillKindTableEx.size(); ++i) EXPECT_NE(nullptr, SkillKindTableEx[i]) << i;
    EXPECT_EQ(731u, SkillKindTable.size());
    EXPECT_EQ(393u, SkillKindTableEx.size());

    struct Case {
        int kind;
        const char* name;
        int inTable, inTableEx;
    };
    const Case cases[] = {
        {mkNone, "mkNone", 35, 82},
        {mkNoShow, "mkNoShow", 2, 9},
        {mkCommonAttack, "mkCommonAttack", 2, 1},
        {mkSingleDir, "mkSingleDir", 73, 23},
        {mkMultiUnit, "mkMultiUnit", 59, 14},
        {mkWanJian, "mkWanJian", 7, 1},
        {mkMultiUnitSingleTile, "mkMultiUnitSingleTile", 8, 1},
        {mkMultiDirEx, "mkMultiDirEx", 1, 2},
        {mkCirculDir1, "mkCirculDir1", 88, 26},
        {mkCirculDirAim, "mkCirculDirAim", 0, 1},
        {mkCirculDir5, "mkCirculDir5", 9, 6},
        {mkCirculDir8, "mkCirculDir8", 2, 0},
        {mkGeneral, "mkGeneral", 437, 223},
        {mkChangeLoc, "mkChangeLoc", 0, 0},
        {mkCheckStatusCirculDir, "mkCheckStatusCirculDir", 7, 2},
        {mkCheckStatusSingleDir, "mkCheckStatusSingleDir", 1, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.inTable, CountKind(SKILL_TABLE_FIRST, SKILL_TABLE_LAST, c.kind)) << c.name;
        EXPECT_EQ(c.inTableEx, CountKind(SKILL_TABLE_EX_FIRST, SKILL_TABLE_EX_LAST, c.kind)) << c.name;
    }
    // Every id of both tables has one of the kinds above: a kind the list lacks shows here.
    auto listed = [&](int kind) {
        for (const Case& c : cases)
            if (c.kind == kind) return true;
        return false;
    };
    for (int first : {SKILL_TABLE_FIRST, SKILL_TABLE_EX_FIRST}) {
        const int last = first == SKILL_TABLE_FIRST ? SKILL_TABLE_LAST : SKILL_TABLE_EX_LAST;
        for (int id = first; id <= last; ++id) EXPECT_TRUE(listed(SkillKindOf(id))) << id << ": kind " << SkillKindOf(id);
    }
}

// Ids at the tables' edges, a few named ids of each table, and the ids in neither.
TEST(SkillKindTables, BoundaryAndNamedIds) {
    struct Case {
        int id;
        int kind;  // -1: in neither table
    };
    const Case cases[] = {
        {-1, -1},           {0, mkCommonAttack},     {1, mkCirculDir1},   {4, mkGeneral},
        {7, mkNoShow},      {222, mkCheckStatusSingleDir}, {225, mkCheckStatusCirculDir},
        {720, mkCommonAttack}, {729, mkGeneral},     {730, mkSingleDir},  {731, -1},
        {999, -1},          {1000, mkCommonAttack},  {1001, mkCirculDir1}, {1376, mkCirculDirAim},
        {1386, mkCirculDir5}, {1392, mkNone},        {1393, -1},          {INT32_MAX, -1},
        {INT32_MIN, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind, SkillKindOf(c.id)) << c.id;
        EXPECT_EQ(c.kind < 0, SkillKindHandlerOf(c.id) == nullptr) << c.id;
    }
    EXPECT_EQ(SkillKindTable[730], SkillKindHandlerOf(730));
    EXPECT_EQ(SkillKindTableEx[392], SkillKindHandlerOf(1392));
}

TEST(SkillKindTables, KindHandlers) {
    EXPECT_EQ(&CCreatureView::UseMagicGeneral, SkillKindHandler(mkGeneral));
    EXPECT_EQ(&CCreatureView::UseMagicCirculDir8, SkillKindHandler(mkCirculDir8));
    EXPECT_EQ(nullptr, SkillKindHandler(mkChangeLoc));  // its handler takes a pair
    EXPECT_EQ(nullptr, SkillKindHandler(-1));
    EXPECT_EQ(nullptr, SkillKindHandler(MAGIC_KIND_COUNT));
    for (int a = 0; a < MAGIC_KIND_COUNT; ++a)
        for (int b = a + 1; b < MAGIC_KIND_COUNT; ++b)
            if (SkillKindHandler(a)) {
                EXPECT_NE(SkillKindHandler(a), SkillKindHandler(b)) << a << " " << b;
            }
}

}  // namespace
