/*
 * Builds six small tables in memory and saves them under a root directory. The cells are mostly
 * numbers computed from the row's own keys, so a value read back points to the row it came from.
 * MSEffectLevelRow and MSBasePropRow are open to other code, which can make rows of the same
 * layout with other contents. WriteMSScripts runs the builders in turn and passes each result to
 * SaveScript with its path. Three tables have no header, so their row 0 is already data.
 */
#include "DemoMSTables.h"

#include "DemoGen.h"

namespace demogen {

const char* const kMSEffectLevelPath = "Data\\scp\\MSEffectLevel.cse";
const char* const kMSUpgradePath = "Data\\scp\\MSUpgrade.cse";
const char* const kMSQuadrantPath = "Data\\scp\\MSQuadrant.cse";
const char* const kMSBasePropPath = "data\\scp\\MSBaseProp.cse";
const char* const kMSSpecialSkillPropPath = "data\\scp\\WorkSkillScp\\MSSpecialSkillProp.cse";
const char* const kMSRevertGoodsNumPath = "Data\\scp\\MSRevertGoodsNum.cse";

namespace {

// The cells are c0, c1 and so on. The header may be narrower than the data: MSEffectLevel has 4
// header cells above rows of 92.
scriptwriter::CseRow Header(int n) {
    scriptwriter::CseRow header;
    for (int c = 0; c < n; ++c) header.push_back("c" + std::to_string(c));
    return header;
}

// Each slot takes five cells in the order key, 0, c, a, b, which is not the order of the struct's
// fields. With keyColumn 8, slot 1 starts at column 13. A row that is too short grows, filled with
// zeros.
void PutSlots(scriptwriter::CseRow* row, int keyColumn, const std::vector<MSSlot>& slots) {
    for (size_t j = 0; j < slots.size(); ++j) {
        size_t base = static_cast<size_t>(keyColumn) + 5 * j;
        if (row->size() < base + 5) row->resize(base + 5, 0);
        (*row)[base] = slots[j].key;
        (*row)[base + 1] = 0;
        (*row)[base + 2] = slots[j].c;
        (*row)[base + 3] = slots[j].a;
        (*row)[base + 4] = slots[j].b;
    }
}

}  // namespace

// The triple of a level starts at column 2 + 3 x (level - 1): for group 2, level 30 starts at
// column 89 and its id 230 is in column 90.
scriptwriter::CseRow MSEffectLevelRow(int group, const std::string& text) {
    scriptwriter::CseRow row = {group, text};
    for (int level = 1; level <= 30; ++level) {
        row.push_back(level);
        row.push_back(DemoMSEffectId(group, level));
        row.push_back(0);
    }
    return row;
}

// Group A has room for 17 slots (columns 8 to 92), B for 5 (93 to 117) and C for 17 (118 to 202).
// Callers must keep to these limits, as a longer A or B runs into the next group's columns.
scriptwriter::CseRow MSBasePropRow(int type, int id, int sub, const std::vector<MSSlot>& a,
                                   const std::vector<MSSlot>& b, const std::vector<MSSlot>& c) {
    scriptwriter::CseRow row = {type, id, sub, 0, id * 10 + 4, id * 10 + 5, id * 10 + 6, id * 10 + 7};
    row.resize(8 + 5 * 17 + 5 * 5 + 5 * 17, 0);  // every group's key cells present, 0 ending them
    PutSlots(&row, 8, a);
    PutSlots(&row, 93, b);
    PutSlots(&row, 118, c);
    return row;
}

scriptwriter::CseWriter DemoMSEffectLevel() {
    // Raising kDemoMSGroups needs a new text here too, or the added entry is null and cannot
    // become a string.
    static const char* const kTexts[kDemoMSGroups] = {"攻击强化", "防御强化", "生命强化"};
    scriptwriter::CseWriter t;
    t.AddRow(Header(4));
    for (int g = 1; g <= kDemoMSGroups; ++g) t.AddRow(MSEffectLevelRow(g, kTexts[g - 1]));
    return t;
}

scriptwriter::CseWriter DemoMSUpgrade() {
    scriptwriter::CseWriter t;
    t.AddRow(Header(14));
    for (int stage = 0; stage <= 3; ++stage) {
        for (int level = 1; level <= 3; ++level) {
            scriptwriter::CseRow row = {stage, level, kDemoMSUpgradeId};
            // The digits name the cell: stage 2, level 3, column 5 holds 2305.
            for (int c = 3; c <= 13; ++c) row.push_back(stage * 1000 + level * 100 + c);
            t.AddRow(row);
        }
    }
    return t;
}

scriptwriter::CseWriter DemoMSQuadrant() {
    static const char* const kNames[8] = {"乾", "坤", "震", "巽", "坎", "离", "艮", "兑"};
    scriptwriter::CseWriter t;  // no header: the table is read from row 0
    for (int q = 1; q <= 8; ++q) {
        scriptwriter::CseRow row = {q, kNames[q - 1], q * 10 + 1, q * 10 + 2, q * 10 + 3};
        // Columns 5 to 12; quadrant 3 gets 300 to 307.
        for (int w = 0; w < 8; ++w) row.push_back(q * 100 + w);
        t.AddRow(row);
    }
    return t;
}

scriptwriter::CseWriter DemoMSBaseProp() {
    scriptwriter::CseWriter t;
    t.AddRow(Header(8));
    t.AddRow({"类型", "编号", "子项"});  // a second header row: data starts at row 2
    for (int type = 0; type <= 3; ++type) {
        for (int sub = 0; sub <= 1; ++sub) {
            // For type 3, sub 1, v is 310, and the first slot of group A is written as 1, 0, 313,
            // 311, 312.
            int v = type * 100 + sub * 10;
            t.AddRow(MSBasePropRow(type, kDemoMSBasePropId, sub, {{1, v + 1, v + 2, v + 3}, {2, v + 4, v + 5, v + 6}},
                                   {{3, v + 7, v + 8, v + 9}}, {{4, v + 10, v + 11, v + 12}}));
        }
    }
    return t;
}

scriptwriter::CseWriter DemoMSSpecialSkillProp() {
    scriptwriter::CseWriter t;  // no header: the table is read from row 0
    for (int k = 0; k < 2; ++k) {
        int key = kDemoMSSpecialKey + k;
        scriptwriter::CseRow row = {key, "特技"};
        // Three entries of five cells from column 2; key 11 has the ids 111 to 113.
        for (int j = 0; j < 3; ++j) {
            row.push_back(key * 10 + j + 1);  // id
            row.push_back(0);
            row.push_back(j * 100);           // int
            row.push_back(j);                 // first 16-bit value
            row.push_back(key + j);           // last 16-bit value
        }
        t.AddRow(row);
    }
    return t;
}

scriptwriter::CseWriter DemoMSRevertGoodsNum() {
    scriptwriter::CseWriter t;  // no header: the table is read from row 0
    // The row number runs on through all three maps, from 1 to 11: group 2 gives the row 5, 1, 2,
    // 20.
    int n = 0;
    // Map 0: the base count of 1 to 3 items; map 1: each demo group's count; map 2: the extra
    // percent of levels 1 to 5.
    for (int count = 1; count <= 3; ++count) t.AddRow({++n, 0, count, DemoMSRevertBase(count)});
    for (int group = 1; group <= kDemoMSGroups; ++group) t.AddRow({++n, 1, group, DemoMSRevertGroup(group)});
    for (int level = 1; level <= 5; ++level) t.AddRow({++n, 2, level, DemoMSRevertPercent(level)});
    return t;
}

// Stops at the first table that fails to save, so the later ones are not attempted.
bool WriteMSScripts(const std::string& root, std::string* error) {
    return SaveScript(root, kMSEffectLevelPath, DemoMSEffectLevel(), error) &&
           SaveScript(root, kMSUpgradePath, DemoMSUpgrade(), error) &&
           SaveScript(root, kMSQuadrantPath, DemoMSQuadrant(), error) &&
           SaveScript(root, kMSBasePropPath, DemoMSBaseProp(), error) &&
           SaveScript(root, kMSSpecialSkillPropPath, DemoMSSpecialSkillProp(), error) &&
           SaveScript(root, kMSRevertGoodsNumPath, DemoMSRevertGoodsNum(), error);
}

}  // namespace demogen
