// The factory's Reload under live objects of every kind: a monster view and a player view with
// their modules, the player riding a mount, a static object, an animated object, a magic
// sprite, the character and monster previews and a floating number, made before the packs
// are written anew. Every one of them goes on drawing and animating across the reload (the
// run is under AddressSanitizer: a picture freed under its holder is a fault here); a picture
// nobody holds any longer is read from the new packs; the start-up's prefix sprite stays.
#include "CreatureViewHarness.h"

#include "CActorView.h"
#include "CAniObj.h"
#include "CAniGroup.h"
#include "CAniLoader.h"
#include "CConfigManager.h"
#include "CFlowPicMagic.h"
#include "CFlowText.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "CMonsterView.h"
#include "CPicCache.h"
#include "CStaticObj.h"
#include "CVehicleView.h"
#include "CViewResources.h"
#include "GameObjects.h"
#include "GlyphSprites.h"
#include "ViewCoreState.h"
#include "ViewData.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace creaturetest;

namespace {

const int kMonsterBody = 700;  // the monster's and the mount's body
const int kRiderBody = 702;    // the player's body
const int kMonster = 5001;     // creature record and monster id of the monster (and the mount)
const int kStatic = 8101;
const int kAni = 7101;
const int kMagic = 5101;

// The monster table as the monster preview reads it.
class OneMonster : public CConfigManager {
public:
    OneMonster() {
        memset(&m_info, 0, sizeof m_info);
        m_info.columns[0] = kMonster;
        m_info.columns[4] = 1;  // creature type
    }
    const MonsterInfo* GetMonsterInfo(int) override { return &m_info; }

private:
    MonsterInfo m_info;
};

void DecodeGroup(CAniGroup* group) {
    if (!group) return;
    for (int a = 0; a < group->GetActionCount(); ++a)
        if (group->GetActionState(a) == 0) CAniGroupLoader::LoadAction(group, a);
}

void DecodeView(CCreatureView* view) {
    for (int i = 0; i < VIEW_MODULES; ++i) DecodeGroup(view->GetModule(i));
}

void DecodePreview(CPreView* preview) {
    for (int i = 0; i < VIEW_MODULES; ++i) {
        preview->GetModule(i);
        DecodeGroup(preview->LoadedModule(i));
    }
}

class ReloadLiveTest : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        Dress(m_layout, 8);
        demogen::CreatureDef monster{};
        monster.id = kMonster;
        monster.creatureType = 1;
        monster.attackStates[0] = 11, monster.attackStates[1] = 12, monster.attackStates[2] = -1;
        for (int& t : monster.tail) t = 0;
        monster.tail[0] = monster.tail[1] = -1;
        monster.parts = {{0, kMonsterBody, ""}};
        m_layout.data.creatures = {monster};
        std::vector<int> layers(8, 9);
        m_layout.data.vehicleViews = {demogen::KeyedDef{
            "vehicle", 1, {{"PicID", {kMonster}}, {"DrawInDir", layers}, {"VehicleStateStand", {0}}, {"ShakeMaxLen", {2}},
                           {"ShakeSpeed", {100}}}}};
        m_layout.data.statics.push_back({kStatic, 0, 0, 0, 0, 0, 0, std::string()});
        m_layout.data.anis.push_back({kAni, 80, 0, 0, 0, 0, 0, 0, 0, std::string()});
        m_layout.data.magics.push_back(objtest::MagicDef(kMagic, 0, 0, 40));
        ASSERT_TRUE(OpenParts());
        g_Global.m_pItemFactory = &m_factory;
        g_Global.m_pConfigManager = &m_monsters;
        ASSERT_TRUE(VehicleViewTable::Create());
        ASSERT_TRUE(LoadVehicleView());
        BuildGlyphSprites(g_GlyphSprites, true);
        DecodeGlyphs();
    }
    void TearDown() override {
        for (CItemObj*& item : m_items)
            if (item) item->Release();
        m_items.clear();
        m_factory.ClearActPreview(0);
        m_factory.ResetMstPreview(0);
        ReleaseGlyphSprites(g_GlyphSprites, false);
        memset(&g_GlyphSprites, 0, sizeof g_GlyphSprites);
        VehicleViewTable::Delete();
        g_Global.m_pItemFactory = nullptr;
        g_Global.m_pConfigManager = nullptr;
        CreatureViewTest::TearDown();
    }

    // The pictures of a layout, every frame `width` pixels wide: the bodies, the scene
    // objects, the magic sprite and the floating numbers' glyphs and prefixes.
    static void Dress(objtest::Layout& layout, int width) {
        for (int id : {kMonsterBody, kRiderBody}) {
            PartSpec spec;
            spec.id = id;
            spec.width = width;
            spec.actions.clear();
            for (int a = 0; a < 23; ++a) spec.actions.push_back(a);
            layout.bodyParts[id] = PartGroup(spec);
            for (auto it = layout.data.bodyParts.begin(); it != layout.data.bodyParts.end(); ++it)
                if (it->id == id) {
                    layout.data.bodyParts.erase(it);
                    break;
                }
            layout.data.bodyParts.push_back(PartRecord(spec));
        }
        layout.statics[kStatic].picture = objtest::Solid(width, 4, 2);
        objtest::Animation two;
        two.frames = {objtest::Solid(width, 4), objtest::Solid(width, 4)};
        layout.anis[kAni] = two;
        layout.magics[kMagic] = two;
        objtest::Animation three;
        three.frames = {objtest::Solid(width, 6), objtest::Solid(width, 6), objtest::Solid(width, 6)};
        for (int g = 0; g < GLYPH_COUNT; ++g)
            for (int s = 0; s < GLYPH_STYLE_COUNT; ++s) {
                layout.magics[GlyphMagicId(g, s)] = three;
                layout.magics[GlyphMagicId(g, s) + 1] = three;
            }
        for (int id : {10132, 10133, 10134, 10135, 10136, GLYPH_PREFIX5_MAGIC, GLYPH_PREFIX6_MAGIC, GLYPH_PREFIX7_MAGIC,
                       947, 948})
            layout.magics[id] = three;
    }
    // Decodes the glyphs' animations now, as the loader would.
    void DecodeGlyphs() {
        for (const auto& entry : m_layout.magics) {
            CAni* ani = g_ViewResources.GetMagicPic(entry.first);
            Decode(ani);
            if (ani) g_ViewResources.ReleasePic(entry.first + PIC_KEY_MAGIC);
        }
    }
    template <class T>
    T* Make(int classId, std::vector<int32_t> record) {
        CItemObj* item = m_factory.CreateItem(classId, record.data(), int(record.size() * sizeof(int32_t)));
        EXPECT_NE(nullptr, item) << classId;
        m_items.push_back(item);
        return static_cast<T*>(item);
    }
    // Draws every live object once onto the recording canvas: what each drew (bitmap widths).
    std::map<std::string, std::vector<int>> DrawAll() {
        std::map<std::string, std::vector<int>> out;
        auto take = [&](const char* what) {
            for (const auto& d : m_rec->draws) out[what].push_back(d.bitmap ? d.bitmap->GetWidth() : -1);
            m_rec->Forget();
        };
        POINT at = {300, 300};
        m_rec->Forget();
        m_monster->Draw(m_rec.get(), &at, 0);
        take("monster");
        m_actor->Draw(m_rec.get(), &at, 0);
        take("rider");
        m_static->Draw(m_rec.get(), &at, 0);
        take("static");
        m_ani->Draw(m_rec.get(), &at, 0);
        take("ani");
        m_magic->Draw(m_rec.get(), &at, 0);
        take("magic");
        m_factory.DrawActPreview(0, m_rec.get(), &at, 0);
        take("act preview");
        m_factory.DrawMstPreview(m_rec.get(), &at, 0, 0);
        take("monster preview");
        m_text->Draw(m_rec.get(), &at, 0, 0);
        take("floating number");
        return out;
    }

    CItemClassFactory m_factory;
    OneMonster m_monsters;
    std::vector<CItemObj*> m_items;
    CMonsterView* m_monster = nullptr;
    CActorView* m_actor = nullptr;
    CStaticObj* m_static = nullptr;
    CAniObj* m_ani = nullptr;
    CViewObj* m_magic = nullptr;
    CFlowText* m_text = nullptr;
};

TEST_F(ReloadLiveTest, EveryKindOfObjectDrawsAcrossTheReload) {
    POINT tile = {10, 10};
    m_monster = Make<CMonsterView>(ITEM_CLASS_MONSTER_VIEW, {kMonster, 0});
    ASSERT_NE(nullptr, m_monster);
    m_monster->SetTilePos(&tile, m_map);
    DecodeView(m_monster);
    m_actor = Make<CActorView>(ITEM_CLASS_ACTOR_VIEW, {1});
    ASSERT_NE(nullptr, m_actor);
    m_actor->SetTilePos(&tile, m_map);
    m_actor->SetClientThing(m_localThing);
    m_actor->cmdSetModule(0, kRiderBody);
    DecodeView(m_actor);
    m_actor->cmdMountVehicle(1, 0);
    CVehicleViewControl* mount = m_actor->GetVehicle();
    ASSERT_NE(nullptr, mount);
    ASSERT_NE(nullptr, mount->GetPart(0));
    DecodeView(mount->GetPart(0));
    m_static = Make<CStaticObj>(ITEM_CLASS_STATIC_OBJ, {kStatic});
    ASSERT_NE(nullptr, m_static);
    ASSERT_TRUE(m_static->LoadPicture(1));
    m_ani = Make<CAniObj>(ITEM_CLASS_ANI_OBJ, {kAni});
    m_magic = Make<CViewObj>(ITEM_CLASS_MAGIC, {kMagic});
    ASSERT_TRUE(m_ani && m_magic);
    ASSERT_TRUE(m_ani->LoadPicture(1));
    Decode(m_ani->GetHeldPicture());
    ASSERT_TRUE(m_factory.SetActPreviewPart(0, 0, kRiderBody, 0, 0));
    m_factory.CreateActPreview(0, 1);
    DecodePreview(m_factory.ActPreview(0));
    m_factory.CreateMstPreview(kMonster, 0);
    DecodePreview(m_factory.MstPreview(0));
    FlowTextParams p;
    memset(&p, 0, sizeof p);
    p.x = 640, p.y = 320, p.interval = 30, p.unused2 = -2, p.value = 57, p.type = 0, p.style = 1;
    m_text = new CFlowText(m_monster);
    ASSERT_TRUE(m_text->Create(&p, int(sizeof p)));
    m_monster->AddFlowText(m_text);
    CItemObj* prefix7 = g_GlyphSprites.prefix[7];
    ASSERT_NE(nullptr, prefix7);

    Tick(100);
    const std::map<std::string, std::vector<int>> before = DrawAll();
    for (const char* what : {"monster", "rider", "static", "ani", "magic", "act preview", "monster preview",
                             "floating number"}) {
        ASSERT_EQ(1u, before.count(what)) << what << " draws nothing before the reload";
        for (int w : before.at(what)) EXPECT_EQ(8, w) << what;
    }
    ASSERT_GE(before.at("rider").size(), 2u) << "the rider and its mount";

    // The packs written anew with wider pictures, then the reload.
    // The mounts' and the monster occupants' scripts are read at start-up only: the reload
    // does without them and the mounts' table keeps its rows.
    objtest::Layout wide = m_layout;
    Dress(wide, 20);
    const std::string root = MoveRoot("wide");
    ASSERT_TRUE(Write(wide, root));
    ASSERT_TRUE(DeleteFileA((root + "\\Data\\Scp\\VehicleView.res").c_str()));
    ASSERT_TRUE(DeleteFileA((root + "\\" + demogen::kMonsterOccupantCsePath).c_str()));
    EXPECT_EQ(1, m_factory.Reload());
    EXPECT_TRUE(g_ViewResources.PicCache().CheckInvariants());
    EXPECT_EQ(prefix7, g_GlyphSprites.prefix[7]) << "the start-up's prefix sprite stays";
    ASSERT_NE(nullptr, VehicleViewTable::Current());
    EXPECT_EQ(1, VehicleViewTable::Current()->GetCount());

    // What was held keeps drawing its pictures, before and after the timers move everything on.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const std::map<std::string, std::vector<int>> now = DrawAll();
        for (const auto& entry : before) {
            if (entry.first == "floating number") continue;  // its glyph sprites are the new ones
            ASSERT_EQ(1u, now.count(entry.first)) << entry.first << " draws nothing after the reload";
            for (int w : now.at(entry.first)) EXPECT_EQ(8, w) << entry.first;
        }
        Tick(100);
    }
    // The floating number draws the glyph sprites built again from the new packs.
    DecodeGlyphs();
    const std::map<std::string, std::vector<int>> text = DrawAll();
    ASSERT_EQ(1u, text.count("floating number"));
    for (int w : text.at("floating number")) EXPECT_EQ(20, w);

    // Once its holders give it back, a picture is read from the new packs.
    m_text = nullptr;  // goes with its view
    m_monster = nullptr;
    m_actor = nullptr;
    m_static = nullptr;
    m_ani = nullptr;
    m_magic = nullptr;
    for (CItemObj*& item : m_items) {
        item->Release();
        item = nullptr;
    }
    m_items.clear();
    m_factory.ClearActPreview(0);
    m_factory.ResetMstPreview(0);
    EXPECT_TRUE(g_ViewResources.PicCache().CheckInvariants());
    CMonsterView* fresh = Make<CMonsterView>(ITEM_CLASS_MONSTER_VIEW, {kMonster, 0});
    ASSERT_NE(nullptr, fresh);
    fresh->SetTilePos(&tile, m_map);
    DecodeView(fresh);
    POINT at = {300, 300};
    m_rec->Forget();
    fresh->Draw(m_rec.get(), &at, 0);
    ASSERT_FALSE(m_rec->draws.empty());
    for (const auto& d : m_rec->draws) EXPECT_EQ(20, d.bitmap->GetWidth());
}

}  // namespace
