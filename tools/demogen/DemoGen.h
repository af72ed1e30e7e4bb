// The demo-world generator: lays out the game-data files the client reads, with small, valid
// contents of its own (GBK texts), under a given root folder. Tests use it to build fixture
// trees; the client's demo world is generated with it.
//
// Each script has a data model (a vector of plain records with the demo contents) and a
// builder that turns the model into the script, so a test can start from the demo contents,
// change them, and write the variant.
#ifndef TOOLS_DEMOGEN_DEMOGEN_H
#define TOOLS_DEMOGEN_DEMOGEN_H

#include "ScriptWriter.h"

#include <string>
#include <vector>

namespace demogen {

// ---- paths (relative to the root, as the client opens them) ----------------------------------
extern const char* const kMapInfoPath;            // Data\Scp\mapinfor.res
extern const char* const kCreatureNudePath;       // Data\Scp\CreatureNude.res
extern const char* const kMonsterPath;            // Data\Scp\monster.cse
extern const char* const kSkillAreaPath;          // Data\scp\SkillAreaManage.res
extern const char* const kServerListPath;         // Data\Update\Servers.scp
extern const char* const kFreshMonsSkillPath;     // Data\Scp\PluginFreshMonsSkill.cse

// root + "\" + relative (relative alone when root is empty).
std::string JoinPath(const std::string& root, const char* relative);

// ---- maps ------------------------------------------------------------------------------------
struct MapDef {
    int mapid;
    std::string mapname, mapfile, maifile, minimapfile, worldmapfile;
    int applyserver, open, usedynamic, minimaprate;
    std::vector<int> staticrelivepoint, dynamicrelivepoint, redstaticrelivepoint, reddynamicrelivepoint;
    std::string monstercreater, chunnelcreater, boxcreater;
    int backgroundmusic;
    std::vector<int> mapsizetile, landfallpoint;
    int banmappoint;
};
MapDef MakeMap(int mapid, const std::string& name, const std::string& fileStem);
std::vector<MapDef> DemoMaps();
// The maps are the children of the document's first top-level node.
scriptwriter::ResWriter MapInfoScript(const std::vector<MapDef>& maps);

// ---- bare body parts -------------------------------------------------------------------------
struct NudePartDef {
    int partid;
    int manpartresid, womanpartresid, manpartresidshow, womanpartresidshow;
};
struct NudeOccupationDef {
    int occupation;
    int freeweaponattacksoundid, freeweaponbehitsoundid;
    std::vector<NudePartDef> parts;
};
// The resource ids of the demo: 100000 + occupation x 1000 + part x 10 + 1..4.
int DemoNudeResId(int occupation, int partId, int which /* 0 man, 1 woman, 2 man show, 3 woman show */);
std::vector<NudeOccupationDef> DemoNude();
scriptwriter::ResWriter CreatureNudeScript(const std::vector<NudeOccupationDef>& occupations);

// ---- monsters --------------------------------------------------------------------------------
struct MonsterDef {
    std::string name;
    int columns[48];  // columns[c - 1] is column c; column 1 is the id
};
MonsterDef MakeMonster(int id, const std::string& name, int creatureType);
std::vector<MonsterDef> DemoMonsters();
// Row 0 is the header.
scriptwriter::CseWriter MonsterScript(const std::vector<MonsterDef>& monsters);

// ---- skill areas -----------------------------------------------------------------------------
struct SkillAreaDef {
    int mapid;
    std::vector<std::vector<int>> forbidPetAttack;  // each a "rect" of four ints
    std::vector<std::vector<int>> forbidPetSkill;   // each a "skills" list
};
std::vector<SkillAreaDef> DemoSkillAreas();
scriptwriter::ResWriter SkillAreaScript(const std::vector<SkillAreaDef>& areas);

// ---- server list -----------------------------------------------------------------------------
struct ServerGroupDef {
    std::string desc;
    std::vector<std::string> servers;  // each a server's "desc"
};
struct ServerIspDef {
    std::string desc;
    std::vector<ServerGroupDef> groups;
};
std::vector<ServerIspDef> DemoServers();
// One "ISPS" node holding the ISP nodes.
scriptwriter::ResWriter ServerListScript(const std::vector<ServerIspDef>& isps);

// ---- skills of freshly spawned monsters ------------------------------------------------------
struct FreshMonsSkillDef {
    int monster, flag, skillId;
    std::string name;
};
std::vector<FreshMonsSkillDef> DemoFreshMonsSkills();
// The table has no header row: its first row is data.
scriptwriter::CseWriter FreshMonsSkillScript(const std::vector<FreshMonsSkillDef>& rows);

// ---- whole trees -----------------------------------------------------------------------------
// Writes every configuration script with the demo contents under root. False with *error set
// when a file cannot be written.
bool WriteConfigScripts(const std::string& root, std::string* error);

// Writes a table or document at root + relative.
bool SaveScript(const std::string& root, const char* relative, const scriptwriter::CseWriter& script,
                std::string* error);
bool SaveScript(const std::string& root, const char* relative, const scriptwriter::ResWriter& script,
                std::string* error);

}  // namespace demogen

#endif
