// The two skill kind tables and the kind handlers.
#include "CCreatureView.h"
#include "SkillKinds.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Both ends of the range are counted, so a table's FIRST and LAST constants can be passed as they
// stand. A range with first above last gives 0.
int CountKind(int first, int last, int kind) {
    int n = 0;
    for (int id = first; id <= last; ++id)
        if (SkillKindOf(id) == kind) ++n;
    return n;
}

// Every entry of both tables is set, and each kind holds the count of ids the tables list.
TEST(SkillKindTables, CountsPerKind) {
    // The first table is indexed by the id itself, while the second is walked by slot, because its
    // ids start at 1000 and its slots at 0. EXPECT rather than ASSERT lets one run report every
    // empty slot.
    for (int id = SKILL_TABLE_FIRST; id <= SKILL_TABLE_LAST; ++id) EXPECT_NE(nullptr, SkillKindTable[size_t(id)]) << id;
    for (size_t i = 0; i < SkillKindTableEx.size(); ++i) EXPECT_NE(nullptr, SkillKindTableEx[i]) << i;
    // The sizes follow from the id ranges: 0 to 730 is 731 entries, and 1000 to 1392 is 393.
    EXPECT_EQ(731u, SkillKindTable.size());
    EXPECT_EQ(393u, SkillKindTableEx.size());

    // One row per kind, with the number of ids expected in each table; the name is there for the
    // failure message, since the kind alone would print as a number.
    struct Case {
        int kind;
        const char* name;
        int inTable, inTableEx;
    };
    // The inTable column adds up to 731 and the inTableEx column to 393, the sizes checked above.
    // Giving one id another kind therefore changes two rows: moving an id from mkGeneral to
    // mkSingleDir in the first table means 436 and 74. Zero rows such as mkChangeLoc state that no
    // id of that table has the kind.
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
    // The tables are walked one after the other with the last id that belongs to each first id, so
    // the gap from 731 to 999, where no kind is expected, is never asked for.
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
    // Each table is probed at its first and last id and just past its end: 730 has a kind and 731
    // has none, 1392 has one and 1393 has none. 999 is the last id of the gap before the second
    // table. The INT32 limits need the lookup to turn down ids far outside both tables instead of
    // forming an index from them.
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
        // The two lookups must agree: an id without a kind has no handler, and an id with a kind
        // has one. Comparing two bools checks both directions in one line.
        EXPECT_EQ(c.kind < 0, SkillKindHandlerOf(c.id) == nullptr) << c.id;
    }
    // The last entry of each table shows how an id becomes a slot: 730 is used directly, while
    // 1392 becomes 1392 - 1000 = 392.
    EXPECT_EQ(SkillKindTable[730], SkillKindHandlerOf(730));
    EXPECT_EQ(SkillKindTableEx[392], SkillKindHandlerOf(1392));
}

// The tables' contents as ranges of ids, kind by kind (the ids of the other table are 1000 up):
// each range is checked at both ends and at one id inside, and the id on either side of it, when
// it belongs to a table and to no range, is of the general kind. A range given the kind of
// another shows, however the counts per kind come out.
TEST(SkillKindTables, RangesOfEachKind) {
    // Both ends belong to the range, so a single id is written with first equal to last, as in {7,
    // 7}.
    struct Range {
        int first, last;
    };
    // A kind used by both tables has two rows here, one with ids below 731 and one with ids from
    // 1000, so the kind is not a unique key of the list.
    struct Kind {
        int kind;
        const char* name;
        std::vector<Range> ranges;
    };
    // mkGeneral has no row because it is what remains: an id in no range is expected to have that
    // kind. mkChangeLoc has none either, as its count is 0 in both tables. The range lengths add
    // up to the counts of the first test: for mkNone in the first table, 5 + 6 + 12 + 6 + 6 = 35.
    // A change to a table needs both lists updated.
    const std::vector<Kind> kinds = {
        {mkNone, "mkNone", {{69, 73}, {272, 277}, {296, 307}, {476, 481}, {512, 517}}},
        {mkNoShow, "mkNoShow", {{7, 7}, {22, 22}}},
        {mkCommonAttack, "mkCommonAttack", {{0, 0}, {720, 720}}},
        {mkSingleDir, "mkSingleDir", {{8, 8}, {18, 18}, {20, 20}, {25, 25}, {31, 31}, {35, 35}, {53, 53},
                    {75, 75}, {77, 77}, {81, 81}, {147, 150}, {153, 154}, {224, 224}, {247, 247}, {250, 250},
                    {254, 259}, {386, 391}, {542, 559}, {578, 583}, {656, 661}, {674, 679}, {709, 710},
                    {714, 715}, {725, 725}, {730, 730}}},
        {mkMultiUnit, "mkMultiUnit", {{30, 30}, {85, 85}, {96, 96}, {185, 190}, {229, 229}, {374, 379},
                    {428, 433}, {560, 565}, {596, 601}, {632, 637}, {644, 655}, {704, 704}, {708, 708},
                    {713, 713}, {716, 716}, {721, 722}, {726, 726}}},
        {mkWanJian, "mkWanJian", {{92, 92}, {356, 361}}},
        {mkMultiUnitSingleTile, "mkMultiUnitSingleTile", {{23, 23}, {78, 78}, {572, 577}}},
        {mkMultiDirEx, "mkMultiDirEx", {{94, 94}}},
        {mkCirculDir1, "mkCirculDir1", {{1, 3}, {9, 10}, {15, 16}, {46, 48}, {50, 50}, {79, 79}, {89, 90},
                    {251, 252}, {260, 271}, {320, 325}, {332, 337}, {344, 355}, {362, 367}, {434, 445},
                    {458, 463}, {470, 475}, {662, 667}}},
        {mkCirculDir5, "mkCirculDir5", {{6, 6}, {82, 82}, {86, 86}, {338, 343}}},
        {mkCirculDir8, "mkCirculDir8", {{83, 83}, {87, 87}}},
        {mkCheckStatusCirculDir, "mkCheckStatusCirculDir", {{225, 225}, {620, 625}}},
        {mkCheckStatusSingleDir, "mkCheckStatusSingleDir", {{222, 222}}},
        {mkNone, "mkNone", {{1002, 1002}, {1012, 1013}, {1019, 1024}, {1026, 1026}, {1029, 1029},
                    {1033, 1037}, {1042, 1043}, {1047, 1047}, {1050, 1050}, {1052, 1053}, {1057, 1057},
                    {1060, 1060}, {1063, 1063}, {1067, 1067}, {1077, 1077}, {1079, 1080}, {1087, 1087},
                    {1089, 1089}, {1092, 1092}, {1100, 1100}, {1102, 1102}, {1107, 1107}, {1117, 1117},
                    {1120, 1120}, {1202, 1202}, {1227, 1236}, {1273, 1274}, {1279, 1282}, {1312, 1316},
                    {1330, 1331}, {1333, 1334}, {1338, 1338}, {1344, 1344}, {1347, 1347}, {1355, 1355},
                    {1377, 1385}, {1387, 1392}}},
        {mkNoShow, "mkNoShow", {{1010, 1010}, {1038, 1038}, {1073, 1073}, {1127, 1127}, {1176, 1176},
                    {1191, 1191}, {1208, 1208}, {1250, 1251}}},
        {mkCommonAttack, "mkCommonAttack", {{1000, 1000}}},
        {mkSingleDir, "mkSingleDir", {{1014, 1014}, {1044, 1044}, {1054, 1054}, {1056, 1056}, {1064, 1064},
                    {1094, 1094}, {1145, 1145}, {1150, 1150}, {1155, 1155}, {1166, 1166}, {1169, 1169},
                    {1173, 1173}, {1183, 1183}, {1186, 1186}, {1195, 1195}, {1237, 1238}, {1265, 1266},
                    {1342, 1342}, {1352, 1352}, {1369, 1369}, {1374, 1374}}},
        {mkMultiUnit, "mkMultiUnit", {{1046, 1046}, {1059, 1059}, {1099, 1099}, {1144, 1144}, {1168, 1168},
                    {1171, 1171}, {1213, 1213}, {1216, 1216}, {1240, 1241}, {1246, 1247}, {1267, 1268}}},
        {mkWanJian, "mkWanJian", {{1005, 1005}}},
        {mkMultiUnitSingleTile, "mkMultiUnitSingleTile", {{1055, 1055}}},
        {mkMultiDirEx, "mkMultiDirEx", {{1041, 1041}, {1170, 1170}}},
        {mkCirculDir1, "mkCirculDir1", {{1001, 1001}, {1008, 1009}, {1015, 1016}, {1027, 1027}, {1030, 1030},
                    {1111, 1111}, {1113, 1113}, {1115, 1115}, {1118, 1118}, {1148, 1148}, {1158, 1158},
                    {1184, 1184}, {1198, 1199}, {1224, 1225}, {1254, 1255}, {1263, 1264}, {1270, 1270},
                    {1335, 1335}, {1340, 1340}, {1356, 1356}}},
        {mkCirculDirAim, "mkCirculDirAim", {{1376, 1376}}},
        {mkCirculDir5, "mkCirculDir5", {{1004, 1004}, {1190, 1190}, {1248, 1249}, {1311, 1311}, {1386, 1386}}},
        {mkCheckStatusCirculDir, "mkCheckStatusCirculDir", {{1135, 1135}, {1373, 1373}}},
        {mkCheckStatusSingleDir, "mkCheckStatusSingleDir", {{1132, 1132}, {1375, 1375}}},
    };
    // The set serves two ends: insert reports an id that two ranges share, and the filled set
    // later tells the neighbour check which ids have a range of their own. It must be complete
    // before that check starts.
    std::set<int> listed;
    for (const Kind& k : kinds)
        for (const Range& r : k.ranges)
            for (int id = r.first; id <= r.last; ++id) EXPECT_TRUE(listed.insert(id).second) << id << " listed twice";
    auto inTable = [](int id) {
        return (id >= SKILL_TABLE_FIRST && id <= SKILL_TABLE_LAST) || (id >= SKILL_TABLE_EX_FIRST && id <= SKILL_TABLE_EX_LAST);
    };
    for (const Kind& k : kinds)
        for (const Range& r : k.ranges) {
            // The trace adds the kind and the range to each failure inside this pass, since the
            // checks below print little more than numbers.
            SCOPED_TRACE(testing::Message() << k.name << " " << r.first << "-" << r.last);
            // A mistyped range outside the tables ends the test here, because the kind checks
            // after it would say nothing useful about the tables.
            ASSERT_TRUE(inTable(r.first) && inTable(r.last));
            EXPECT_EQ(k.kind, SkillKindOf(r.first));
            EXPECT_EQ(k.kind, SkillKindOf(r.last));
            // The inner id is the middle rounded down: 69-73 gives 71, and 153-154 gives 153
            // again. For a range of one id all three checks look at the same id.
            EXPECT_EQ(k.kind, SkillKindOf(r.first + (r.last - r.first) / 2));
            // For the range 1-3 the neighbours are 0 and 4. Id 0 has its own range and is skipped,
            // while 4 must be general. For 730 the upper neighbour 731 is in no table and is
            // skipped as well. This catches a range in the table that runs one id too far.
            for (int side : {r.first - 1, r.last + 1}) {
                if (inTable(side) && !listed.count(side)) {
                    EXPECT_EQ(mkGeneral, SkillKindOf(side)) << side;
                }
            }
        }
}

// Two kinds are tied to their exact methods, then the cases without a handler are checked, then
// all pairs of kinds are compared so that no two share one.
TEST(SkillKindTables, KindHandlers) {
    EXPECT_EQ(&CCreatureView::UseMagicGeneral, SkillKindHandler(mkGeneral));
    EXPECT_EQ(&CCreatureView::UseMagicCirculDir8, SkillKindHandler(mkCirculDir8));
    EXPECT_EQ(nullptr, SkillKindHandler(mkChangeLoc));  // its handler takes a pair
    // -1 and MAGIC_KIND_COUNT lie just outside the valid kinds, 0 to MAGIC_KIND_COUNT - 1, and
    // must give null instead of reading past the handlers.
    EXPECT_EQ(nullptr, SkillKindHandler(-1));
    EXPECT_EQ(nullptr, SkillKindHandler(MAGIC_KIND_COUNT));
    // Starting b at a + 1 compares each pair once and never a kind with itself. A kind a without a
    // handler is skipped, since two null handlers would compare equal; a null for b is harmless,
    // as it differs from a real handler.
    for (int a = 0; a < MAGIC_KIND_COUNT; ++a)
        for (int b = a + 1; b < MAGIC_KIND_COUNT; ++b)
            if (SkillKindHandler(a)) {
                EXPECT_NE(SkillKindHandler(a), SkillKindHandler(b)) << a << " " << b;
            }
}

}  // namespace
