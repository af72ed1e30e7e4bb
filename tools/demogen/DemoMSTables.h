// The demo contents of the MS tables: effect levels, upgrades, the eight quadrants, base
// properties and special skill properties; a few rows each with GBK names. Quadrants are 1 to
// 8; the effect ids of a group are group x 100 + level for levels 1 to 30.
#ifndef TOOLS_DEMOGEN_DEMOMSTABLES_H
#define TOOLS_DEMOGEN_DEMOMSTABLES_H

#include "ScriptWriter.h"

#include <string>
#include <vector>

namespace demogen {

extern const char* const kMSEffectLevelPath;       // Data\scp\MSEffectLevel.cse
extern const char* const kMSUpgradePath;           // Data\scp\MSUpgrade.cse
extern const char* const kMSQuadrantPath;          // Data\scp\MSQuadrant.cse
extern const char* const kMSBasePropPath;          // data\scp\MSBaseProp.cse
extern const char* const kMSSpecialSkillPropPath;  // data\scp\WorkSkillScp\MSSpecialSkillProp.cse
extern const char* const kMSRevertGoodsNumPath;    // Data\scp\MSRevertGoodsNum.cse

const int kDemoMSGroups = 3;        // effect groups 1 to 3
const int kDemoMSUpgradeId = 7;     // upgrades of id 7, stages 0 to 3, levels 1 to 3
const int kDemoMSBasePropId = 1;    // base properties of id 1, types 0 to 3, sub-indexes 0 and 1
const int kDemoMSSpecialKey = 11;   // special skill keys 11 and 12

// The effect id of level 1..30 of a demo group.
inline int DemoMSEffectId(int group, int level) { return group * 100 + level; }
// A row of MSEffectLevel.cse: the group, its text, then (level, id, 0) for levels 1 to 30.
scriptwriter::CseRow MSEffectLevelRow(int group, const std::string& text);
// A row of MSBaseProp.cse with the given slots (key, a, b, c) in groups A, B and C.
struct MSSlot {
    int key, a, b, c;
};
scriptwriter::CseRow MSBasePropRow(int type, int id, int sub, const std::vector<MSSlot>& a,
                                   const std::vector<MSSlot>& b, const std::vector<MSSlot>& c);

scriptwriter::CseWriter DemoMSEffectLevel();
scriptwriter::CseWriter DemoMSUpgrade();
scriptwriter::CseWriter DemoMSQuadrant();
scriptwriter::CseWriter DemoMSBaseProp();
scriptwriter::CseWriter DemoMSSpecialSkillProp();
// The goods given back: a base count for 1 to 3 items, a count per group, a percent per level 1..5.
inline int DemoMSRevertBase(int count) { return count * 2; }
inline int DemoMSRevertGroup(int group) { return group * 10; }
inline int DemoMSRevertPercent(int level) { return level * 20; }
scriptwriter::CseWriter DemoMSRevertGoodsNum();

bool WriteMSScripts(const std::string& root, std::string* error);

}  // namespace demogen

#endif
