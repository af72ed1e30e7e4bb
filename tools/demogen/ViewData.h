// The view data of the demo world: what ViewCore's resource object opens under Data\ — the six
// packs, the record files (Creature.rcf, BodyPart.rcf, bmp.rcf, ani.rcf), FrameSort.Dat, the
// view documents (magic.res, skill_view.res, SamsaraSkill_view.res, ColorList.res, NpcOcc.res,
// particle.res) and the view tables (ActionConfig.cse, MonsterOccupant.cse).
//
// As with the configuration scripts, each file has a data model with the demo contents and a
// builder, so that a test can start from the demo, change it, and write the variant.
#ifndef TOOLS_DEMOGEN_VIEWDATA_H
#define TOOLS_DEMOGEN_VIEWDATA_H

#include "FrameSortWriter.h"
#include "RecordWriter.h"
#include "ScriptWriter.h"

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace demogen {

// ---- paths (relative to the root) -------------------------------------------------------------
extern const char* const kViewPackPaths[6];         // Data\res\bmp.fsp ... Data\res\BodyPart3.fsp
extern const char* const kBmpRcfPath;               // Data\Scp\bmp.rcf
extern const char* const kAniRcfPath;               // Data\Scp\ani.rcf
extern const char* const kCreatureRcfPath;          // Data\Scp\Creature.rcf
extern const char* const kBodyPartRcfPath;          // Data\Scp\BodyPart.rcf
extern const char* const kMagicResPath;             // Data\Scp\magic.res
extern const char* const kSkillViewPath;            // Data\Scp\skill_view.res
extern const char* const kSamsaraSkillViewPath;     // Data\Scp\SamsaraSkill_view.res
extern const char* const kColorListPath;            // Data\Scp\ColorList.res
extern const char* const kNpcOccPath;               // Data\Scp\NpcOcc.res
extern const char* const kParticlePath;             // Data\Scp\particle.res
extern const char* const kFrameSortPath;            // Data\Scp\FrameSort.Dat
extern const char* const kActionConfigCsePath;      // Data\Scp\ActionConfig.cse
extern const char* const kMonsterOccupantCsePath;   // Data\Scp\MonsterOccupant.cse

// ---- Creature.rcf ------------------------------------------------------------------------------
// A creature type record (309 bytes; child i of the type list, the only child of record 0).
struct CreatureTypeDef {
    int anchorX, anchorY, unused, headHeight;
    float walkSpeed, runSpeed, rideSpeed;
    int delayByColumn[9];
    int walkDelay[9], runDelay[9], rideDelay[9], fifth[9];
    uint8_t column[23];       // per action: column into delayByColumn
    uint8_t available[23];    // per action: 1 when the type has it
    uint8_t magicFrame[23];   // per action, counted from 1
    uint8_t soundFrame[23];   // per action, counted from 1
    uint8_t idleAction;
    int beHitLoopStart, beHitLoopEnd;
};
// Values that name their type: anchor (32 + type, 80 + type), head height -(62 + type) for a
// humanoid body and -(44 + type) for a beast (DemoBodies.h; negative: above the anchor), delays
// 100 + 10 x column + type, walk/run/ride delays by level, actions 0..18 available.
const int kDemoHumanoidHeadHeight = 62;  // the humanoid's helmet reaches 60 pixels up
const int kDemoBeastHeadHeight = 44;     // the beast's horns reach 42 pixels up (facing away)
CreatureTypeDef MakeCreatureType(int type);
std::string CreatureTypeBytes(const CreatureTypeDef& type);

// One part of a creature: a child whose data is the part slot, with one child holding the
// 32-bit picture id followed by `extra` (0, 1 or 2 bytes: a colour variant or alpha, or alpha
// and colour variant).
struct CreaturePartDef {
    int slot;
    int pictureId;
    std::string extra;
};
// A record found by creature id: 32 head bytes, then the 40-byte tail (creature type, three
// plain-attack states, six integers), and the part list as children.
struct CreatureDef {
    int id;
    std::string head;  // at most 32 bytes (padded with 0)
    int creatureType;
    int attackStates[3];
    int tail[6];
    std::vector<CreaturePartDef> parts;
};
std::string CreatureRecordBytes(const CreatureDef& creature);
// The picture id of a demo creature's part: 20000 + type x 100 + slot.
int DemoCreaturePicture(int creatureType, int slot);

// ---- BodyPart.rcf, bmp.rcf, ani.rcf -----------------------------------------------------------
// A body-part record: one presence byte per action (1 = present), then the colour entries
// (three integers each). Entry 0 lies where the presence bytes of actions 11..22 are and is
// never read as a colour: with the full 23 presence bytes the variants are entries 1..; a
// short record (11 presence bytes, the old form) has its variants from entry 0 on.
struct BodyPartDef {
    int id = 0;
    uint8_t presence[23] = {};
    int presenceBytes = 23;                  // 11 or 23
    std::vector<std::vector<int>> variants;  // each three integers
};
struct StaticObjDef {
    int id;
    int anchorX, anchorY, left, top, right, bottom;
    std::string mask;  // data block 0 (none when empty)
};
struct AniObjDef {
    int id;
    int interval, pause, anchorX, anchorY, left, top, right, bottom;
    std::string mask;  // data block 0 (none when empty)
};

// ---- documents ---------------------------------------------------------------------------------
// Integer or integer-list keys of a record (one value: an integer key).
typedef std::vector<std::pair<std::string, std::vector<int>>> KeyList;
// A keyed record: a node name, a row number (0: counted on) and integer or integer-list keys.
struct KeyedDef {
    std::string name;
    int row;
    KeyList keys;
};
// A record of skill_view.res or SamsaraSkill_view.res (docs/script-formats.md): record
// (table, id) is the child of row id + 1 under the top-level node of row table + 1; the
// record's own keys, then its levels as its children in order (level 1 first).
struct SkillViewDef {
    int table;
    int id;
    KeyList keys;
    std::vector<KeyList> levels;
};
struct ColorDef {
    int r, g, b;
};

// ---- tables ------------------------------------------------------------------------------------
struct ActionConfigDef {
    int creatureType;
    std::string name;   // column 1, not read by the client
    int actions[23];    // columns 2..24
};
struct MonsterOccupantDef {
    int monsterId, originX, originY, width, height, flags;
};

// ---- the whole view data -----------------------------------------------------------------------
struct ViewDataDef {
    std::vector<CreatureTypeDef> types;
    std::vector<CreatureDef> creatures;
    std::vector<BodyPartDef> bodyParts;
    std::vector<StaticObjDef> statics;
    std::vector<AniObjDef> anis;
    std::vector<KeyedDef> magics;     // rows = magic ids
    std::vector<SkillViewDef> skillViews;
    std::vector<SkillViewDef> samsaraSkillViews;
    std::vector<ColorDef> colors;
    std::vector<KeyedDef> npcOcc;
    std::vector<KeyedDef> particles;  // each with an "ID" key
    std::vector<framesort::FrameSortType> frameSort;
    framesort::Form frameSortForm;
    std::vector<ActionConfigDef> actions;
    std::vector<MonsterOccupantDef> occupants;
    std::vector<KeyedDef> vehicleViews;  // VehicleView.res: rows = vehicle ids
};
ViewDataDef DemoViewData();

recordwriter::CRecordWriter CreatureRcf(const ViewDataDef& data);
recordwriter::CRecordWriter BodyPartRcf(const ViewDataDef& data);
recordwriter::CRecordWriter BmpRcf(const ViewDataDef& data);
recordwriter::CRecordWriter AniRcf(const ViewDataDef& data);
// Top-level nodes from keyed records (rows as given).
scriptwriter::ResWriter KeyedScript(const std::vector<KeyedDef>& records);
// One top-level node per record table, each record a child, each level a child of it.
scriptwriter::ResWriter SkillViewScript(const std::vector<SkillViewDef>& records);
scriptwriter::ResWriter ColorListScript(const std::vector<ColorDef>& colors);
// Every row is data (the client reads from row 0).
scriptwriter::CseWriter ActionConfigScript(const std::vector<ActionConfigDef>& rows);
// Row 0 is the header.
scriptwriter::CseWriter MonsterOccupantScript(const std::vector<MonsterOccupantDef>& rows);

// Writes every view file of data under root (the packs empty). False with *error set when a
// file cannot be built or written.
bool WriteViewData(const std::string& root, const ViewDataDef& data, std::string* error);
// The demo contents.
bool WriteViewData(const std::string& root, std::string* error);

}  // namespace demogen

#endif
