// Demo scripts of the pet, character and mount tables: a few rows each with GBK names, and
// keys that agree across tables (the pets of PetBaseProp have levels in PetAddProp, titles,
// directions; NeiDanBase and PetEquipCuiLianInfo have rows the lookups find).
#ifndef TOOLS_DEMOGEN_DEMOCHARACTERTABLES_H
#define TOOLS_DEMOGEN_DEMOCHARACTERTABLES_H

#include "ScriptWriter.h"

#include <string>
#include <vector>

namespace demogen {

// ---- paths (as the client opens them) -------------------------------------------------------
// pets
extern const char* const kPetBasePropPath;          // data\scp\PetBaseProp.cse
extern const char* const kPetAddPropPath;           // data\scp\PetAddProp.cse
extern const char* const kPetBasePropExPath;        // data\scp\PetBasePropEx.res
extern const char* const kPetTitlePath;             // data\scp\PetTitle.cse
extern const char* const kAIPetSkillPath;           // Data\scp\AIPetSkill.res
extern const char* const kPetDirectionPath;         // data\scp\PetDirectionConfig.cse
extern const char* const kPetOccpExpPath;           // data\scp\PetOccpExp.cse
extern const char* const kOccpPetBookIntervalPath;  // data\scp\WorkSkillScp\OccpPetBookInterval.cse
extern const char* const kPetEquipCuiLianPath;      // data\scp\workskillscp\PetEquipCuiLianInfo.cse
// characters
extern const char* const kActorExpPath;             // Data\Scp\actorexp.cse
extern const char* const kActorHeadResPath;         // Data\Scp\actorheadres.cse
extern const char* const kExpDegressionPath;        // Data\Scp\ExpDegression.cse
extern const char* const kCastellanGownPath;        // Data\Scp\CastellanGown.cse
extern const char* const kTrainAddPropPath;         // data\scp\TrainAddProp.cse
extern const char* const kAvatarTransferPath;       // Data\Scp\avatartransfer.cse
extern const char* const kUpdateActorExpPath;       // data\scp\update_actorexp.cse
extern const char* const kSamsaraLightEffectPath;   // Data\Scp\SamsaraLightEffect.cse
extern const char* const kClanPosPath;              // Data\Scp\ClanPosCfg.cse
extern const char* const kBaseInfoPath;             // Data\Scp\baseinfo.cse
extern const char* const kAutoRevivePath;           // Data\Scp\autorevive.cse
// mounts and skills
extern const char* const kHorsePath;                // data\scp\horse.cse
extern const char* const kHorseAvatarPath;          // data\scp\horseavatar.cse
extern const char* const kQichengTablePath;         // Data\Scp\QichengTable.cse
extern const char* const kNeiDanBasePath;           // Data\scp\WorkSkillScp\NeiDanBase.cse
extern const char* const kChopSkillItemMergePath;   // Data\Scp\workskillscp\ChopSkillItemMerge.cse
extern const char* const kHelperSkillPath;          // Data\Scp\HelperSkill.res
extern const char* const kQichengMergeSkillPath;    // Data\Scp\QichengMergeSkill.cse

// A table from rows of cells (no header is added).
scriptwriter::CseWriter TableOf(const std::vector<scriptwriter::CseRow>& rows);
// A row: the given cells, then count ints first, first + step, ...
scriptwriter::CseRow RowWith(scriptwriter::CseRow cells, int count, int first, int step = 1);

// ---- demo scripts --------------------------------------------------------------------------
scriptwriter::CseWriter DemoPetBaseProp();
scriptwriter::CseWriter DemoPetAddProp();
scriptwriter::ResWriter DemoPetBasePropEx();
scriptwriter::CseWriter DemoPetTitle();
scriptwriter::ResWriter DemoAIPetSkill();
scriptwriter::CseWriter DemoPetDirection();
scriptwriter::CseWriter DemoPetOccpExp();
scriptwriter::CseWriter DemoOccpPetBookInterval();
scriptwriter::CseWriter DemoPetEquipCuiLian();

scriptwriter::CseWriter DemoActorExp();
scriptwriter::CseWriter DemoActorHeadRes();
scriptwriter::CseWriter DemoExpDegression();
scriptwriter::CseWriter DemoCastellanGown();  // cell (row k, column c) = k x 100 + c
scriptwriter::CseWriter DemoTrainAddProp();
scriptwriter::CseWriter DemoAvatarTransfer();
scriptwriter::CseWriter DemoUpdateActorExp();
scriptwriter::CseWriter DemoSamsaraLightEffect();
scriptwriter::CseWriter DemoClanPos();
scriptwriter::CseWriter DemoBaseInfo();
scriptwriter::CseWriter DemoAutoRevive();

scriptwriter::CseWriter DemoHorse();
scriptwriter::CseWriter DemoHorseAvatar();
scriptwriter::CseWriter DemoQichengTable();
scriptwriter::CseWriter DemoNeiDanBase();
scriptwriter::CseWriter DemoChopSkillItemMerge();
scriptwriter::ResWriter DemoHelperSkill();
scriptwriter::CseWriter DemoQichengMergeSkill();

// Writes every script above under root; false with *error set when one cannot be written.
bool WriteCharacterTableScripts(const std::string& root, std::string* error);

}  // namespace demogen

#endif
