// The demo contents of the guardian spirit's seven tables: a few rows each with GBK names.
// They agree with each other: the skills have qualities 1 to 5 and every quality skill is a
// skill of that quality; the levels are unique; every letter and quality has its row.
#ifndef TOOLS_DEMOGEN_DEMONEWDEMON_H
#define TOOLS_DEMOGEN_DEMONEWDEMON_H

#include "ScriptWriter.h"

#include <string>

namespace demogen {

// ---- paths, in load order ------------------------------------------------------------------
extern const char* const kNewDemonInfoPath;              // data\scp\NewDemonInfo.cse
extern const char* const kNewDemonLetterPath;            // data\scp\NewDemonLetter.cse
extern const char* const kNewDemonPropertysPath;         // data\scp\NewDemonPropertys.cse
extern const char* const kNewDemonSkillsPath;            // data\scp\NewDemonSkills.cse
extern const char* const kNewDemonStartEquipmentPath;    // data\scp\NewDemonStartEquipment.cse
extern const char* const kNewDemonQuanlityIntervalPath;  // data\scp\NewDemonQuanlityInterval.cse
extern const char* const kNewDemonQuanlitySkillPath;     // data\scp\NewDemonQuanlitySkill.cse
extern const char* const kNewDemonPaths[7];

// ---- demo keys -----------------------------------------------------------------------------
const int kDemoDemonLevels = 5;          // levels 0 to 4; column c of level L holds L x 100 + c
const int kDemoDemonPropertyId = 1;      // properties 1 to 3; column c of property p: p x 1000 + c
const int kDemoDemonSkillId = 101;       // skills 101 to 105, of qualities 1 to 5
const int kDemoStarRingItemId = 201;     // star ring items 201 and 202

// ---- rows ----------------------------------------------------------------------------------
// A row of n ints: column c holds base + c; the given cells replace columns from 0.
scriptwriter::CseRow DemoRow(int columns, int base, scriptwriter::CseRow first = scriptwriter::CseRow());

scriptwriter::CseWriter DemoNewDemonInfo();
scriptwriter::CseWriter DemoNewDemonLetter();
scriptwriter::CseWriter DemoNewDemonPropertys();
scriptwriter::CseWriter DemoNewDemonSkills();
scriptwriter::CseWriter DemoNewDemonStartEquipment();
scriptwriter::CseWriter DemoNewDemonQuanlityInterval();
scriptwriter::CseWriter DemoNewDemonQuanlitySkill();

// Writes the seven scripts under root.
bool WriteNewDemonScripts(const std::string& root, std::string* error);

}  // namespace demogen

#endif
