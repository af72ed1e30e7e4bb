/*
 * Holds the demo contents of the basic configuration scripts and writes the whole script tree.
 * Each script goes through three steps: a Demo function returns plain records, a Script builder
 * turns them into a table or document, and SaveScript stores it under the root. The builders take
 * the records as an argument, so changed contents can be written through the same code.
 * WriteConfigScripts runs these steps for the scripts here and then calls the writers of the other
 * demo groups. SaveScript is also where the game-size mode steps in, so a script saved by another
 * route would stay at demo size.
 */
#include "DemoGen.h"
#include "DemoGameSize.h"

#include "DemoCharacterTables.h"
#include "DemoGoods.h"
#include "DemoEquipWork.h"
#include "DemoMSTables.h"
#include "DemoNewDemon.h"

#include <string.h>

namespace demogen {

// The extern declarations in the header give these constants external linkage; without them a
// const at namespace scope would be private to this source. SaveScript also uses the paths to look
// up growth, so a renamed path needs the same change in the growth lists.
const char* const kMapInfoPath = "Data\\Scp\\mapinfor.res";
const char* const kCreatureNudePath = "Data\\Scp\\CreatureNude.res";
const char* const kMonsterPath = "Data\\Scp\\monster.cse";
const char* const kSkillAreaPath = "Data\\scp\\SkillAreaManage.res";
const char* const kServerListPath = "Data\\Update\\Servers.scp";
const char* const kFreshMonsSkillPath = "Data\\Scp\\PluginFreshMonsSkill.cse";

std::string JoinPath(const std::string& root, const char* relative) {
    if (root.empty()) return relative;
    std::string path = root;
    // Accepts either slash at the end of the root, so "out/" and "out\" are not given a second
    // separator.
    if (path.back() != '\\' && path.back() != '/') path += '\\';
    return path + relative;
}

// ---- maps ------------------------------------------------------------------------------------

MapDef MakeMap(int mapid, const std::string& name, const std::string& fileStem) {
    MapDef m;
    m.mapid = mapid;
    m.mapname = name;
    m.mapfile = fileStem + ".map";
    m.maifile = fileStem + ".mai";
    m.minimapfile = fileStem + "_mini";
    m.worldmapfile = fileStem + "_world";
    m.applyserver = 1;
    m.open = 1;
    m.usedynamic = 1;
    m.minimaprate = 20;
    // The first number of each of these four points is the map's own id, so a point copied to
    // another map has to have it changed too.
    m.staticrelivepoint = {mapid, 100, 120};
    m.dynamicrelivepoint = {mapid, 110, 130};
    m.redstaticrelivepoint = {mapid, 20, 30};
    m.reddynamicrelivepoint = {mapid, 25, 35};
    m.monstercreater = fileStem + "_monster.res";
    m.chunnelcreater = fileStem + "_chunnel.res";
    m.boxcreater = fileStem + "_box.res";
    m.backgroundmusic = 3000 + mapid;
    m.mapsizetile = {48, 48};  // the generated map files (DemoMaps.cpp) have these sizes
    m.landfallpoint = {24, 24};
    m.banmappoint = 0;
    return m;
}

std::vector<MapDef> DemoMaps() {
    std::vector<MapDef> maps;
    maps.push_back(MakeMap(1, "新手村", "xinshou"));
    maps.push_back(MakeMap(2, "青龙城", "qinglong"));
    MapDef valley = MakeMap(3, "落霞谷", "luoxia");
    // The third map differs from MakeMap's defaults on purpose, to give the demo other values in
    // these fields. The landing point moves with the size: {40, 24} is the middle of {80, 48},
    // just as {24, 24} is the middle of {48, 48}.
    valley.usedynamic = 0;
    valley.minimaprate = 16;
    valley.mapsizetile = {80, 48};
    valley.landfallpoint = {40, 24};
    valley.banmappoint = 1;
    maps.push_back(valley);
    return maps;
}

scriptwriter::ResWriter MapInfoScript(const std::vector<MapDef>& maps) {
    scriptwriter::ResWriter doc;
    // This must stay the first node under the root, since the game-size mode looks for the map
    // records among that node's children.
    scriptwriter::ResNode& list = doc.Root().AddChild("maps");
    for (const MapDef& m : maps) {
        scriptwriter::ResNode& n = list.AddChild("map");
        n.Int("applyserver", m.applyserver).Int("open", m.open).Int("mapid", m.mapid);
        n.Text("mapname", m.mapname).Text("mapfile", m.mapfile).Text("maifile", m.maifile);
        n.Text("minimapfile", m.minimapfile).Text("worldmapfile", m.worldmapfile);
        n.Int("usedynamic", m.usedynamic).Int("minimaprate", m.minimaprate);
        // An empty list leaves its key out of the document altogether, so clearing a point in the
        // model gives a map without that entry. The same holds for the other lists below, while
        // numbers and texts are written whatever their value.
        if (!m.staticrelivepoint.empty()) n.Ints("staticrelivepoint", m.staticrelivepoint);
        if (!m.dynamicrelivepoint.empty()) n.Ints("dynamicrelivepoint", m.dynamicrelivepoint);
        if (!m.redstaticrelivepoint.empty()) n.Ints("redstaticrelivepoint", m.redstaticrelivepoint);
        if (!m.reddynamicrelivepoint.empty()) n.Ints("reddynamicrelivepoint", m.reddynamicrelivepoint);
        n.Text("monstercreater", m.monstercreater).Text("chunnelcreater", m.chunnelcreater);
        n.Text("boxcreater", m.boxcreater).Int("backgroundmusic", m.backgroundmusic);
        if (!m.mapsizetile.empty()) n.Ints("mapsizetile", m.mapsizetile);
        if (!m.landfallpoint.empty()) n.Ints("landfallpoint", m.landfallpoint);
        n.Int("banmappoint", m.banmappoint);
    }
    return doc;
}

// ---- bare body parts -------------------------------------------------------------------------

int DemoNudeResId(int occupation, int partId, int which) { return 100000 + occupation * 1000 + partId * 10 + which + 1; }

std::vector<NudeOccupationDef> DemoNude() {
    // Every occupation has the bare parts a body is drawn from: body, head, hands, feet, and
    // the last part id, 32.
    static const int kParts[] = {0, 1, 2, 3, 32};
    std::vector<NudeOccupationDef> list;
    // Occupations run from 0 to 5, and their sound ids follow them: occupation 2 gets 502 and 602.
    for (int occupation = 0; occupation < 6; ++occupation) {
        NudeOccupationDef o;
        o.occupation = occupation;
        o.freeweaponattacksoundid = 500 + occupation;
        o.freeweaponbehitsoundid = 600 + occupation;
        for (int part : kParts) {
            // The last argument follows the field order man, woman, man show, woman show.
            // Occupation 2, part 32, variant 3 gives 100000 + 2000 + 320 + 3 + 1 = 102324. The
            // largest part adds 324, which is less than the 1000 between occupations, so no two
            // ids meet.
            o.parts.push_back(NudePartDef{part, DemoNudeResId(occupation, part, 0), DemoNudeResId(occupation, part, 1),
                                          DemoNudeResId(occupation, part, 2), DemoNudeResId(occupation, part, 3)});
        }
        list.push_back(o);
    }
    return list;
}

scriptwriter::ResWriter CreatureNudeScript(const std::vector<NudeOccupationDef>& occupations) {
    scriptwriter::ResWriter doc;
    for (const NudeOccupationDef& o : occupations) {
        // Occupations hang directly from the root, without a list node around them as the maps
        // have.
        scriptwriter::ResNode& n = doc.Root().AddChild("occupation");
        n.Int("occupation", o.occupation);
        n.Int("freeweaponattacksoundid", o.freeweaponattacksoundid);
        n.Int("freeweaponbehitsoundid", o.freeweaponbehitsoundid);
        for (const NudePartDef& p : o.parts) {
            n.AddChild("part")
                .Int("partid", p.partid)
                .Int("manpartresid", p.manpartresid)
                .Int("womanpartresid", p.womanpartresid)
                .Int("manpartresidshow", p.manpartresidshow)
                .Int("womanpartresidshow", p.womanpartresidshow);
        }
    }
    return doc;
}

// ---- monsters --------------------------------------------------------------------------------

MonsterDef MakeMonster(int id, const std::string& name, int creatureType) {
    MonsterDef m;
    m.name = name;
    // Monster 1001 has 100107 in column 7. With 48 columns and a factor of 100, two monsters'
    // values cannot coincide. The loop must run first, as the lines after it overwrite three of
    // these cells.
    for (int c = 1; c <= 48; ++c) m.columns[c - 1] = id * 100 + c;  // a value that names its cell
    m.columns[0] = id;
    // Keeps the level between 1 and 60: 1001 % 60 is 41, so monster 1001 is level 42.
    m.columns[1] = 1 + id % 60;   // level
    m.columns[4] = creatureType;  // column 5: the creature type its views are drawn as
    return m;
}

std::vector<MonsterDef> DemoMonsters() {
    std::vector<MonsterDef> list;
    list.push_back(MakeMonster(1001, "野猪", 1));
    list.push_back(MakeMonster(1002, "山贼", 2));
    list.push_back(MakeMonster(1003, "狼王", 3));
    list.push_back(MakeMonster(2001, "落霞谷守卫", 4));
    return list;
}

scriptwriter::CseWriter MonsterScript(const std::vector<MonsterDef>& monsters) {
    scriptwriter::CseWriter table;
    scriptwriter::CseRow header;
    header.push_back("name");
    header.push_back("id");
    // With the name in column 0 and the id in column 1, cell c of a row is column c of the model,
    // and c2 to c48 head the cells of the same number. The header's key cell is text, which is how
    // the game-size mode knows not to repeat that row.
    for (int c = 2; c <= 48; ++c) header.push_back("c" + std::to_string(c));
    table.AddRow(header);
    for (const MonsterDef& m : monsters) {
        scriptwriter::CseRow row;
        row.push_back(m.name);
        for (int c = 1; c <= 48; ++c) row.push_back(m.columns[c - 1]);
        table.AddRow(row);
    }
    return table;
}

// ---- skill areas -----------------------------------------------------------------------------

std::vector<SkillAreaDef> DemoSkillAreas() {
    std::vector<SkillAreaDef> list;
    // Map 2 has two rectangles and one skill list, map 3 a single rectangle and no skill list, so
    // the demo includes an area without skill entries.
    list.push_back(SkillAreaDef{2, {{10, 10, 20, 20}, {40, 40, 60, 50}}, {{1101, 1102, 1103}}});
    list.push_back(SkillAreaDef{3, {{0, 0, 32, 32}}, {}});
    return list;
}

scriptwriter::ResWriter SkillAreaScript(const std::vector<SkillAreaDef>& areas) {
    scriptwriter::ResWriter doc;
    for (const SkillAreaDef& a : areas) {
        scriptwriter::ResNode& n = doc.Root().AddChild("area");
        // The id is written as a list of one number, unlike the plain Int used for ids in the
        // other documents here.
        n.Ints("MapID", {a.mapid});
        // Both kinds of child are added under the name "area"; the second argument is what tells
        // them apart, and the key inside differs as well, "rect" here and "skills" below.
        for (const std::vector<int>& r : a.forbidPetAttack) n.AddChild("area", "ForbidPetAttack").Ints("rect", r);
        for (const std::vector<int>& s : a.forbidPetSkill) n.AddChild("area", "ForbidPetSkill").Ints("skills", s);
    }
    return doc;
}

// ---- server list -----------------------------------------------------------------------------

std::vector<ServerIspDef> DemoServers() {
    std::vector<ServerIspDef> list;
    // The marks in brackets are part of the description text; the model has no separate field for
    // them.
    list.push_back(ServerIspDef{"电信", {{"华东一区(推荐)", {"青龙(新)", "白虎"}}, {"华南一区", {"朱雀(火爆)"}}}});
    list.push_back(ServerIspDef{"网通", {{"华北一区", {"玄武"}}}});
    return list;
}

scriptwriter::ResWriter ServerListScript(const std::vector<ServerIspDef>& isps) {
    scriptwriter::ResWriter doc;
    scriptwriter::ResNode& top = doc.Root().AddChild("ISPS");
    for (const ServerIspDef& isp : isps) {
        // Provider, group and server are three nested levels, each labelled by its own "desc". A
        // provider or group with an empty list still gets its node.
        scriptwriter::ResNode& i = top.AddChild("ISP");
        i.Text("desc", isp.desc);
        for (const ServerGroupDef& g : isp.groups) {
            scriptwriter::ResNode& gn = i.AddChild("GROUP");
            gn.Text("desc", g.desc);
            for (const std::string& s : g.servers) gn.AddChild("SERVER").Text("desc", s);
        }
    }
    return doc;
}

// ---- skills of freshly spawned monsters ------------------------------------------------------

std::vector<FreshMonsSkillDef> DemoFreshMonsSkills() {
    // A monster may have several rows, even with the same flag, as 1002 does. In the game-size
    // mode its rows move together: the first block of copies turns both into 2002.
    return {
        {1001, 0, 500, "冲撞"},
        {1001, 2, 501, "狂暴冲撞"},
        {1002, 0, 510, "劫掠"},
        {1002, 0, 511, "连环刀"},
        {1003, 1, 520, "狼嚎"},
    };
}

scriptwriter::CseWriter FreshMonsSkillScript(const std::vector<FreshMonsSkillDef>& rows) {
    scriptwriter::CseWriter table;
    // As there is no header, the five demo rows all have a number in column 0 and all count as
    // data when the table grows.
    for (const FreshMonsSkillDef& r : rows) table.AddRow({r.monster, r.flag, r.skillId, r.name});
    return table;
}

// ---- whole trees -----------------------------------------------------------------------------

bool SaveScript(const std::string& root, const char* relative, const scriptwriter::CseWriter& script,
                std::string* error) {
    // The growth lookup gets the relative path, not the joined one, because the growth lists hold
    // paths relative to the root.
    if (GameSizeRows() > 0) return GameSizeTable(relative, script, GameSizeRows()).Save(JoinPath(root, relative).c_str(), error);
    return script.Save(JoinPath(root, relative).c_str(), error);
}

bool SaveScript(const std::string& root, const char* relative, const scriptwriter::ResWriter& script,
                std::string* error) {
    // Documents without a growth entry, such as the server list, come back unchanged and are saved
    // at demo size even in this mode.
    if (GameSizeRows() > 0) return GameSizeDocument(relative, script, GameSizeRows()).Save(JoinPath(root, relative).c_str(), error);
    return script.Save(JoinPath(root, relative).c_str(), error);
}

bool WriteConfigScripts(const std::string& root, std::string* error) {
    // The chain stops at the first script that fails, so error describes that one. Scripts saved
    // before it stay on disk, and those after it are not attempted.
    return SaveScript(root, kMapInfoPath, MapInfoScript(DemoMaps()), error) &&
           SaveScript(root, kCreatureNudePath, CreatureNudeScript(DemoNude()), error) &&
           SaveScript(root, kMonsterPath, MonsterScript(DemoMonsters()), error) &&
           SaveScript(root, kSkillAreaPath, SkillAreaScript(DemoSkillAreas()), error) &&
           SaveScript(root, kServerListPath, ServerListScript(DemoServers()), error) &&
           SaveScript(root, kFreshMonsSkillPath, FreshMonsSkillScript(DemoFreshMonsSkills()), error) &&
           WriteGoodsScripts(root, error) && WriteShopScripts(root, error) &&
           WriteCharacterTableScripts(root, error) && WriteEquipWorkScripts(root, error) &&
           WriteNewDemonScripts(root, error) && WriteMSScripts(root, error);
}

}  // namespace demogen
