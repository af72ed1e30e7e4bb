// The contents of the two skill kind tables: the id ranges of every kind but mkGeneral, which
// every id not listed has, and the compile-time builders of the tables. Included where the
// tables are defined (ViewCoreObjects.cpp) and by the kind lookups (SkillKinds.cpp).
#ifndef CLIENT_VIEWCORE_MAGIC_SKILLKINDTABLES_H
#define CLIENT_VIEWCORE_MAGIC_SKILLKINDTABLES_H

#include "CCreatureView.h"
#include "SkillKinds.h"

namespace skillkinds {

// The handler of each kind, by MagicKind (mkChangeLoc: none, its handler takes a pair).
constexpr SkillKindFn kKindHandlers[MAGIC_KIND_COUNT] = {
    &CCreatureView::UseMagicNone,
    &CCreatureView::UseMagicNoShow,
    &CCreatureView::UseMagicCommonAttack,
    &CCreatureView::UseMagicSingleDir,
    &CCreatureView::UseMagicMultiUnit,
    &CCreatureView::UseMagicWanJian,
    &CCreatureView::UseMagicMultiUnitSingleTile,
    &CCreatureView::UseMagicMultiDirEx,
    &CCreatureView::UseMagicCirculDir1,
    &CCreatureView::UseMagicCirculDirAim,
    &CCreatureView::UseMagicCirculDir5,
    &CCreatureView::UseMagicCirculDir8,
    &CCreatureView::UseMagicGeneral,
    nullptr,
    &CCreatureView::UseMagicCheckStatusCirculDir,
    &CCreatureView::UseMagicCheckStatusSingleDir,
};

// A run of skill ids that share one kind, with both ends included: {69, 73, mkNone} covers five
// ids, and a single id is written with first equal to last, as in {7, 7, mkNoShow}. An id listed
// nowhere falls to mkGeneral, so a range is needed only for a skill that departs from it.
struct KindRange {
    // Real skill ids in both tables, not array positions: the ranges of the second table start at
    // 1000, and BuildKindTable subtracts the table's first id itself.
    int first, last;
    // Used as an index into kKindHandlers. Listing mkChangeLoc here would put its null handler
    // into the table, and SkillKindHandlerOf would then answer for that id as it does for an id in
    // neither table. RangesAreDisjoint checks the ids only, not the kind.
    MagicKind kind;
};

// Skill ids 0..730.
constexpr KindRange kTableRanges[] = {
    // mkNone
    {69, 73, mkNone}, {272, 277, mkNone}, {296, 307, mkNone}, {476, 481, mkNone}, {512, 517, mkNone},
    // mkNoShow
    {7, 7, mkNoShow}, {22, 22, mkNoShow},
    // mkCommonAttack
    {0, 0, mkCommonAttack}, {720, 720, mkCommonAttack},
    // mkSingleDir
    {8, 8, mkSingleDir}, {18, 18, mkSingleDir}, {20, 20, mkSingleDir}, {25, 25, mkSingleDir}, {31, 31, mkSingleDir},
    {35, 35, mkSingleDir}, {53, 53, mkSingleDir}, {75, 75, mkSingleDir}, {77, 77, mkSingleDir}, {81, 81, mkSingleDir},
    {147, 150, mkSingleDir}, {153, 154, mkSingleDir}, {224, 224, mkSingleDir}, {247, 247, mkSingleDir},
    {250, 250, mkSingleDir}, {254, 259, mkSingleDir}, {386, 391, mkSingleDir}, {542, 559, mkSingleDir},
    {578, 583, mkSingleDir}, {656, 661, mkSingleDir}, {674, 679, mkSingleDir}, {709, 710, mkSingleDir},
    {714, 715, mkSingleDir}, {725, 725, mkSingleDir}, {730, 730, mkSingleDir},
    // mkMultiUnit
    {30, 30, mkMultiUnit}, {85, 85, mkMultiUnit}, {96, 96, mkMultiUnit}, {185, 190, mkMultiUnit},
    {229, 229, mkMultiUnit}, {374, 379, mkMultiUnit}, {428, 433, mkMultiUnit}, {560, 565, mkMultiUnit},
    {596, 601, mkMultiUnit}, {632, 637, mkMultiUnit}, {644, 655, mkMultiUnit}, {704, 704, mkMultiUnit},
    {708, 708, mkMultiUnit}, {713, 713, mkMultiUnit}, {716, 716, mkMultiUnit}, {721, 722, mkMultiUnit},
    {726, 726, mkMultiUnit},
    // mkWanJian
    {92, 92, mkWanJian}, {356, 361, mkWanJian},
    // mkMultiUnitSingleTile
    {23, 23, mkMultiUnitSingleTile}, {78, 78, mkMultiUnitSingleTile}, {572, 577, mkMultiUnitSingleTile},
    // mkMultiDirEx
    {94, 94, mkMultiDirEx},
    // mkCirculDir1
    {1, 3, mkCirculDir1}, {9, 10, mkCirculDir1}, {15, 16, mkCirculDir1}, {46, 48, mkCirculDir1},
    {50, 50, mkCirculDir1}, {79, 79, mkCirculDir1}, {89, 90, mkCirculDir1}, {251, 252, mkCirculDir1},
    {260, 271, mkCirculDir1}, {320, 325, mkCirculDir1}, {332, 337, mkCirculDir1}, {344, 355, mkCirculDir1},
    {362, 367, mkCirculDir1}, {434, 445, mkCirculDir1}, {458, 463, mkCirculDir1}, {470, 475, mkCirculDir1},
    {662, 667, mkCirculDir1},
    // mkCirculDir5
    {6, 6, mkCirculDir5}, {82, 82, mkCirculDir5}, {86, 86, mkCirculDir5}, {338, 343, mkCirculDir5},
    // mkCirculDir8
    {83, 83, mkCirculDir8}, {87, 87, mkCirculDir8},
    // mkCheckStatusCirculDir
    {225, 225, mkCheckStatusCirculDir}, {620, 625, mkCheckStatusCirculDir},
    // mkCheckStatusSingleDir
    {222, 222, mkCheckStatusSingleDir},
};

// Skill ids 1000..1392.
constexpr KindRange kTableExRanges[] = {
    // mkNone
    {1002, 1002, mkNone}, {1012, 1013, mkNone}, {1019, 1024, mkNone}, {1026, 1026, mkNone}, {1029, 1029, mkNone},
    {1033, 1037, mkNone}, {1042, 1043, mkNone}, {1047, 1047, mkNone}, {1050, 1050, mkNone}, {1052, 1053, mkNone},
    {1057, 1057, mkNone}, {1060, 1060, mkNone}, {1063, 1063, mkNone}, {1067, 1067, mkNone}, {1077, 1077, mkNone},
    {1079, 1080, mkNone}, {1087, 1087, mkNone}, {1089, 1089, mkNone}, {1092, 1092, mkNone}, {1100, 1100, mkNone},
    {1102, 1102, mkNone}, {1107, 1107, mkNone}, {1117, 1117, mkNone}, {1120, 1120, mkNone}, {1202, 1202, mkNone},
    {1227, 1236, mkNone}, {1273, 1274, mkNone}, {1279, 1282, mkNone}, {1312, 1316, mkNone}, {1330, 1331, mkNone},
    {1333, 1334, mkNone}, {1338, 1338, mkNone}, {1344, 1344, mkNone}, {1347, 1347, mkNone}, {1355, 1355, mkNone},
    {1377, 1385, mkNone}, {1387, 1392, mkNone},
    // mkNoShow
    {1010, 1010, mkNoShow}, {1038, 1038, mkNoShow}, {1073, 1073, mkNoShow}, {1127, 1127, mkNoShow},
    {1176, 1176, mkNoShow}, {1191, 1191, mkNoShow}, {1208, 1208, mkNoShow}, {1250, 1251, mkNoShow},
    // mkCommonAttack
    {1000, 1000, mkCommonAttack},
    // mkSingleDir
    {1014, 1014, mkSingleDir}, {1044, 1044, mkSingleDir}, {1054, 1054, mkSingleDir}, {1056, 1056, mkSingleDir},
    {1064, 1064, mkSingleDir}, {1094, 1094, mkSingleDir}, {1145, 1145, mkSingleDir}, {1150, 1150, mkSingleDir},
    {1155, 1155, mkSingleDir}, {1166, 1166, mkSingleDir}, {1169, 1169, mkSingleDir}, {1173, 1173, mkSingleDir},
    {1183, 1183, mkSingleDir}, {1186, 1186, mkSingleDir}, {1195, 1195, mkSingleDir}, {1237, 1238, mkSingleDir},
    {1265, 1266, mkSingleDir}, {1342, 1342, mkSingleDir}, {1352, 1352, mkSingleDir}, {1369, 1369, mkSingleDir},
    {1374, 1374, mkSingleDir},
    // mkMultiUnit
    {1046, 1046, mkMultiUnit}, {1059, 1059, mkMultiUnit}, {1099, 1099, mkMultiUnit}, {1144, 1144, mkMultiUnit},
    {1168, 1168, mkMultiUnit}, {1171, 1171, mkMultiUnit}, {1213, 1213, mkMultiUnit}, {1216, 1216, mkMultiUnit},
    {1240, 1241, mkMultiUnit}, {1246, 1247, mkMultiUnit}, {1267, 1268, mkMultiUnit},
    // mkWanJian
    {1005, 1005, mkWanJian},
    // mkMultiUnitSingleTile
    {1055, 1055, mkMultiUnitSingleTile},
    // mkMultiDirEx
    {1041, 1041, mkMultiDirEx}, {1170, 1170, mkMultiDirEx},
    // mkCirculDir1
    {1001, 1001, mkCirculDir1}, {1008, 1009, mkCirculDir1}, {1015, 1016, mkCirculDir1}, {1027, 1027, mkCirculDir1},
    {1030, 1030, mkCirculDir1}, {1111, 1111, mkCirculDir1}, {1113, 1113, mkCirculDir1}, {1115, 1115, mkCirculDir1},
    {1118, 1118, mkCirculDir1}, {1148, 1148, mkCirculDir1}, {1158, 1158, mkCirculDir1}, {1184, 1184, mkCirculDir1},
    {1198, 1199, mkCirculDir1}, {1224, 1225, mkCirculDir1}, {1254, 1255, mkCirculDir1}, {1263, 1264, mkCirculDir1},
    {1270, 1270, mkCirculDir1}, {1335, 1335, mkCirculDir1}, {1340, 1340, mkCirculDir1}, {1356, 1356, mkCirculDir1},
    // mkCirculDirAim
    {1376, 1376, mkCirculDirAim},
    // mkCirculDir5
    {1004, 1004, mkCirculDir5}, {1190, 1190, mkCirculDir5}, {1248, 1249, mkCirculDir5}, {1311, 1311, mkCirculDir5},
    {1386, 1386, mkCirculDir5},
    // mkCheckStatusCirculDir
    {1135, 1135, mkCheckStatusCirculDir}, {1373, 1373, mkCheckStatusCirculDir},
    // mkCheckStatusSingleDir
    {1132, 1132, mkCheckStatusSingleDir}, {1375, 1375, mkCheckStatusSingleDir},
};

// Every entry mkGeneral, then the listed ranges (ids relative to the table's first id).
template <size_t N, size_t R>
constexpr std::array<SkillKindFn, N> BuildKindTable(int firstId, const KindRange (&ranges)[R]) {
    // The braces set every entry to null first, since a constexpr function may not leave a local
    // uninitialised before C++20.
    std::array<SkillKindFn, N> table{};
    // The general handler has to go in before the ranges, because the loop below overwrites it; in
    // the opposite order every listed kind would be lost. Id 4 of the first table, for example, is
    // in no range and keeps this value.
    for (size_t i = 0; i < N; ++i) table[i] = kKindHandlers[mkGeneral];
    // Each range is walked id by id, last included, and stored relative to firstId: with firstId
    // 1000, id 1010 goes to index 10 and id 1392 to index 392, the last of 393 entries. The test
    // skips an id outside the table instead of writing past the array; its first half also keeps a
    // negative difference from being cast to size_t. As no id is listed twice, the order of the
    // ranges does not affect the result.
    for (size_t r = 0; r < R; ++r)
        for (int id = ranges[r].first; id <= ranges[r].last; ++id)
            if (id >= firstId && size_t(id - firstId) < N) table[size_t(id - firstId)] = kKindHandlers[ranges[r].kind];
    // N must match the id span of the table, last - first + 1: 731 entries for 0..730 and 393 for
    // 1000..1392. A larger N would leave general handlers at the end, and a smaller one would drop
    // the highest ids.
    return table;
}

// Whether the ranges lie inside the table and no id is listed twice.
template <size_t R>
constexpr bool RangesAreDisjoint(int firstId, int lastId, const KindRange (&ranges)[R]) {
    // Every pair of ranges is compared once. The cost grows with the square of the list length,
    // but the asserts below pay it while compiling, not in the running client.
    for (size_t a = 0; a < R; ++a) {
        // These mistakes would otherwise go unnoticed: BuildKindTable skips ids outside its table,
        // and a reversed range such as {5, 3} would make its inner loop run zero times, leaving
        // those ids general.
        if (ranges[a].first < firstId || ranges[a].last > lastId || ranges[a].first > ranges[a].last) return false;
        // Starting at a + 1 avoids comparing a range with itself. Two inclusive ranges share an id
        // exactly when each starts no later than the other ends: {9, 10} and {10, 12} meet at 10,
        // as 9 <= 12 and 10 <= 10, while {8, 8} and {9, 10} only touch, as 9 <= 8 fails.
        for (size_t b = a + 1; b < R; ++b)
            if (ranges[a].first <= ranges[b].last && ranges[b].first <= ranges[a].last) return false;
    }
    // Gaps between ranges are accepted, because the ids in them are general ones.
    return true;
}
// Without this check an id listed under two kinds would silently take the kind of the later range.
// The assert also fails for a range that is reversed or leaves 0..730, although its message speaks
// only of an id listed twice.
static_assert(RangesAreDisjoint(SKILL_TABLE_FIRST, SKILL_TABLE_LAST, kTableRanges), "SkillKindTable lists an id twice");
// The last mkNone range ends at 1392, exactly the upper bound, so a skill id added above it needs
// SKILL_TABLE_EX_LAST and SKILL_TABLE_EX_SIZE raised together.
static_assert(RangesAreDisjoint(SKILL_TABLE_EX_FIRST, SKILL_TABLE_EX_LAST, kTableExRanges),
              "SkillKindTableEx lists an id twice");

}  // namespace skillkinds

#endif
