// The world tables: map records, bare body parts, monsters, skill areas, the server list and
// the skills of freshly spawned monsters, each loaded through the real script manager from
// generated scripts.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "CConfigCreatureNude.h"
#include "CConfigManager.h"
#include "CConfigMapInfo.h"
#include "CConfigMonster.h"
#include "CConfigPluginFreshMonsSkill.h"
#include "CConfigServerList.h"
#include "CConfigSkillAreaManage.h"
#include "ConfigTestSupport.h"
#include "DemoGen.h"
#include "test_paths.h"

namespace {

// Common base of the table fixtures below. Each derived fixture adds one table as a member and a
// Load that saves a generated script and then calls Create, in that order, since Create reads what
// Save wrote. TearDown runs before any member is destroyed, so the scope is released while the
// derived fixture's table still exists.
class WorldTables : public ::testing::Test {
protected:
    WorldTables() : m_dir("world_tables") {}
    void SetUp() override { ASSERT_NE(m_scope.Manager(), nullptr); }
    void TearDown() override { m_scope.Release(); }

    // Works for any script type demogen::SaveScript accepts, so tests can pass a generated script
    // or a hand-built ResWriter. Saving again to the same path is how the reload tests change a
    // table's source.
    template <class Script>
    void Save(const char* path, const Script& script) {
        std::string error;
        // A fatal assertion returns only from Save, not from its caller. The test goes on after a
        // failed save, so later failures in the same test may just be consequences of this one.
        ASSERT_TRUE(demogen::SaveScript("", path, script, &error)) << error;
    }

    // Declared before the scope, so the directory is set up first and destroyed last.
    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
};

// ---- map records ---------------------------------------------------------------------------

class MapInfoTable : public WorldTables {
protected:
    // Insists that Create answers 1. Tests that expect a failing load have to call Save and Create
    // themselves.
    void Load(const std::vector<demogen::MapDef>& maps) {
        Save(demogen::kMapInfoPath, demogen::MapInfoScript(maps));
        ASSERT_EQ(m_maps.Create(), 1);
    }
    CConfigMapInfo m_maps;
};

TEST_F(MapInfoTable, ReadsEveryKeyOfARecord) {
    Load(demogen::DemoMaps());
    ASSERT_EQ(m_maps.GetMapInfoCount(), 3);
    const MapInfo* m = m_maps.GetMapInfo(3);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->applyserver, 1);
    EXPECT_EQ(m->open, 1);
    EXPECT_EQ(m->mapid, 3);
    EXPECT_STREQ(m->mapname, "落霞谷");
    EXPECT_STREQ(m->mapfile, "luoxia.map");
    EXPECT_STREQ(m->maifile, "luoxia.mai");
    EXPECT_STREQ(m->minimapfile, "luoxia_mini");
    EXPECT_STREQ(m->worldmapfile, "luoxia_world");
    EXPECT_EQ(m->usedynamic, 0);
    EXPECT_EQ(m->minimaprate, 16);
    // The first number of a relive point is the map id, here 3; the position follows it.
    EXPECT_EQ(m->staticrelivepoint[0], 3);
    EXPECT_EQ(m->staticrelivepoint[2], 120);
    EXPECT_EQ(m->reddynamicrelivepoint[1], 25);
    EXPECT_STREQ(m->monstercreater, "luoxia_monster.res");
    EXPECT_STREQ(m->chunnelcreater, "luoxia_chunnel.res");
    EXPECT_STREQ(m->boxcreater, "luoxia_box.res");
    EXPECT_EQ(m->backgroundmusic, 3003);
    EXPECT_EQ(m->mapsizetile[0], 80);
    EXPECT_EQ(m->mapsizetile[1], 48);
    EXPECT_EQ(m->landfallpoint[1], 24);
    EXPECT_EQ(m->banmappoint, 1);
    // An id that no record carries answers null, so callers have to check. The monster table
    // behaves differently and answers a default record.
    EXPECT_EQ(m_maps.GetMapInfo(99), nullptr);
}

// The record holds nothing but its id, so every other value comes from the loader. The defaults
// are not all zero: applyserver, open and usedynamic become 1 and minimaprate becomes 20, while
// texts are empty and the points and music are 0.
TEST_F(MapInfoTable, MissingKeysTakeTheirDefaults) {
    scriptwriter::ResWriter doc;
    doc.Root().AddChild("maps").AddChild("map").Int("mapid", 9);
    Save(demogen::kMapInfoPath, doc);
    ASSERT_EQ(m_maps.Create(), 1);
    const MapInfo* m = m_maps.GetMapInfo(9);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->applyserver, 1);
    EXPECT_EQ(m->open, 1);
    EXPECT_EQ(m->usedynamic, 1);
    EXPECT_EQ(m->minimaprate, 20);
    EXPECT_STREQ(m->mapname, "");
    EXPECT_STREQ(m->boxcreater, "");
    EXPECT_EQ(m->staticrelivepoint[1], 0);
    EXPECT_EQ(m->landfallpoint[0], 0);
    EXPECT_EQ(m->backgroundmusic, 0);
}

// Three demo maps plus two records with id 7 give a count of 5, so the count is of records and not
// of distinct ids. Lookup by id stops at the earlier record, the opposite of the monster, skill
// area and server tables, where the later one wins.
TEST_F(MapInfoTable, DuplicateMapIdsAreKeptAndTheFirstAnswers) {
    std::vector<demogen::MapDef> maps = demogen::DemoMaps();
    maps.push_back(demogen::MakeMap(7, "甲城", "jia"));
    maps.push_back(demogen::MakeMap(7, "乙城", "yi"));
    Load(maps);
    EXPECT_EQ(m_maps.GetMapInfoCount(), 5);
    ASSERT_NE(m_maps.GetMapInfo(7), nullptr);
    EXPECT_STREQ(m_maps.GetMapInfo(7)->mapname, "甲城");
}

TEST_F(MapInfoTable, TextsAndArraysAreCutToTheirFields) {
    std::vector<demogen::MapDef> maps;
    demogen::MapDef m = demogen::MakeMap(4, "", "long");
    // The byte counts in this test need string literals in a two-byte encoding. In UTF-8 this
    // character takes three bytes, and both the 300 and the 258 below would be wrong.
    for (int i = 0; i < 150; ++i) m.mapname += "龙";          // 300 bytes
    // Only 4, 1, 2 may be stored. If the copy ran on, the 3 and 5 would land in
    // dynamicrelivepoint, which is why its first two values are checked against 4 and 110.
    m.staticrelivepoint = {4, 1, 2, 3, 5};                   // five ints for a field of three
    maps.push_back(m);
    Load(maps);
    const MapInfo* info = m_maps.GetMapInfo(4);
    ASSERT_NE(info, nullptr);
    // 259 is odd, so a plain byte cut would leave half a character at the end. The loader drops
    // that byte and keeps 129 * 2 = 258.
    EXPECT_EQ(strlen(info->mapname), 258u);  // 129 whole characters of the 259 bytes allowed
    EXPECT_EQ(std::string(info->mapname), m.mapname.substr(0, 258));
    EXPECT_EQ(info->staticrelivepoint[2], 2);
    EXPECT_EQ(info->dynamicrelivepoint[0], 4);  // the next field is untouched by the long list
    EXPECT_EQ(info->dynamicrelivepoint[1], 110);
}

// One call of GetMapInfoList with three maps loaded: the count passed in, the value returned and
// the count left behind. The answer is 1 only when the capacity exceeds the number of maps; a
// capacity of 3 copies all three and still answers 0.
struct ListCase {
    int capacity;
    int answer;
    int countAfter;
};

class MapInfoList : public MapInfoTable, public ::testing::WithParamInterface<ListCase> {};

TEST_P(MapInfoList, CopiesAtMostTheCapacity) {
    const ListCase& c = GetParam();
    Load(demogen::DemoMaps());
    // Six records are more than the three maps that can be copied, so there is always a whole
    // record after the copied ones to inspect.
    std::vector<MapInfo> list(6);
    // The fill pattern makes a stray write visible. Filling raw bytes like this requires MapInfo
    // to stay a plain struct without members that own memory.
    memset(list.data(), 0xAB, list.size() * sizeof(MapInfo));
    int count = c.capacity;
    EXPECT_EQ(m_maps.GetMapInfoList(list.data(), &count), c.answer) << c.capacity;
    EXPECT_EQ(count, c.countAfter) << c.capacity;
    // Zero and negative capacities copy nothing, and a negative count comes back unchanged.
    // Clamping to 0 keeps the index below valid for -1 and INT_MIN.
    int copied = c.countAfter > 0 ? c.countAfter : 0;
    // The demo maps have the ids 1, 2 and 3 in script order, so this also checks that the list
    // keeps that order.
    for (int i = 0; i < copied; ++i) EXPECT_EQ(list[static_cast<size_t>(i)].mapid, i + 1);
    // Nothing is written beyond what was copied.
    const unsigned char* rest = reinterpret_cast<const unsigned char*>(&list[static_cast<size_t>(copied)]);
    for (size_t i = 0; i < sizeof(MapInfo); ++i) ASSERT_EQ(rest[i], 0xAB) << c.capacity;
}

// The capacities lie on both sides of the three maps and of zero. INT_MIN is the value that
// overflows if the code negates it or subtracts one.
INSTANTIATE_TEST_SUITE_P(Capacities, MapInfoList,
                         ::testing::Values(ListCase{3, 0, 3}, ListCase{4, 1, 3}, ListCase{2, 0, 2},
                                           ListCase{1, 0, 1}, ListCase{0, 0, 0}, ListCase{-1, 0, -1},
                                           ListCase{INT_MIN, 0, INT_MIN}));

// Either pointer may be null. With no array the count is left at 3 and is not replaced by the
// number of maps, so this call can't be used to ask for the needed size.
TEST_F(MapInfoTable, ListWithoutArrayOrCountAnswersZero) {
    Load(demogen::DemoMaps());
    int count = 3;
    EXPECT_EQ(m_maps.GetMapInfoList(nullptr, &count), 0);
    EXPECT_EQ(count, 3);
    MapInfo one;
    EXPECT_EQ(m_maps.GetMapInfoList(&one, nullptr), 0);
}

TEST_F(MapInfoTable, ReloadKeepsTheFirstLoad) {
    Load(demogen::DemoMaps());
    const MapInfo* before = m_maps.GetMapInfo(1);
    Save(demogen::kMapInfoPath, demogen::MapInfoScript({demogen::MakeMap(50, "新", "x")}));
    // The map table answers 0 to a reload and keeps its records at the same address, so MapInfo
    // pointers handed out earlier stay valid. The skill area and fresh monster tables answer 1 and
    // rebuild instead.
    EXPECT_EQ(m_scope.Reload(demogen::kMapInfoPath), 0);
    EXPECT_EQ(m_maps.GetMapInfoCount(), 3);
    EXPECT_EQ(m_maps.GetMapInfo(1), before);
}

// The document itself is valid but has no maps node, and that alone makes Create answer 0.
TEST_F(MapInfoTable, ADocumentWithoutItsRecordNodeFails) {
    scriptwriter::ResWriter doc;
    doc.Root().Int("version", 1);
    Save(demogen::kMapInfoPath, doc);
    EXPECT_EQ(m_maps.Create(), 0);
}

// ---- bare body parts -----------------------------------------------------------------------

class CreatureNudeTable : public WorldTables {
protected:
    // Returns Create's answer instead of asserting on it, because gtest's ASSERT macros can't be
    // used in a function that returns a value. The tests assert on the result.
    int Load(const std::vector<demogen::NudeOccupationDef>& list) {
        Save(demogen::kCreatureNudePath, demogen::CreatureNudeScript(list));
        return m_nude.Create();
    }
    CConfigCreatureNude m_nude;
};

// Sex is 1 or 2, while the four generated ids are numbered from 0. GetNudePartResId uses number
// sex - 1 and GetNudePartResIdShow uses sex + 1, so sex 2 reads ids 1 and 3.
TEST_F(CreatureNudeTable, EachOccupationAndPartHasItsOwnFourIds) {
    ASSERT_EQ(Load(demogen::DemoNude()), 1);
    EXPECT_EQ(m_nude.GetNudePartResId(0, 32, 2), demogen::DemoNudeResId(0, 32, 1));
    EXPECT_EQ(m_nude.GetNudePartResId(0, 32, 1), demogen::DemoNudeResId(0, 32, 0));
    EXPECT_EQ(m_nude.GetNudePartResIdShow(0, 32, 1), demogen::DemoNudeResId(0, 32, 2));
    EXPECT_EQ(m_nude.GetNudePartResIdShow(0, 32, 2), demogen::DemoNudeResId(0, 32, 3));
    EXPECT_EQ(m_nude.GetNudePartResId(1, 0, 1), demogen::DemoNudeResId(1, 0, 0));
    EXPECT_EQ(m_nude.GetNudePartResId(5, 3, 2), demogen::DemoNudeResId(5, 3, 1));
    EXPECT_EQ(m_nude.GetNudePartResId(2, 10, 1), 0);  // a part the script does not list
}

// The accepted ranges are occupation 0 to 5, part 0 to 32 and sex 1 to 2. Each case breaks just
// one of them, by one step past either end where possible, and both getters have to answer 0.
TEST_F(CreatureNudeTable, OutOfRangeArgumentsAnswerZero) {
    ASSERT_EQ(Load(demogen::DemoNude()), 1);
    struct Case {
        int occupation, part, sex;
    } cases[] = {{6, 0, 1}, {-1, 0, 1}, {0, 33, 1}, {0, -1, 1}, {0, 0, 0}, {0, 0, 3}, {0, 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(m_nude.GetNudePartResId(c.occupation, c.part, c.sex), 0) << c.occupation << c.part << c.sex;
        EXPECT_EQ(m_nude.GetNudePartResIdShow(c.occupation, c.part, c.sex), 0);
    }
}

TEST_F(CreatureNudeTable, BareHandSounds) {
    ASSERT_EQ(Load(demogen::DemoNude()), 1);
    // -5 is no sound id of the script, so it shows whether a call wrote to its outputs.
    int attack = -5, hit = -5;
    m_nude.GetFreeWeaponSound(3, &attack, &hit);
    EXPECT_EQ(attack, 503);
    EXPECT_EQ(hit, 603);
    attack = hit = -5;
    // Occupations outside 0 to 5 leave both outputs as they were. A caller has to set them
    // beforehand, or it reads an uninitialised value.
    m_nude.GetFreeWeaponSound(6, &attack, &hit);
    m_nude.GetFreeWeaponSound(-1, &attack, &hit);
    EXPECT_EQ(attack, -5);
    EXPECT_EQ(hit, -5);
    // Occupation 0 is valid here, so the call reaches the point of writing and must skip null
    // outputs.
    m_nude.GetFreeWeaponSound(0, nullptr, nullptr);
}

// Wrong types, wrong integer counts and ids out of range are not skipped record by record: a
// single one makes Create answer 0. Each case builds a document with one such fault.
TEST_F(CreatureNudeTable, BadDataStopsTheWholeTable) {
    struct Case {
        const char* name;
        void (*spoil)(scriptwriter::ResWriter& doc);
    } cases[] = {
        {"a part id of text",
         [](scriptwriter::ResWriter& d) { d.Root().AddChild("occupation").Int("occupation", 1).AddChild("part").Text("partid", "x"); }},
        {"a woman show id that is not one integer",
         [](scriptwriter::ResWriter& d) {
             // Two integers where the key takes exactly one. Here a list that is too long is an
             // error, whereas the map table cuts it and carries on.
             d.Root().AddChild("occupation").Int("occupation", 1).AddChild("part").Int("partid", 2).Ints("womanpartresidshow", {1, 2});
         }},
        {"an occupation above 5", [](scriptwriter::ResWriter& d) { d.Root().AddChild("occupation").Int("occupation", 6); }},
        {"an occupation of text", [](scriptwriter::ResWriter& d) { d.Root().AddChild("occupation").Text("occupation", "a"); }},
        {"a part above 32",
         [](scriptwriter::ResWriter& d) { d.Root().AddChild("occupation").Int("occupation", 0).AddChild("part").Int("partid", 33); }},
        {"a sound id of text",
         [](scriptwriter::ResWriter& d) { d.Root().AddChild("occupation").Int("occupation", 0).Text("freeweaponbehitsoundid", "x"); }},
    };
    for (const Case& c : cases) {
        scriptwriter::ResWriter doc;
        c.spoil(doc);
        Save(demogen::kCreatureNudePath, doc);
        // A new table for each case, so nothing left from a failed load can influence the next
        // one.
        CConfigCreatureNude nude;
        EXPECT_EQ(nude.Create(), 0) << c.name;
    }
}

// ---- monsters ------------------------------------------------------------------------------

class MonsterTable : public WorldTables {
protected:
    void Load(const std::vector<demogen::MonsterDef>& list) {
        Save(demogen::kMonsterPath, demogen::MonsterScript(list));
        ASSERT_EQ(m_monsters.Create(), 1);
    }
    CConfigMonster m_monsters;
};

TEST_F(MonsterTable, RecordsByIdWithTheirColumns) {
    Load(demogen::DemoMonsters());
    const MonsterInfo* m = m_monsters.GetMonsterInfo(1003);
    EXPECT_STREQ(m->name, "狼王");
    EXPECT_EQ(m->Id(), 1003);
    EXPECT_EQ(m->Column(5), 3);
    // The generator fills this column from the id and the column number, here 100348, so a value
    // taken from a neighbouring row or column would be noticed.
    EXPECT_EQ(m->Column(48), 1003 * 100 + 48);
    EXPECT_EQ(m_monsters.Count(), 4);
}

// Unknown ids share one zeroed record and never give null, so callers can't detect a missing
// monster by a null test. Ids 77 and 0 answering the same address also shows that the header row
// was skipped.
TEST_F(MonsterTable, AnUnknownIdAnswersTheZeroedDefault) {
    Load(demogen::DemoMonsters());
    const MonsterInfo* a = m_monsters.GetMonsterInfo(77);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, m_monsters.GetMonsterInfo(0));  // the header row is not a record
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(a);
    for (size_t i = 0; i < sizeof(MonsterInfo); ++i) ASSERT_EQ(bytes[i], 0);
}

// The row for 1001 is overwritten in place of being added, so the count stays at 4. The last
// argument of MakeMonster ends up in column 5.
TEST_F(MonsterTable, ALaterRowWithTheSameIdReplacesTheEarlier) {
    std::vector<demogen::MonsterDef> list = demogen::DemoMonsters();
    list.push_back(demogen::MakeMonster(1001, "野猪王", 9));
    Load(list);
    EXPECT_STREQ(m_monsters.GetMonsterInfo(1001)->name, "野猪王");
    EXPECT_EQ(m_monsters.GetMonsterInfo(1001)->Column(5), 9);
    EXPECT_EQ(m_monsters.Count(), 4);
}

TEST_F(MonsterTable, NamesAreCutOnACharacterBoundary) {
    demogen::MonsterDef m = demogen::MakeMonster(5, "", 1);
    for (int i = 0; i < 20; ++i) m.name += "狼";  // 40 bytes into a field of 32
    Load({m});
    // A field of 32 leaves 31 bytes beside the terminator. Half a character would not fit cleanly,
    // so 30 bytes remain, which is 15 characters.
    EXPECT_EQ(std::string(m_monsters.GetMonsterInfo(5)->name), m.name.substr(0, 30));
}

// ---- skill areas ---------------------------------------------------------------------------

class Locator : public IPetLocator {
public:
    Locator(int map, short x, short y) : m_map(map) {
        m_pos[0] = x;
        m_pos[1] = y;
    }
    int GetMapId() override { return m_map; }
    // Points into the object itself, so the position is valid only as long as the Locator lives.
    const short* GetPosition() override { return m_pos; }

private:
    int m_map;
    short m_pos[2];
};

class SkillAreaTable : public WorldTables {
protected:
    void Load(const std::vector<demogen::SkillAreaDef>& list) {
        Save(demogen::kSkillAreaPath, demogen::SkillAreaScript(list));
        ASSERT_EQ(m_areas.Create(), 1);
    }
    // The locator lives just for this call, which is enough because only the bool leaves the
    // function.
    bool Forbidden(int map, short x, short y, int kind) {
        Locator l(map, x, y);
        return m_areas.IsPetForbidden(&l, kind);
    }
    CConfigSkillAreaManage m_areas;
};

// Rectangles include their left and top edges and exclude the right and bottom ones: on map 2,
// 10,10 and 19,19 are inside while 20,15 and 15,20 are not. Kinds 1, 2 and -1 answer false even at
// 10,10, where kind 0 is forbidden.
TEST_F(SkillAreaTable, PointsInsideTheRectanglesOfAMap) {
    Load(demogen::DemoSkillAreas());
    struct Case {
        int map;
        short x, y;
        int kind;
        bool forbidden;
    } cases[] = {
        {2, 10, 10, 0, true},  {2, 19, 19, 0, true},  {2, 20, 15, 0, false}, {2, 15, 20, 0, false},
        {2, 9, 15, 0, false},  {2, 45, 45, 0, true},  {2, 45, 50, 0, false}, {3, 0, 0, 0, true},
        {3, 31, 31, 0, true},  {3, 32, 31, 0, false}, {4, 10, 10, 0, false}, {2, 10, 10, 1, false},
        {2, 10, 10, 2, false}, {2, 10, 10, -1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Forbidden(c.map, c.x, c.y, c.kind), c.forbidden) << c.map << " " << c.x << "," << c.y << " " << c.kind;
    EXPECT_FALSE(m_areas.IsPetForbidden(nullptr, 0));
}

TEST_F(SkillAreaTable, SkillsFillTheArrayAndNoRectangleList) {
    Load(demogen::DemoSkillAreas());
    const SkillAreaRecord* area = m_areas.Find(2);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->skills[0], 1101);
    EXPECT_EQ(area->skills[2], 1103);
    // Entries after the listed skills are 0, which marks the end of the list for a reader.
    EXPECT_EQ(area->skills[3], 0);
    EXPECT_EQ(area->rects[0].size(), 2u);
    EXPECT_TRUE(area->rects[1].empty());
}

// Each list is longer than its field. Only the first MapID counts, so 99 finds nothing; the first
// rectangle takes 0, 0, 5, 5 and ignores the two 77s; and of the 100 skills, entry 63 holds 2000 +
// 63.
TEST_F(SkillAreaTable, ReadsAreBoundedByTheirFields) {
    std::vector<int> skills;
    for (int i = 0; i < 100; ++i) skills.push_back(2000 + i);
    scriptwriter::ResWriter doc;
    scriptwriter::ResNode& n = doc.Root().AddChild("area");
    n.Ints("MapID", {6, 99, 98});
    n.AddChild("area", "ForbidPetAttack").Ints("rect", {0, 0, 5, 5, 77, 77});
    // The node name differs only in case and is still accepted. Its rectangle is added to the
    // first one, giving two for the same map.
    n.AddChild("area", "forbidpetattack").Ints("rect", {100, 100, 110, 110});
    n.AddChild("area", "ForbidPetSkill").Ints("skills", skills);
    n.AddChild("area", "Other").Ints("rect", {0, 0, 500, 500});
    Save(demogen::kSkillAreaPath, doc);
    ASSERT_EQ(m_areas.Create(), 1);
    const SkillAreaRecord* area = m_areas.Find(6);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(m_areas.Find(99), nullptr);
    ASSERT_EQ(area->rects[0].size(), 2u);
    EXPECT_EQ(area->rects[0][0].right, 5);
    EXPECT_EQ(area->skills[63], 2063);
    EXPECT_TRUE(Forbidden(6, 4, 4, 0));
    EXPECT_TRUE(Forbidden(6, 105, 105, 0));
    EXPECT_FALSE(Forbidden(6, 200, 200, 0));  // the "Other" node is not read
}

// A second node for map 2 replaces the whole record and does not merge with it, so the old
// rectangle around 10,10 is gone.
TEST_F(SkillAreaTable, ALaterNodeReplacesTheMapAndReloadReadsAgain) {
    std::vector<demogen::SkillAreaDef> list = demogen::DemoSkillAreas();
    list.push_back(demogen::SkillAreaDef{2, {{100, 100, 120, 120}}, {}});
    Load(list);
    EXPECT_FALSE(Forbidden(2, 10, 10, 0));
    EXPECT_TRUE(Forbidden(2, 110, 110, 0));

    Save(demogen::kSkillAreaPath, demogen::SkillAreaScript({demogen::SkillAreaDef{8, {{0, 0, 2, 2}}, {}}}));
    // This table reads its script again and drops the former contents: map 8 appears and map 2 no
    // longer forbids anything at 110,110.
    EXPECT_EQ(m_scope.Reload(demogen::kSkillAreaPath), 1);
    EXPECT_TRUE(Forbidden(8, 1, 1, 0));
    EXPECT_FALSE(Forbidden(2, 110, 110, 0));
}

// ---- server list ---------------------------------------------------------------------------

class ServerListTable : public WorldTables {
protected:
    void Load(const std::vector<demogen::ServerIspDef>& list) {
        Save(demogen::kServerListPath, demogen::ServerListScript(list));
        ASSERT_EQ(m_servers.Create(), 1);
    }
    CConfigServerList m_servers;
};

// Servers are stored under the name left after the cut. The text passed to the lookup is not cut,
// so asking for the full description with its parenthesis finds nothing.
TEST_F(ServerListTable, DescriptionsAreCutAtTheirParenthesis) {
    Load(demogen::DemoServers());
    const ServerDescription* d = m_servers.GetServerDescription("青龙");
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->isp, "电信");
    EXPECT_STREQ(d->group, "华东一区");
    EXPECT_STREQ(d->server, "青龙");
    EXPECT_EQ(m_servers.GetServerDescription("青龙(新)"), nullptr);
    ASSERT_NE(m_servers.GetServerDescription("朱雀"), nullptr);
    EXPECT_STREQ(m_servers.GetServerDescription("朱雀")->group, "华南一区");
    ASSERT_NE(m_servers.GetServerDescription("玄武"), nullptr);
    EXPECT_STREQ(m_servers.GetServerDescription("玄武")->isp, "网通");
    EXPECT_EQ(m_servers.GetServerDescription(nullptr), nullptr);
    EXPECT_EQ(m_servers.Count(), 4);
}

// The order of the two cuts matters. "ABCDEFGH(x)" is first cut to nine bytes, "ABCDEFGH(", and
// then at the parenthesis to "ABCDEFGH". Everything after the first parenthesis goes, so
// "XY(AB)CD" becomes "XY".
TEST_F(ServerListTable, DescriptionsAreCutToTheirFieldsBeforeTheParenthesis) {
    Load({demogen::ServerIspDef{"中国电信宽带网络",  // 16 bytes into a field of 12
                                {{"ABCDEFGHIJKLMNOPQRSTUVW", {"ABCDEFGHIJKL", "ABCDEFGH(x)", "一二三四五", "XY(AB)CD"}}}}});
    const ServerDescription* d = m_servers.GetServerDescription("ABCDEFGHI");
    ASSERT_NE(d, nullptr);
    // Of the 12 bytes 11 are usable, and five two-byte characters take 10 of them.
    EXPECT_STREQ(d->isp, "中国电信宽");
    EXPECT_STREQ(d->group, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_NE(m_servers.GetServerDescription("ABCDEFGH"), nullptr);
    // Five characters are 10 bytes, one more than the nine allowed, so the fifth is dropped whole.
    EXPECT_NE(m_servers.GetServerDescription("一二三四"), nullptr);
    EXPECT_NE(m_servers.GetServerDescription("XY"), nullptr);
}

// The name of the outer node is compared with its case, unlike the node names in the skill area
// script. Nodes with other names are passed over without failing the load.
TEST_F(ServerListTable, OnlyNodesNamedISPSAreRead) {
    scriptwriter::ResWriter doc;
    doc.Root().AddChild("isps").AddChild("ISP").Text("desc", "a").AddChild("G").Text("desc", "b").AddChild("S").Text("desc", "lower");
    doc.Root().AddChild("OTHER").AddChild("ISP").Text("desc", "a").AddChild("G").Text("desc", "b").AddChild("S").Text("desc", "other");
    doc.Root().AddChild("ISPS").AddChild("ISP").Text("desc", "a").AddChild("G").Text("desc", "b").AddChild("S").Text("desc", "upper");
    Save(demogen::kServerListPath, doc);
    ASSERT_EQ(m_servers.Create(), 1);
    EXPECT_EQ(m_servers.GetServerDescription("lower"), nullptr);
    EXPECT_EQ(m_servers.GetServerDescription("other"), nullptr);
    EXPECT_NE(m_servers.GetServerDescription("upper"), nullptr);
}

// The two descriptions differ, but both are stored as the same name once the parenthesis is cut.
// They therefore collide, and the entry from the second provider remains.
TEST_F(ServerListTable, ALaterServerOfTheSameNameReplacesTheEarlier) {
    Load({demogen::ServerIspDef{"甲", {{"一区", {"青龙"}}}}, demogen::ServerIspDef{"乙", {{"二区", {"青龙(新)"}}}}});
    ASSERT_NE(m_servers.GetServerDescription("青龙"), nullptr);
    EXPECT_STREQ(m_servers.GetServerDescription("青龙")->isp, "乙");
    EXPECT_EQ(m_servers.Count(), 1);
}

// Nothing is saved first, so there is no script to read. Create still answers 1 with an empty
// table, which means its result can't tell whether servers were loaded.
TEST_F(ServerListTable, CreateSucceedsWithoutTheFile) {
    EXPECT_EQ(m_servers.Create(), 1);
    EXPECT_EQ(m_servers.Count(), 0);
}

// ---- skills of freshly spawned monsters ----------------------------------------------------

class FreshMonsSkillTable : public WorldTables {
protected:
    void Load(const std::vector<demogen::FreshMonsSkillDef>& rows) {
        Save(demogen::kFreshMonsSkillPath, demogen::FreshMonsSkillScript(rows));
        ASSERT_EQ(m_skills.Create(), 1);
    }
    CConfigPluginFreshMonsSkill m_skills;
};

// The key is the monster id times 100, plus 1 when the flag is positive. Flags 0 and -4 both give
// 1200 and flag 3 gives 1201. Rows under one key keep their script order, and the bare id 12 is
// not a key.
TEST_F(FreshMonsSkillTable, TheKeyJoinsTheMonsterAndItsFlag) {
    Load({{12, 0, 500, "x"}, {12, 3, 501, "y"}, {12, -4, 502, "z"}});
    EXPECT_EQ(m_skills.GetFreshMonsSkillCount(1200), 2);
    EXPECT_EQ(m_skills.GetFreshMonsSkillCount(1201), 1);
    ASSERT_NE(m_skills.GetFreshMonsSkill(1200, 1), nullptr);
    EXPECT_EQ(m_skills.GetFreshMonsSkill(1200, 0)->skillId, 500);  // the first row is data
    EXPECT_EQ(m_skills.GetFreshMonsSkill(1200, 1)->skillId, 502);
    EXPECT_STREQ(m_skills.GetFreshMonsSkill(1201, 0)->name, "y");
    EXPECT_EQ(m_skills.GetFreshMonsSkill(1200, 2), nullptr);
    EXPECT_EQ(m_skills.GetFreshMonsSkill(1200, -1), nullptr);
    EXPECT_EQ(m_skills.GetFreshMonsSkill(1202, 0), nullptr);
    EXPECT_EQ(m_skills.GetFreshMonsSkillCount(12), 0);
    EXPECT_STREQ(m_skills.GetFreshMonsSkillName(501), "y");
    EXPECT_EQ(m_skills.GetFreshMonsSkillName(503), nullptr);
}

// The name is held twice: in the entry, cut to 30 of its 40 bytes, and in the lookup by skill id,
// which keeps it whole. The two can therefore differ for the same skill.
TEST_F(FreshMonsSkillTable, NamesAreCutInTheEntryOnly) {
    std::string longName;
    for (int i = 0; i < 20; ++i) longName += "吼";
    Load({{7, 1, 900, longName}});
    EXPECT_EQ(std::string(m_skills.GetFreshMonsSkill(701, 0)->name), longName.substr(0, 30));
    EXPECT_EQ(std::string(m_skills.GetFreshMonsSkillName(900)), longName);
}

// Key 100200 is monster 1002 with flag 0. After the reload its list is empty, yet the name of
// skill 500 still answers, so finding a name doesn't prove that the skill is in the current
// script.
TEST_F(FreshMonsSkillTable, ReloadRebuildsTheListsButKeepsOldNames) {
    Load(demogen::DemoFreshMonsSkills());
    EXPECT_EQ(m_skills.GetFreshMonsSkillCount(100200), 2);
    Save(demogen::kFreshMonsSkillPath, demogen::FreshMonsSkillScript({{9, 0, 510, "新劫掠"}}));
    EXPECT_EQ(m_scope.Reload(demogen::kFreshMonsSkillPath), 1);
    EXPECT_EQ(m_skills.GetFreshMonsSkillCount(100200), 0);
    EXPECT_EQ(m_skills.GetFreshMonsSkillCount(900), 1);
    EXPECT_STREQ(m_skills.GetFreshMonsSkillName(510), "新劫掠");
    EXPECT_STREQ(m_skills.GetFreshMonsSkillName(500), "冲撞");  // names are not emptied
}

TEST(FreshMonsSkillKey, WrapsLikeA32BitValueInsteadOfOverflowing) {
    EXPECT_EQ(CConfigPluginFreshMonsSkill::MonsterKey(12, 0), 1200);
    EXPECT_EQ(CConfigPluginFreshMonsSkill::MonsterKey(12, 5), 1201);
    EXPECT_EQ(CConfigPluginFreshMonsSkill::MonsterKey(-3, 1), -299);
    // 30000000 * 100 is 3000000000, above the largest int of 2147483647, and wraps to -1294967296.
    // Signed overflow would be undefined behaviour, so the key has to be computed without it.
    EXPECT_EQ(CConfigPluginFreshMonsSkill::MonsterKey(30000000, 0), static_cast<int>(3000000000u));
}

// ---- through the manager -------------------------------------------------------------------

TEST_F(WorldTables, TheManagerAnswersTheWorldSlots) {
    std::string error;
    // All scripts have to be on disk before the manager's Create runs.
    ASSERT_TRUE(demogen::WriteConfigScripts("", &error)) << error;
    std::unique_ptr<CConfigManager> manager(new CConfigManager);
    ASSERT_EQ(manager->Create(), 1);
    // The calls go through the interface, so a getter that forwards to the wrong table would show
    // up here even when the table tests above pass.
    IConfigManager* config = manager.get();
    ASSERT_NE(config->GetMapInfo(2), nullptr);
    EXPECT_STREQ(config->GetMapInfo(2)->mapname, "青龙城");
    MapInfo list[2];
    int count = 2;
    // Room for two maps only: two are copied and the answer is 0, as in the capacity case of 2
    // above.
    EXPECT_EQ(config->GetMapInfoList(list, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(config->GetNudePartResIdShow(4, 2, 2), demogen::DemoNudeResId(4, 2, 3));
    int attack = 0, hit = 0;
    config->GetFreeWeaponSound(1, &attack, &hit);
    EXPECT_EQ(attack, 501);
    EXPECT_EQ(config->GetMonsterInfo(2001)->Column(5), 4);
    Locator inside(2, 12, 12);
    EXPECT_TRUE(config->IsPetForbidden(&inside, 0));
    EXPECT_FALSE(config->IsPetForbidden(&inside, 1));
    ASSERT_NE(config->GetServerDescription("朱雀"), nullptr);
    EXPECT_STREQ(config->GetServerDescription("朱雀")->isp, "电信");
    // 100101 is monster 1001 with its flag set.
    EXPECT_EQ(config->GetFreshMonsSkillCount(100101), 1);
    ASSERT_NE(config->GetFreshMonsSkill(100101, 0), nullptr);
    EXPECT_EQ(config->GetFreshMonsSkill(100101, 0)->skillId, 501);
    EXPECT_STREQ(config->GetFreshMonsSkillName(520), "狼嚎");
}

}  // namespace
