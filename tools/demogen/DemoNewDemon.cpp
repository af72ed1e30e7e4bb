/*
 * Builds seven small script tables in memory and saves them under a root folder. Each builder adds
 * a header row and then data rows of the same width, many of them filled by DemoRow with numbers
 * that tell row and column apart, after which chosen cells are replaced. The tables share keys:
 * the quality skill table refers to ids that the skill table defines, so both count from
 * kDemoDemonSkillId.
 */
#include "DemoNewDemon.h"

#include "DemoGen.h"

namespace demogen {

const char* const kNewDemonInfoPath = "data\\scp\\NewDemonInfo.cse";
const char* const kNewDemonLetterPath = "data\\scp\\NewDemonLetter.cse";
const char* const kNewDemonPropertysPath = "data\\scp\\NewDemonPropertys.cse";
const char* const kNewDemonSkillsPath = "data\\scp\\NewDemonSkills.cse";
const char* const kNewDemonStartEquipmentPath = "data\\scp\\NewDemonStartEquipment.cse";
const char* const kNewDemonQuanlityIntervalPath = "data\\scp\\NewDemonQuanlityInterval.cse";
const char* const kNewDemonQuanlitySkillPath = "data\\scp\\NewDemonQuanlitySkill.cse";
// Lists the paths in the order in which WriteNewDemonScripts saves them; keep the two in step.
const char* const kNewDemonPaths[7] = {
    kNewDemonInfoPath,           kNewDemonLetterPath,           kNewDemonPropertysPath,     kNewDemonSkillsPath,
    kNewDemonStartEquipmentPath, kNewDemonQuanlityIntervalPath, kNewDemonQuanlitySkillPath,
};

namespace {

scriptwriter::CseRow HeaderRow(int n) {
    scriptwriter::CseRow header;
    for (int c = 0; c < n; ++c) header.push_back("c" + std::to_string(c));
    return header;
}

const char* const kQualityNames[5] = {"凡品", "良品", "上品", "极品", "神品"};

}  // namespace

// Cells of first beyond the column count are dropped, so the row always has the requested width.
// For example, DemoRow(6, 300, {3}) gives 3, 301, 302, 303, 304, 305.
scriptwriter::CseRow DemoRow(int columns, int base, scriptwriter::CseRow first) {
    scriptwriter::CseRow row;
    for (int c = 0; c < columns; ++c) row.push_back(base + c);
    for (size_t c = 0; c < first.size() && c < row.size(); ++c) row[c] = first[c];
    return row;
}

scriptwriter::CseWriter DemoNewDemonInfo() {
    scriptwriter::CseWriter t;
    t.AddRow(HeaderRow(6));
    for (int level = 0; level < kDemoDemonLevels; ++level) t.AddRow(DemoRow(6, level * 100, {level}));
    return t;
}

scriptwriter::CseWriter DemoNewDemonLetter() {
    static const char* const kNames[5] = {"青书", "赤书", "白书", "玄书", "金书"};
    scriptwriter::CseWriter t;
    t.AddRow(HeaderRow(15));
    for (int id = 1; id <= 5; ++id) {
        // The 15 columns are these four, five normal weights, five flagged weights and one closing
        // number; a change to either loop must be matched in the header's width.
        scriptwriter::CseRow row = {id, kNames[id - 1], id * 10 + 2, id * 10 + 3};
        // Normal weights favour the lower qualities, flagged ones the higher.
        for (int k = 0; k < 5; ++k) row.push_back(2000 * (5 - k) - 1000 * (5 - k) / 2);
        // These run 1000, 1500, 2000, 2500, 3000, which add up to 10000; the normal weights above
        // come to 1500 * (5 - k), from 7500 down to 1500.
        for (int k = 0; k < 5; ++k) row.push_back(1000 + 500 * k);
        row.push_back(id * 10 + 4);
        t.AddRow(row);
    }
    return t;
}

scriptwriter::CseWriter DemoNewDemonPropertys() {
    static const char* const kNames[3] = {"力量", "体质", "敏捷"};
    scriptwriter::CseWriter t;
    t.AddRow(HeaderRow(29));
    for (int p = 1; p <= 3; ++p) {
        // The step of 1000 between properties exceeds the 29 columns, so filler numbers of
        // different rows do not overlap.
        scriptwriter::CseRow row = DemoRow(29, p * 1000, {p, kNames[p - 1], std::string(kNames[p - 1]) + "的说明"});
        row[5] = p == 1 ? 1 : 0;                              // property 1 has its flag cleared
        // Columns 7 to 12 become 0, 10, 20, 30, 40, 50 for each property, replacing the filler
        // from DemoRow.
        for (int j = 0; j < 6; ++j) row[7 + j] = j * 10;      // rising value bounds
        t.AddRow(row);
    }
    return t;
}

scriptwriter::CseWriter DemoNewDemonSkills() {
    static const char* const kNames[5] = {"护体", "回春", "破甲", "雷击", "天罚"};
    scriptwriter::CseWriter t;
    t.AddRow(HeaderRow(43));
    for (int q = 1; q <= 5; ++q) {
        int id = kDemoDemonSkillId + q - 1;
        scriptwriter::CseRow row =
            DemoRow(43, id * 100, {id, kNames[q - 1], std::string(kQualityNames[q - 1]) + "技能" + kNames[q - 1], q});
        // Weight in roll list k: the skills of quality k and above.
        for (int k = 0; k < 5; ++k) row[28 + k] = (q >= k + 1) ? 100 * q : 0;
        t.AddRow(row);
    }
    return t;
}

scriptwriter::CseWriter DemoNewDemonStartEquipment() {
    scriptwriter::CseWriter t;
    t.AddRow(HeaderRow(16));
    // Columns 2 to 13 keep the filler 20102 to 20113; the last two are then overwritten with
    // texts. The second row does the same from 20200.
    scriptwriter::CseRow first = DemoRow(16, kDemoStarRingItemId * 100, {kDemoStarRingItemId, 2});
    first[14] = "星环";
    first[15] = "初阶星环";
    t.AddRow(first);
    scriptwriter::CseRow second = DemoRow(16, (kDemoStarRingItemId + 1) * 100, {kDemoStarRingItemId + 1, 5});
    second[14] = "神星环";
    second[15] = "传说中的星环";
    t.AddRow(second);
    return t;
}

scriptwriter::CseWriter DemoNewDemonQuanlityInterval() {
    scriptwriter::CseWriter t;
    t.AddRow(HeaderRow(6));
    // Quality 3 gives 3, 31, 32, 33, 34, 35, so each number shows its quality and column.
    for (int q = 1; q <= 5; ++q) t.AddRow({q, 10 * q + 1, 10 * q + 2, 10 * q + 3, 10 * q + 4, 10 * q + 5});
    return t;
}

scriptwriter::CseWriter DemoNewDemonQuanlitySkill() {
    scriptwriter::CseWriter t;
    t.AddRow(HeaderRow(4));
    // Quality 4 names skill 101 + 4 - 1 = 104, the row to which DemoNewDemonSkills gives quality 4
    // in column 3. Changing the id formula in one place only would break that match.
    for (int q = 1; q <= 5; ++q) t.AddRow({q, 1, kDemoDemonSkillId + q - 1, 10000});
    return t;
}

bool WriteNewDemonScripts(const std::string& root, std::string* error) {
    // The chain stops at the first script that cannot be saved; those before it stay on disk and
    // later tables are not even built.
    return SaveScript(root, kNewDemonInfoPath, DemoNewDemonInfo(), error) &&
           SaveScript(root, kNewDemonLetterPath, DemoNewDemonLetter(), error) &&
           SaveScript(root, kNewDemonPropertysPath, DemoNewDemonPropertys(), error) &&
           SaveScript(root, kNewDemonSkillsPath, DemoNewDemonSkills(), error) &&
           SaveScript(root, kNewDemonStartEquipmentPath, DemoNewDemonStartEquipment(), error) &&
           SaveScript(root, kNewDemonQuanlityIntervalPath, DemoNewDemonQuanlityInterval(), error) &&
           SaveScript(root, kNewDemonQuanlitySkillPath, DemoNewDemonQuanlitySkill(), error);
}

}  // namespace demogen
