/*
 * Builds the view tables of the demo as plain definition structs and writes them out in the
 * client's file formats. DemoViewData gathers everything into one ViewDataDef, partly by handing
 * it to the AddDemo helpers, which append their own rows. The Rcf and Script functions each turn
 * part of that data into a record file, script or table in memory and change nothing in it.
 * WriteViewData runs them all and saves the results under the root, stopping at the first failure.
 * Several tables are addressed by position, so the order in which rows are appended matters.
 */
#include "ViewData.h"

#include "DemoBadges.h"
#include "DemoVehicleViews.h"
#include "DemoBodies.h"
#include "DemoFlowPictures.h"
#include "DemoGen.h"
#include "DemoMagic.h"
#include "DemoClassRecords.h"
#include "DemoObjects.h"
#include "DemoSkillViews.h"
#include "PackWriter.h"

#include <string.h>

#include <algorithm>
#include <map>

namespace demogen {

// These paths, like the ones below, are relative to the root given to WriteViewData, which joins
// the two.
const char* const kViewPackPaths[6] = {"Data\\res\\bmp.fsp",      "Data\\res\\ani.fsp",       "Data\\res\\magic.fsp",
                                       "Data\\res\\BodyPart.fsp", "Data\\res\\BodyPart2.fsp", "Data\\res\\BodyPart3.fsp"};
const char* const kBmpRcfPath = "Data\\Scp\\bmp.rcf";
const char* const kAniRcfPath = "Data\\Scp\\ani.rcf";
const char* const kCreatureRcfPath = "Data\\Scp\\Creature.rcf";
const char* const kBodyPartRcfPath = "Data\\Scp\\BodyPart.rcf";
const char* const kMagicResPath = "Data\\Scp\\magic.res";
const char* const kSkillViewPath = "Data\\Scp\\skill_view.res";
const char* const kSamsaraSkillViewPath = "Data\\Scp\\SamsaraSkill_view.res";
const char* const kColorListPath = "Data\\Scp\\ColorList.res";
const char* const kNpcOccPath = "Data\\Scp\\NpcOcc.res";
const char* const kVehicleViewPath = "Data\\Scp\\VehicleView.res";
const char* const kParticlePath = "Data\\Scp\\particle.res";
const char* const kFrameSortPath = "Data\\Scp\\FrameSort.Dat";
const char* const kActionConfigCsePath = "Data\\Scp\\ActionConfig.cse";
const char* const kMonsterOccupantCsePath = "Data\\Scp\\MonsterOccupant.cse";

using recordwriter::PutF32;
using recordwriter::PutI32;
using recordwriter::PutU8;

// ---- Creature.rcf ------------------------------------------------------------------------------

CreatureTypeDef MakeCreatureType(int type) {
    // The numbers are formulas of the type, so that types can be told apart: type 2 gets anchor
    // (34, 82) and walk delays from 402 down to 242. Clearing the struct bytewise requires it to
    // stay a plain struct without strings or vectors.
    CreatureTypeDef t;
    memset(&t, 0, sizeof t);
    t.anchorX = 32 + type;
    t.anchorY = 80 + type;
    t.unused = 0;
    // Screen y grows downwards: the head stands above the anchor, so its height is negative,
    // a little above the top of the type's demo body (DemoBodies.h).
    t.headHeight = -((DemoBodyKindOf(type) == kBodyBeast ? kDemoBeastHeadHeight : kDemoHumanoidHeadHeight) + type);
    // The speeds repeat every four types: types 1 and 5 both get 2.25, 4.25 and 6.25.
    t.walkSpeed = 2.0f + 0.25f * float(type % 4);
    t.runSpeed = 4.0f + 0.25f * float(type % 4);
    t.rideSpeed = 6.0f + 0.25f * float(type % 4);
    for (int i = 0; i < 9; ++i) {
        t.delayByColumn[i] = 100 + 10 * i + type;
        t.walkDelay[i] = 400 - 20 * i + type;
        t.runDelay[i] = 300 - 20 * i + type;
        t.rideDelay[i] = 200 - 10 * i + type;
        t.fifth[i] = 0;
    }
    for (int a = 0; a < 23; ++a) {
        // The 23 actions share nine delay columns, so action 9 is back at column 0 and action 22
        // uses column 4.
        t.column[a] = uint8_t(a % 9);
        // Only a default: DemoViewData replaces these flags with the ones DemoBodyPresence gives
        // for the type.
        t.available[a] = a <= 18 ? 1 : 0;
        t.magicFrame[a] = uint8_t(2 + a % 4);
        t.soundFrame[a] = uint8_t(1 + a % 3);
    }
    t.idleAction = 0;
    t.beHitLoopStart = 2;
    t.beHitLoopEnd = 4;
    return t;
}

std::string CreatureTypeBytes(const CreatureTypeDef& t) {
    // The fields go out one by one, so padding inside the struct never reaches the file. The order
    // of the calls is the layout: 28 bytes up to the speeds, 180 for the five delay arrays, 92 for
    // the four per-action arrays, then 1 + 4 + 4, which makes 309.
    std::string b;
    PutI32(&b, t.anchorX);
    PutI32(&b, t.anchorY);
    PutI32(&b, t.unused);
    PutI32(&b, t.headHeight);
    PutF32(&b, t.walkSpeed);
    PutF32(&b, t.runSpeed);
    PutF32(&b, t.rideSpeed);
    for (int v : t.delayByColumn) PutI32(&b, v);
    for (int v : t.walkDelay) PutI32(&b, v);
    for (int v : t.runDelay) PutI32(&b, v);
    for (int v : t.rideDelay) PutI32(&b, v);
    for (int v : t.fifth) PutI32(&b, v);
    for (uint8_t v : t.column) PutU8(&b, v);
    for (uint8_t v : t.available) PutU8(&b, v);
    for (uint8_t v : t.magicFrame) PutU8(&b, v);
    for (uint8_t v : t.soundFrame) PutU8(&b, v);
    PutU8(&b, t.idleAction);
    PutI32(&b, t.beHitLoopStart);
    PutI32(&b, t.beHitLoopEnd);
    return b;  // 309 bytes
}

std::string CreatureRecordBytes(const CreatureDef& c) {
    // The head is cut or zero-filled to exactly 32 bytes so that the numbers after it keep their
    // offsets. A head of 32 bytes or more therefore has no closing zero.
    std::string b = c.head.substr(0, 32);
    b.resize(32, '\0');
    PutI32(&b, c.creatureType);
    for (int v : c.attackStates) PutI32(&b, v);
    for (int v : c.tail) PutI32(&b, v);
    return b;  // 72 bytes: 32 head bytes and the 40-byte tail
}

// Type 3, slot 7 gives 20307. Slots must stay within 0..99, or the number runs into the range of
// the next type.
int DemoCreaturePicture(int creatureType, int slot) { return 20000 + creatureType * 100 + slot; }

recordwriter::CRecordWriter CreatureRcf(const ViewDataDef& data) {
    recordwriter::CRecordWriter file;
    // Record 0 is taken by the creature types, one level down and numbered by their position in
    // data.types; the creatures follow as top-level records under their own ids. Reordering
    // data.types would therefore renumber the types that the creatures refer to.
    recordwriter::RecordNode& list = file.Add(0, std::string()).AddChild(0, std::string());
    for (size_t i = 0; i < data.types.size(); ++i) list.AddChild(int(i), CreatureTypeBytes(data.types[i]));
    for (const CreatureDef& c : data.creatures) {
        recordwriter::RecordNode& record = file.Add(c.id, CreatureRecordBytes(c));
        for (const CreaturePartDef& p : c.parts) {
            std::string picture;
            PutI32(&picture, p.pictureId);
            picture += p.extra;
            // Two levels per part: a node for the slot, holding the slot as one byte, and below it
            // a node for the picture, holding the picture id and then the extra bytes. The slot
            // has to fit in that byte.
            record.AddChild(p.slot, std::string(1, char(p.slot))).AddChild(p.pictureId, picture);
        }
    }
    return file;
}

// ---- BodyPart.rcf, bmp.rcf, ani.rcf -----------------------------------------------------------

recordwriter::CRecordWriter BodyPartRcf(const ViewDataDef& data) {
    recordwriter::CRecordWriter file;
    for (const BodyPartDef& p : data.bodyParts) {
        // The presence flags take 11 or 23 bytes; any presenceBytes other than 11 selects the full
        // 23.
        const size_t head = p.presenceBytes == 11 ? 11 : 23;
        std::string b(reinterpret_cast<const char*>(p.presence), head);
        for (const std::vector<int>& v : p.variants) {
            // A variant always takes three numbers: short ones are filled with 0 and values past
            // the third are dropped. A part with 23 flags and the single variant {15, 5, 5} thus
            // takes 35 bytes.
            for (size_t k = 0; k < 3; ++k) PutI32(&b, k < v.size() ? v[k] : 0);
        }
        file.Add(p.id, b);
    }
    return file;
}

recordwriter::CRecordWriter BmpRcf(const ViewDataDef& data) {
    recordwriter::CRecordWriter file;
    for (const StaticObjDef& s : data.statics) {
        std::string b;
        // The order in this list is the order in the record, six numbers in 24 bytes. The mask is
        // a separate block, added only when there is one.
        for (int v : {s.anchorX, s.anchorY, s.left, s.top, s.right, s.bottom}) PutI32(&b, v);
        recordwriter::RecordNode& record = file.Add(s.id, b);
        if (!s.mask.empty()) record.AddBlock(s.mask);
    }
    return file;
}

recordwriter::CRecordWriter AniRcf(const ViewDataDef& data) {
    recordwriter::CRecordWriter file;
    for (const AniObjDef& a : data.anis) {
        std::string b;
        // Eight numbers here: interval and pause come before the six that BmpRcf also writes.
        for (int v : {a.interval, a.pause, a.anchorX, a.anchorY, a.left, a.top, a.right, a.bottom}) PutI32(&b, v);
        recordwriter::RecordNode& record = file.Add(a.id, b);
        if (!a.mask.empty()) record.AddBlock(a.mask);
    }
    return file;
}

// ---- documents and tables ------------------------------------------------------------------------

namespace {

// The number of values picks the form: {60} is written as a single number, {16, 16} as a list, and
// a key without values is left out altogether.
void WriteKeys(scriptwriter::ResNode& node, const KeyList& keys) {
    for (const auto& key : keys) {
        if (key.second.size() == 1)
            node.Int(key.first, key.second[0]);
        else if (!key.second.empty())
            node.Ints(key.first, key.second);
    }
}

}  // namespace

scriptwriter::ResWriter KeyedScript(const std::vector<KeyedDef>& records) {
    scriptwriter::ResWriter doc;
    for (const KeyedDef& r : records) WriteKeys(doc.Root().AddChild(r.name, std::string(), r.row), r.keys);
    return doc;
}

scriptwriter::ResWriter SkillViewScript(const std::vector<SkillViewDef>& records) {
    // Sorts the records by table and then by id, whatever order they came in; of two records with
    // the same table and id the later one wins. The maps hold pointers into `records`, which must
    // not change while they are in use.
    std::map<int, std::map<int, const SkillViewDef*>> tables;
    for (const SkillViewDef& r : records) tables[r.table][r.id] = &r;
    scriptwriter::ResWriter doc;
    for (const auto& table : tables) {
        // Rows count from 1 while tables and ids count from 0, so table 0, id 5 lands in row 1,
        // row 6 below it.
        scriptwriter::ResNode& top = doc.Root().AddChild("table", std::string(), table.first + 1);
        for (const auto& entry : table.second) {
            const SkillViewDef& r = *entry.second;
            scriptwriter::ResNode& record = top.AddChild("skill", std::string(), r.id + 1);
            WriteKeys(record, r.keys);
            // Levels get no row number, so their order in the vector is what tells them apart.
            for (const KeyList& level : r.levels) WriteKeys(record.AddChild("level"), level);
        }
    }
    return doc;
}

scriptwriter::ResWriter ColorListScript(const std::vector<ColorDef>& colors) {
    scriptwriter::ResWriter doc;
    // The colours carry no id either; inserting one in the middle shifts the position of those
    // after it.
    for (const ColorDef& c : colors) doc.Root().AddChild("colour").Ints("color", {c.r, c.g, c.b});
    return doc;
}

scriptwriter::CseWriter ActionConfigScript(const std::vector<ActionConfigDef>& rows) {
    // The first row is already data, unlike in MonsterOccupantScript, which starts with a row of
    // column names.
    scriptwriter::CseWriter table;
    for (const ActionConfigDef& r : rows) {
        scriptwriter::CseRow row;
        row.push_back(r.creatureType);
        row.push_back(r.name);
        for (int v : r.actions) row.push_back(v);
        table.AddRow(row);
    }
    return table;
}

scriptwriter::CseWriter MonsterOccupantScript(const std::vector<MonsterOccupantDef>& rows) {
    scriptwriter::CseWriter table;
    table.AddRow({"id", "originx", "originy", "width", "height", "flags"});
    for (const MonsterOccupantDef& r : rows) table.AddRow({r.monsterId, r.originX, r.originY, r.width, r.height, r.flags});
    return table;
}

// ---- the demo ------------------------------------------------------------------------------------

namespace {

// Loop range and offset are the same for every record made here; only the id, anchor, delay and
// life differ.
KeyedDef MagicRecord(int id, int anchorX, int anchorY, int delay, int life) {
    return KeyedDef{"magic", id,
                    {{"Anchor", {anchorX, anchorY}},
                     {"Delay", {delay}},
                     {"Life", {life}},
                     {"LoopStartIndex", {0}},
                     {"LoopEndIndex", {0}},
                     {"Offset", {0, -8}}}};
}

}  // namespace

ViewDataDef DemoViewData() {
    ViewDataDef d;
    // Shared by the creature types, the frame sort and the action rows below, so that all three
    // cover the same types 0 to 7.
    const int kTypes = 8;
    for (int t = 0; t < kTypes; ++t) {
        CreatureTypeDef type = MakeCreatureType(t);
        // A type has the actions its body's pictures have (DemoBodies.h).
        DemoBodyPresence(t, type.available);
        d.types.push_back(type);
    }
    // The player's body: every module and the second looks of its equipment.
    for (const BodyPartDef& p : DemoBodyParts(kDemoPlayerType)) d.bodyParts.push_back(p);

    // The demo monsters (DemoMonsters) are drawn as creature types 1..4: beasts (1, 3) and
    // armed humanoids (2, 4), each with its type's modules; a few parts take a colour variant
    // or an alpha of their own.
    std::vector<int> typesDone;
    // Each monster gives one creature record, while the body parts of its type are added only the
    // first time that type turns up.
    for (const MonsterDef& m : DemoMonsters()) {
        CreatureDef c;
        c.id = m.columns[0];
        c.head = m.name;
        c.creatureType = m.columns[4];
        c.attackStates[0] = 12;
        c.attackStates[1] = 13;
        c.attackStates[2] = -1;
        // For creature 1003 this gives 6, 9, 703, 713, 723 and 733.
        int tail[6] = {6, 9, 700 + c.id % 100, 710 + c.id % 100, 720 + c.id % 100, 730 + c.id % 100};
        memcpy(c.tail, tail, sizeof tail);
        const int type = c.creatureType;
        for (int module : DemoBodyModules(type)) {
            // CreatureRcf puts these bytes straight after the picture id. A lone byte is the
            // variant; with two bytes the alpha comes first and the variant second. Other modules
            // add nothing.
            std::string extra;
            if (module == 1) extra = std::string(1, '\x03');           // colour variant 3
            if (module == 3) extra = std::string("\xC8\x02", 2);      // alpha 200, variant 2
            c.parts.push_back({module, DemoCreaturePicture(type, module), extra});
        }
        d.creatures.push_back(c);
        // The creature is stored before this test, so a second monster of a known type still gets
        // its record and only the repeated body parts are skipped.
        if (std::find(typesDone.begin(), typesDone.end(), type) != typesDone.end()) continue;
        typesDone.push_back(type);
        for (const BodyPartDef& p : DemoBodyParts(type)) d.bodyParts.push_back(p);
    }
    // The bare parts of the player characters (CreatureNude.res), drawn as the player's body.
    uint8_t playerPresence[23];
    // Fetched once, since the flags are the same for all bare parts; each part below gets its own
    // copy.
    DemoBodyPresence(kDemoPlayerType, playerPresence);
    for (const NudeOccupationDef& o : DemoNude()) {
        for (const NudePartDef& part : o.parts) {
            for (int id : {part.manpartresid, part.womanpartresid, part.manpartresidshow, part.womanpartresidshow}) {
                BodyPartDef p;
                p.id = id;
                memcpy(p.presence, playerPresence, sizeof p.presence);
                p.variants = {{15, 5, 5}};
                d.bodyParts.push_back(p);
            }
        }
    }

    // The masks of these five objects are empty, so BmpRcf and AniRcf write their records without
    // a mask block.
    d.statics.push_back({1, 32, 48, -1, -1, 1, 1, std::string()});
    d.statics.push_back({2, 64, 96, -2, -2, 2, 2, std::string()});
    d.statics.push_back({3, 16, 24, 0, 0, 0, 0, std::string()});
    d.anis.push_back({1, 100, 0, 32, 64, -1, -1, 1, 1, std::string()});
    d.anis.push_back({2, 80, 2000, 48, 96, -1, -2, 1, 0, std::string()});
    // The scene objects of the demo maps.
    AddDemoObjectRecords(&d);
    AddDemoClassRecordResources(&d);

    // The sprites of floating texts (glyphs 10000..10131, prefixes 10132..10142, 947, 948,
    // 848) and a few effects.
    d.magics.push_back(MagicRecord(848, 16, 16, 60, 0));
    d.magics.push_back(MagicRecord(947, 16, 16, 60, 0));
    d.magics.push_back(MagicRecord(948, 16, 16, 60, 0));
    d.magics.push_back(MagicRecord(1200, 64, 96, 40, 1000));
    d.magics.push_back(MagicRecord(1201, 64, 96, 40, 0));
    // The upper bound is included: 132 glyphs and 11 prefixes make 143 records.
    for (int id = 10000; id <= 10142; ++id) d.magics.push_back(MagicRecord(id, 8, 12, 30, 0));
    AddDemoSkillMagicRecords(&d);  // the sprites of the demo skills
    AddDemoFlowPictureRecords(&d);

    AddDemoSkillViews(&d);
    d.colors = {{255, 255, 255}, {0, 255, 0}, {255, 0, 0}, {0, 128, 255}, {255, 200, 0}, {160, 32, 240}};
    d.npcOcc.push_back(KeyedDef{"npc", 0, {{"id", {2001}}, {"occ", {2, 2}}}});
    // The particles use ResID 1200 and 1201, the numbers of the two effect sprites added to
    // d.magics above; change them together.
    d.particles.push_back(KeyedDef{"火花", 0,
                                   {{"ID", {1}},
                                    {"ResID", {1200}},
                                    {"Life", {10}},
                                    {"PerCaiyangNum", {3}},
                                    {"X_Speed_Min", {-50}},
                                    {"X_Speed_Max", {50}},
                                    {"Y_Speed_Min", {-120}},
                                    {"Y_Speed_Max", {-60}},
                                    {"Y_Add_Speed", {5}},
                                    {"Alpha_Begin", {255}},
                                    {"Alpha_End", {0}}}});
    d.particles.push_back(KeyedDef{"冰晶", 0, {{"ID", {2}}, {"ResID", {1201}}, {"X_CaiYang", {8}}, {"Y_CaiYang", {8}}}});

    // Appended in type order, so the position in the list equals the type.
    for (int t = 0; t < kTypes; ++t) d.frameSort.push_back(DemoBodyFrameSort(t));
    d.frameSortForm = framesort::kCurrentForm;

    for (int t = 0; t < kTypes; ++t) {
        ActionConfigDef a;
        a.creatureType = t;
        a.name = "类型" + std::to_string(t);
        // Each action maps to itself unless changed below; the row of type 4 starts 0, 2, 2, 3.
        for (int s = 0; s < 23; ++s) a.actions[s] = s;
        if (t == 4) a.actions[1] = 2;  // the guard of the valley runs where others walk
        d.actions.push_back(a);
    }
    d.occupants.push_back({2001, -1, -1, 2, 2, 1});
    d.occupants.push_back({1003, 0, 0, 1, 2, 2});
    AddDemoBadges(&d);
    AddDemoVehicleViews(&d);
    return d;
}

// ---- writing --------------------------------------------------------------------------------------

bool WriteViewData(const std::string& root, const ViewDataDef& data, std::string* error) {
    for (const char* pack : kViewPackPaths) {
        // Nothing is added to the writer before Build, so all six packs are written without
        // entries.
        packwriter::CPackWriter writer;
        std::string bytes;
        if (!writer.Build(&bytes, error) || !scriptwriter::WriteScriptFile(JoinPath(root, pack).c_str(), bytes, error))
            return false;
    }
    // The four record files share one signature, which lets a single loop build and write them; a
    // further one only needs a builder of that form and a line here.
    struct RecordFile {
        const char* path;
        recordwriter::CRecordWriter (*build)(const ViewDataDef&);
    } const recordFiles[] = {
        {kBmpRcfPath, BmpRcf},
        {kAniRcfPath, AniRcf},
        {kCreatureRcfPath, CreatureRcf},
        {kBodyPartRcfPath, BodyPartRcf},
    };
    for (const RecordFile& f : recordFiles) {
        if (!f.build(data).WriteTo(JoinPath(root, f.path), error)) return false;
    }
    // The chain stops at the first write that fails and returns false; files written before it
    // stay on disk, and the rest are not attempted.
    return framesort::WriteTo(JoinPath(root, kFrameSortPath), data.frameSort, data.frameSortForm, error) &&
           SaveScript(root, kMagicResPath, KeyedScript(data.magics), error) &&
           SaveScript(root, kSkillViewPath, SkillViewScript(data.skillViews), error) &&
           SaveScript(root, kSamsaraSkillViewPath, SkillViewScript(data.samsaraSkillViews), error) &&
           SaveScript(root, kColorListPath, ColorListScript(data.colors), error) &&
           SaveScript(root, kNpcOccPath, KeyedScript(data.npcOcc), error) &&
           SaveScript(root, kVehicleViewPath, KeyedScript(data.vehicleViews), error) &&
           SaveScript(root, kParticlePath, KeyedScript(data.particles), error) &&
           SaveScript(root, kActionConfigCsePath, ActionConfigScript(data.actions), error) &&
           SaveScript(root, kMonsterOccupantCsePath, MonsterOccupantScript(data.occupants), error);
}

bool WriteViewData(const std::string& root, std::string* error) { return WriteViewData(root, DemoViewData(), error); }

}  // namespace demogen
