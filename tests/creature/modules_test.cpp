// Body-part modules on the recording canvas: which modules a frame draws, with which
// sequence, alpha and palette; hit tests, bounds, the placeholder of the micro client, the
// dirty-rectangle pass and the afterimage pass.
#include "CreatureViewHarness.h"

#include "CAniGroup.h"
#include "CGlobal.h"
#include "CParticleConfig.h"
#include "CViewResources.h"
#include "GameObjects.h"

#include <algorithm>
#include <vector>

namespace creaturetest {
namespace {

// Frame widths name the pictures in the draws.
PartSpec Part(int id, std::vector<int> actions, int width, int frames = 2) {
    PartSpec p;
    p.id = id;
    p.actions = actions;
    p.width = width;
    p.frames = frames;
    return p;
}

class Modules : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        std::vector<int> all;
        for (int a = 0; a < 23; ++a) all.push_back(a);
        AddPart(Part(100, {0, 1, 2, 9}, 10));
        AddPart(Part(102, {0, 1, 2}, 12));
        AddPart(Part(104, {0}, 14));
        AddPart(Part(105, {0, 1}, 15));
        AddPart(Part(106, all, 16, 3));
        AddPart(Part(500, {0, 1}, 20));
        PartSpec coloured = Part(300, {0}, 9);
        coloured.palette = {0x001F, 0xF800, 0x07E0, 0x001F};
        coloured.variants = {{0, 30, 10}, {0, 120, 40}};
        AddPart(coloured);
        PartSpec shortRecord = Part(301, {0, 15}, 11);
        shortRecord.presenceBytes = 11;  // action 15 lies beyond the record's presence bytes
        AddPart(shortRecord);
        AddPart(Part(302, {0, 15}, 11));
        PartSpec holes = Part(400, {0}, 10);
        holes.transparentEvery = 2;
        AddPart(holes);
        SetRow(2, {3});
        std::vector<uint8_t> longRow(16, 0xFF);
        longRow.push_back(0);  // entry 17: cut off
        SetRow(3, longRow);
        ASSERT_TRUE(OpenParts());
    }
    // A type-1 view with the body parts set on modules 0, 2, 4, 5, 6, decoded.
    TestView* Dressed() {
        TestView* view = NewView(1);
        const int parts[][2] = {{0, 100}, {2, 102}, {4, 104}, {5, 105}, {6, 106}};
        for (const auto& p : parts) EXPECT_EQ(1, view->OnCommand(7, p[0], p[1])) << p[0];
        DecodeModules(view);
        return view;
    }
    std::vector<int> DrawnWidths(TestView* view, POINT at = POINT{200, 200}) {
        m_rec->Forget();
        view->Draw(m_rec.get(), &at, 0);
        std::vector<int> out;
        for (const auto& d : m_rec->draws) out.push_back(d.bitmap->GetWidth());
        return out;
    }
};

TEST_F(Modules, DefaultPictureIsLoadedAndKept) {
    TestView* view = NewView();
    EXPECT_EQ(1, view->OnCommand(8, 3, 500));
    EXPECT_NE(nullptr, view->GetModule(3));
    EXPECT_EQ(500, view->GetModulePicture(3));
    EXPECT_EQ(1, Refs(500));
    // Both ids 0: never loaded, and no frame count comes from it.
    EXPECT_EQ(nullptr, view->GetModule(0));
    view->RefreshFrameCount();
    EXPECT_EQ(0, view->GetFrameCount());
}

TEST_F(Modules, WhichModulesAFrameDraws) {
    struct Case {
        int state;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {0, {10, 12, 14, 15, 16}},  // entry 4 draws module 4 and then module 5
        {1, {10, 12, 16}},          // module 4 lacks action 1: module 5 is skipped with it
        {11, {10, 12, 16}},         // action 11: the body's 9 and the head's 2 stand in
        {5, {16}},
    };
    TestView* view = Dressed();
    for (const Case& c : cases) {
        view->SetState(c.state);
        EXPECT_EQ(c.widths, DrawnWidths(view)) << "state " << c.state;
    }
}

TEST_F(Modules, DrawPositionIsPointPlusOffsetLessAnchor) {
    TestView* view = Dressed();
    int ax = 0, ay = 0;
    view->GetAnchor(&ax, &ay);
    EXPECT_EQ(33, ax);  // the type's anchor
    EXPECT_EQ(81, ay);
    view->lift = 5;
    DrawnWidths(view, POINT{200, 300});
    ASSERT_EQ(5u, m_rec->draws.size());
    EXPECT_EQ(200 - 33, m_rec->draws[0].x);
    EXPECT_EQ(300 - 81 - 5, m_rec->draws[0].y) << "the entry's own module is lifted";
    EXPECT_EQ(300 - 81 - 5, m_rec->draws[2].y);
    EXPECT_EQ(300 - 81, m_rec->draws[3].y) << "its companion is not";
}

TEST_F(Modules, AnimIndexRanksRemapsAndRefusals) {
    TestView* view = NewView();
    ASSERT_EQ(1, view->OnCommand(7, 0, 100));  // actions 0, 1, 2, 9
    ASSERT_EQ(1, view->OnCommand(7, 2, 102));  // actions 0, 1, 2
    ASSERT_EQ(1, view->OnCommand(7, 7, 301));  // 0 and 15, record of 11 presence bytes
    ASSERT_EQ(1, view->OnCommand(7, 8, 302));  // 0 and 15, 23 presence bytes
    short remapTo9[23], remapTo25[23];
    for (int a = 0; a < 23; ++a) remapTo9[a] = remapTo25[a] = short(a);
    remapTo9[0] = 9;
    remapTo25[0] = 25;
    struct Case {
        const char* what;
        int state, dir;
        const short* remap;
        int module, index;
    };
    const Case cases[] = {
        {"stand", 0, 3, nullptr, 0, 3},
        {"rank of action 2", 2, 1, nullptr, 0, 17},
        {"state 11 falls back to 9", 11, 2, nullptr, 0, 24 + 2},
        {"state 11 falls back to 2", 11, 0, nullptr, 2, 16},
        {"absent action", 5, 0, nullptr, 0, -1},
        {"remapped to 9", 0, 4, remapTo9, 0, 28},
        {"remapped beyond the actions", 0, 0, remapTo25, 0, -1},
        {"beyond the record's presence bytes", 15, 0, nullptr, 7, -1},
        {"within 23 presence bytes", 15, 0, nullptr, 8, 8},
        {"state outside 0..22", 23, 0, nullptr, 0, -1},
        {"module outside 0..31", 0, 0, nullptr, 32, -1},
        {"module without a record", 0, 0, nullptr, 9, -1},
    };
    for (const Case& c : cases) {
        AnimKey key = view->GetAnimKey();
        key.nState = c.state;
        key.nDir = c.dir;
        view->SetAnimKey(key);
        view->SetActionRemap(c.remap);
        EXPECT_EQ(c.index, view->GetAnimIndex(c.module)) << c.what;
    }
}

TEST_F(Modules, ColourVariantShowsAfterTheNextSetModule) {
    TestView* view = NewView(2);  // its row draws modules 3 and 4
    ASSERT_EQ(1, view->OnCommand(7, 3, 300));
    DecodeModules(view);
    DrawnWidths(view);
    ASSERT_EQ(1u, m_rec->draws.size());
    const WORD own = m_rec->draws[0].palette[1];
    EXPECT_EQ(0xF800, own);
    EXPECT_EQ(0, view->OnCommand(16, 3, 15));
    EXPECT_EQ(1, view->OnCommand(16, 3, 2));
    DrawnWidths(view);
    EXPECT_EQ(own, m_rec->draws[0].palette[1]) << "not before the picture is loaded again";
    ASSERT_EQ(1, view->OnCommand(7, 3, 300));
    DecodeModules(view);
    DrawnWidths(view);
    ASSERT_EQ(1u, m_rec->draws.size());
    EXPECT_NE(own, m_rec->draws[0].palette[1]);
    EXPECT_EQ(1, Refs(300)) << "one reference, under the key it took";
    // A variant without an entry leaves the module undrawn.
    EXPECT_EQ(1, view->OnCommand(16, 3, 9));
    EXPECT_EQ(0, view->OnCommand(7, 3, 300));
    EXPECT_TRUE(DrawnWidths(view).empty());
}

TEST_F(Modules, AlphaRuleAndTints) {
    TestView* view = Dressed();
    ASSERT_EQ(1, view->OnCommand(17, 0, 128));
    struct Case {
        int viewAlpha;
        int bodyAlpha;
    };
    const Case cases[] = {{0, 128}, {60, 60}};
    for (const Case& c : cases) {
        view->SetViewAlpha(BYTE(c.viewAlpha));
        DrawnWidths(view);
        ASSERT_FALSE(m_rec->draws.empty());
        EXPECT_EQ(c.bodyAlpha, m_rec->draws[0].alpha) << c.viewAlpha;
        EXPECT_EQ(7, m_rec->draws[0].flags) << "an alpha draws translucent";
    }
    view->SetViewAlpha(0);
    CAniGroup* body = view->GetModule(0);
    ASSERT_NE(nullptr, body);
    DrawnWidths(view);
    const WORD plain = m_rec->draws[0].palette[1];
    EXPECT_EQ(body->GetPalette()[1], plain);
    view->SetCurrentTint(1);
    DrawnWidths(view);
    EXPECT_NE(plain, m_rec->draws[0].palette[1]);
    view->SetCurrentTint(-1);
    DrawnWidths(view);
    EXPECT_EQ(plain, m_rec->draws[0].palette[1]);
}

// The particle side of drawing with an emitter: a fixed part alpha, draws counted.
class CountingParticles : public IAniGroupParticles {
public:
    int draws = 0;
    int PartAlpha(CParticleEmitter*) override { return 77; }
    void DrawParticles(CAniGroup*, CParticleEmitter*, int, const WORD*, ICanvas*, int, int) override { ++draws; }
};

TEST_F(Modules, EmittersGoWithTheEntrysOwnModuleOnly) {
    CountingParticles particles;
    IAniGroupParticles* before = CAniGroup::GetParticles();
    CAniGroup::SetParticles(&particles);
    TestView* view = Dressed();
    view->SetEmitter(4, new CParticleEmitter());
    view->SetEmitter(5, new CParticleEmitter());  // a companion: never drawn with it
    view->SetEmitter(32, new CParticleEmitter());  // refused (and freed)
    std::vector<int> widths = DrawnWidths(view);
    ASSERT_EQ((std::vector<int>{10, 12, 14, 15, 16}), widths);
    EXPECT_EQ(77, m_rec->draws[2].alpha) << "module 4 with its emitter";
    EXPECT_NE(77, m_rec->draws[3].alpha) << "module 5, the companion, without";
    EXPECT_EQ(1, particles.draws);
    POINT at = {100, 100};
    const AnimKey key = view->GetAnimKey();
    m_rec->Forget();
    view->DrawShadow(m_rec.get(), &at, 7, &key, 30);
    EXPECT_EQ(1, particles.draws) << "no emitters in the afterimage pass";
    for (const auto& d : m_rec->draws) EXPECT_EQ(30, d.alpha);
    CAniGroup::SetParticles(before);
}

TEST_F(Modules, HitTest) {
    TestView* view = NewView();
    ASSERT_EQ(1, view->OnCommand(7, 0, 400));  // 10 x 12, even columns transparent
    DecodeModules(view);
    // Bitmap pixel (px, py) is at (px - anchor x, py - anchor y) relative to the anchor.
    auto at = [](int px, int py) { return RECT{px - 33, py - 81, px - 33 + 1, py - 81 + 1}; };
    RECT transparent = at(2, 3), opaque = at(3, 3), outside = at(40, 3);
    EXPECT_FALSE(view->HitTest(&transparent));
    EXPECT_TRUE(view->HitTest(&opaque));
    EXPECT_FALSE(view->HitTest(&outside));
    EXPECT_FALSE(view->HitTest(nullptr));
    view->SetVisible(0);
    EXPECT_FALSE(view->HitTest(&opaque)) << "hidden";
    view->SetThing(m_localThing);
    EXPECT_TRUE(view->HitTest(&opaque)) << "hidden, but the local player's";
    view->SetThing(nullptr);
    g_Global.m_pLocalPlayer = nullptr;
    EXPECT_FALSE(view->HitTest(&opaque)) << "no thing is never the local player";
    view->SetVisible(1);
    view->SetDead(1);
    view->classId = ITEM_CLASS_MONSTER_VIEW;
    EXPECT_FALSE(view->HitTest(&opaque)) << "a dead monster";
    view->classId = ITEM_CLASS_ACTOR_VIEW;
    EXPECT_TRUE(view->HitTest(&opaque));
}

TEST_F(Modules, BoundsByClientTypeAndOutOfRange) {
    TestView* empty = NewView();
    struct Case {
        int clientType;
        RECT rect;
    };
    const Case cases[] = {{1, RECT{800, 600, -800, -600}}, {2, RECT{1024, 768, -1024, -768}}};
    for (const Case& c : cases) {
        g_Global.m_nClientType = c.clientType;
        empty->ClearBoundsCache();
        EXPECT_EQ(c.rect, empty->GetRect()) << c.clientType;
    }
    g_Global.m_nClientType = 0;
    TestView* view = NewView();
    ASSERT_EQ(1, view->OnCommand(7, 0, 100));  // 10 x 12 at (0, 0)
    DecodeModules(view);
    EXPECT_EQ((RECT{-33, -81, -23, -69}), view->GetRect());
    const CCreatureView::BoundsEntry* entry = view->BoundsOf(0, 0, 0);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(1, entry->computed);
    view->SetPixelOffset(POINT{4, -2});
    EXPECT_EQ((RECT{-29, -83, -19, -71}), view->GetRect());
    // Keys outside 23 x 8 x 30 answer an empty rectangle and leave the cache alone.
    const int bad[][3] = {{23, 0, 0}, {0, 8, 0}, {0, 0, 30}, {-1, 0, 0}};
    for (const auto& b : bad) {
        AnimKey key = view->GetAnimKey();
        key.nState = b[0];
        key.nDir = b[1];
        key.nFrame = b[2];
        view->SetAnimKey(key);
        EXPECT_EQ((RECT{0, 0, 0, 0}), view->GetRect());
        EXPECT_EQ(nullptr, view->BoundsOf(b[0], b[1], b[2]));
    }
    // A changed picture clears the cache.
    AnimKey key = view->GetAnimKey();
    key.nState = key.nDir = key.nFrame = 0;
    view->SetAnimKey(key);
    ASSERT_EQ(1, view->OnCommand(7, 0, 102));
    EXPECT_EQ(0, view->BoundsOf(0, 0, 0)->computed);
}

// Every key of 23 x 8 x 30 keeps its own cached rectangle: measured one after another on one
// view, each answers what it answers measured alone on a view of the same dress, and a
// cleared cache measures each again.
TEST_F(Modules, BoundsCacheKeepsEveryKeyApart) {
    // Module 0 draws in states 0, 1, 2 and 9, module 2 (wider) in states 0 and 1 only.
    auto dressed = [this] {
        TestView* view = NewView(1);
        EXPECT_EQ(1, view->OnCommand(7, 0, 100));
        EXPECT_EQ(1, view->OnCommand(7, 2, 105));
        DecodeModules(view);
        return view;
    };
    TestView* all = dressed();
    TestView* alone = dressed();
    const int frames[] = {0, 1, VIEW_BOUNDS_FRAMES - 1};
    std::vector<RECT> measured;
    for (int s = 0; s < VIEW_STATES; ++s)
        for (int d = 0; d < VIEW_DIRECTIONS; ++d)
            for (int f : frames) {
                all->SetKey(s, d, f);
                measured.push_back(all->GetRect());
            }
    size_t k = 0;
    std::vector<RECT> distinct;
    for (int s = 0; s < VIEW_STATES; ++s)
        for (int d = 0; d < VIEW_DIRECTIONS; ++d)
            for (int f : frames) {
                const RECT want = measured[k++];
                alone->ClearBoundsCache();
                alone->SetKey(s, d, f);
                EXPECT_EQ(want, alone->GetRect()) << s << " " << d << " " << f;
                all->SetKey(s, d, f);
                EXPECT_EQ(want, all->GetRect()) << "cached: " << s << " " << d << " " << f;
                ASSERT_NE(nullptr, all->BoundsOf(s, d, f));
                EXPECT_EQ(1, all->BoundsOf(s, d, f)->computed);
                if (std::find(distinct.begin(), distinct.end(), want) == distinct.end()) distinct.push_back(want);
            }
    EXPECT_LE(3u, distinct.size()) << "the keys differ in what they draw";
    all->ClearBoundsCache();
    for (int s = 0; s < VIEW_STATES; ++s)
        for (int d = 0; d < VIEW_DIRECTIONS; ++d)
            for (int f : frames) EXPECT_EQ(0, all->BoundsOf(s, d, f)->computed) << s << " " << d << " " << f;
}

// The placeholder that comes in while a key is measured clears the cache on the way: the
// measure still answers the rectangle it found, the same as the next measure of the key.
TEST_F(Modules, PlaceholderComingInDuringAMeasure) {
    SetMicro(true);
    TestView* view = NewView(1);
    EXPECT_EQ(0, view->OnCommand(7, 0, 9999)) << "a picture not there yet";
    ASSERT_EQ(nullptr, view->LoadedModule(28));
    DecodeModules(view);
    const RECT first = view->GetRect();
    ASSERT_NE(nullptr, view->LoadedModule(28)) << "the measure fetched the placeholder";
    EXPECT_EQ(VIEW_PLACEHOLDER_TYPE, view->GetAnimKey().nCreatureType);
    EXPECT_EQ(0, view->BoundsOf(0, 0, 0)->computed) << "the placeholder cleared the cache";
    EXPECT_EQ((RECT{-234, -282, -230, -278}), first);
    EXPECT_EQ(first, view->GetRect());
    EXPECT_EQ(1, view->BoundsOf(0, 0, 0)->computed);
}

TEST_F(Modules, EachModuleGivesBackTheKeyItTook) {
    TestView* view = NewView();
    ASSERT_EQ(1, view->OnCommand(7, 0, 100));
    EXPECT_EQ(1, Refs(100));
    ASSERT_EQ(1, view->OnCommand(7, 0, 102));
    EXPECT_EQ(0, Refs(100));
    EXPECT_EQ(1, Refs(102));
    ASSERT_EQ(1, view->OnCommand(7, 0, 102));
    EXPECT_EQ(1, Refs(102)) << "the same id again: one reference";
    EXPECT_EQ(1, view->LoadPicture(0));
    EXPECT_EQ(0, Refs(102));
    EXPECT_EQ(1, view->LoadPicture(1));
    EXPECT_EQ(1, Refs(102));
    m_views.clear();
    view->Release();
    EXPECT_EQ(0, Refs(102));
}

TEST_F(Modules, RowsAreCutAtSixteenEntries) {
    TestView* view = NewView(3);
    ASSERT_EQ(1, view->OnCommand(7, 0, 100));
    DecodeModules(view);
    EXPECT_TRUE(DrawnWidths(view).empty());
}

// Without a download component the micro client's view waits for its own pictures: while one
// cannot be fetched the placeholder stands in, looked at again every 10 s.
TEST_F(Modules, PlaceholderWhilePicturesArePending) {
    SetMicro(true);
    TestView* view = NewView(1);
    EXPECT_EQ(1, view->GetPendingDownload());
    EXPECT_EQ(0, view->OnCommand(7, 0, 9999)) << "a picture not there yet";
    ASSERT_NE(nullptr, view->GetModule(28));
    DecodeModules(view);
    EXPECT_EQ(1, Refs(VIEW_PLACEHOLDER_PICTURE));
    EXPECT_EQ(VIEW_PLACEHOLDER_TYPE, view->GetAnimKey().nCreatureType);
    int ax = 0, ay = 0;
    view->GetAnchor(&ax, &ay);
    EXPECT_EQ(32 + VIEW_PLACEHOLDER_TYPE, ax);
    EXPECT_EQ(std::vector<int>{4}, DrawnWidths(view)) << "only the placeholder";
    // The picture arrives; within 10 s nothing is asked again.
    EXPECT_EQ(0, view->OnCommand(7, 0, 100));
    EXPECT_GE(0, Refs(100)) << "nothing is held while pending";
    Tick(9000);
    EXPECT_EQ(std::vector<int>{4}, DrawnWidths(view));
    EXPECT_EQ(1, view->GetPendingDownload());
    // After 10 s: every picture can be fetched, the placeholder goes back under its key.
    Tick(1001);
    EXPECT_EQ(nullptr, view->GetModule(28));
    EXPECT_EQ(0, view->GetPendingDownload());
    EXPECT_EQ(0, Refs(VIEW_PLACEHOLDER_PICTURE));
    EXPECT_GE(0, Refs(100)) << "the check gave back what it fetched";
    EXPECT_EQ(1, view->GetAnimKey().nCreatureType);
    view->GetAnchor(&ax, &ay);
    EXPECT_EQ(33, ax);
    ASSERT_NE(nullptr, view->GetModule(0));
    DecodeModules(view);
    EXPECT_EQ(std::vector<int>{10}, DrawnWidths(view));
    EXPECT_EQ(1, Refs(100));
}

TEST_F(Modules, PlaceholderDroppedByLoadPictureAndDestruction) {
    SetMicro(true);
    TestView* view = NewView(1);
    EXPECT_EQ(0, view->OnCommand(7, 0, 9999));
    ASSERT_NE(nullptr, view->GetModule(28));
    EXPECT_EQ(1, Refs(VIEW_PLACEHOLDER_PICTURE));
    EXPECT_EQ(1, view->LoadPicture(0));
    EXPECT_EQ(0, Refs(VIEW_PLACEHOLDER_PICTURE));
    EXPECT_EQ(1, view->GetAnimKey().nCreatureType) << "the creature's own type again";
    Tick(10001);
    ASSERT_NE(nullptr, view->GetModule(28));
    EXPECT_EQ(1, Refs(VIEW_PLACEHOLDER_PICTURE));
    m_views.clear();
    view->Release();
    EXPECT_EQ(0, Refs(VIEW_PLACEHOLDER_PICTURE));
}

TEST_F(Modules, UnchangedKeyInvalidatesNothing) {
    TestView* view = Dressed();
    POINT origin = {0, 0};
    m_rec->Forget();
    view->UpdateDirtyRect(m_rec.get(), &origin);
    EXPECT_EQ(1u, m_rec->invalidated.size());
    view->UpdateDirtyRect(m_rec.get(), &origin);
    EXPECT_EQ(1u, m_rec->invalidated.size());
    view->SetFrame(1);
    view->UpdateDirtyRect(m_rec.get(), &origin);
    EXPECT_EQ(3u, m_rec->invalidated.size()) << "the old and the new rectangle";
    viewcoretest::RectList list;
    view->FlushDirtyRect(&list);
    EXPECT_EQ(1u, list.m_rects.size());
}

TEST_F(Modules, DrawShadowRestoresTheKey) {
    TestView* view = Dressed();
    const AnimKey before = view->GetAnimKey();
    AnimKey other = before;
    other.nState = 1;
    other.nDir = 5;
    other.nFrame = 1;
    POINT at = {100, 100};
    m_rec->Forget();
    view->DrawShadow(m_rec.get(), &at, 7, &other, 40);
    ASSERT_EQ(3u, m_rec->draws.size()) << "the modules of state 1";
    for (const auto& d : m_rec->draws) EXPECT_EQ(40, d.alpha);
    const AnimKey after = view->GetAnimKey();
    EXPECT_EQ(0, memcmp(&before, &after, sizeof before));
    view->SetViewAlpha(10);
    m_rec->Forget();
    view->DrawShadow(m_rec.get(), &at, 7, &other, 40);
    EXPECT_TRUE(m_rec->draws.empty()) << "a translucent view leaves no afterimage";
}

// With the micro client's download component the placeholder stays while a listed download
// is unfinished (done differs from total, or parts done from total parts) and a module's
// picture cannot be fetched yet, and goes once every listed download is complete.
class DownloadModules : public Modules {
protected:
    // The resource manager made again for a window, as the host makes it for the micro
    // client's: it then holds the download component, which is looked up beside the working
    // folder (the test program's own) and reads its server from the tree's options.
    void SetUp() override {
        Modules::SetUp();
        if (HasFatalFailure()) return;
        g_ViewResources.Close();
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(sizeof cwd, cwd);
        char exe[MAX_PATH];
        DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
        std::string folder(exe, n < sizeof exe ? n : 0);
        folder = folder.substr(0, folder.find_last_of("\\/"));
        SetCurrentDirectoryA(folder.c_str());
        const BOOL made = g_Global.m_ResMgrHelper.Create(&shelltest::Trace(), reinterpret_cast<HWND>(0x10));
        SetCurrentDirectoryA(cwd);
        ASSERT_TRUE(made);
        ASSERT_TRUE(g_ScriptUpdateManagerHelper.Create(g_Global.m_ResMgrHelper.GetResMgr(), &shelltest::Trace()));
        SetRow(VIEW_PLACEHOLDER_TYPE, {VIEW_PLACEHOLDER_MODULE});  // the placeholder type draws the placeholder only
        ASSERT_TRUE(OpenParts());
    }
    // A micro client's type-1 view whose module 0 wears picture 100 and module 2 a picture not
    // there yet: the placeholder stands in, drawn.
    TestView* PlaceholderView() {
        SetMicro(true);
        TestView* view = NewView(1);
        EXPECT_EQ(0, view->OnCommand(7, 0, 100)) << "the placeholder stands in";
        EXPECT_EQ(0, view->OnCommand(7, 2, 9999)) << "a picture not there yet";
        EXPECT_NE(nullptr, view->GetModule(28));
        DecodeModules(view);
        EXPECT_EQ(std::vector<int>{4}, DrawnWidths(view));
        return view;
    }
};

TEST_F(DownloadModules, PlaceholderUntilTheListedDownloadsEnd) {
    if (!g_Global.m_ResMgrHelper.GetDownload()) GTEST_SKIP() << "no download component";
    ASSERT_TRUE(SetDownloads({{10, 2, 10, 2}, {3, 1, 10, 4}}));  // the second is unfinished

    TestView* view = PlaceholderView();
    ASSERT_NE(nullptr, view->GetModule(28));
    Tick(10001);
    EXPECT_EQ(std::vector<int>{4}, DrawnWidths(view)) << "a download is still running";
    EXPECT_EQ(1, view->GetPendingDownload());
    // Parts done but not the bytes: still running.
    ASSERT_TRUE(SetDownloads({{10, 2, 10, 2}, {9, 4, 10, 4}}));
    Tick(10001);
    EXPECT_EQ(1, view->GetPendingDownload());
    // Every listed download complete: the creature's own pictures come back.
    ASSERT_TRUE(SetDownloads({{10, 2, 10, 2}, {10, 4, 10, 4}}));
    Tick(10001);
    EXPECT_EQ(nullptr, view->GetModule(28));
    EXPECT_EQ(0, view->GetPendingDownload());
    EXPECT_EQ(0, Refs(VIEW_PLACEHOLDER_PICTURE));
    ASSERT_NE(nullptr, view->GetModule(0));
    DecodeModules(view);
    EXPECT_EQ(std::vector<int>{10}, DrawnWidths(view));
    ASSERT_TRUE(SetDownloads({}));
}

// The downloads end inside an afterimage pass of a key taken while the placeholder stood in:
// the placeholder goes during the pass, and the view keeps the type it gave back, so that it
// draws and is hit as itself; the rest of its key is as before the pass.
TEST_F(DownloadModules, AnAfterimagePassInWhichThePlaceholderGoesLeavesTheOwnType) {
    if (!g_Global.m_ResMgrHelper.GetDownload()) GTEST_SKIP() << "no download component";
    ASSERT_TRUE(SetDownloads({{3, 1, 10, 4}}));
    TestView* view = PlaceholderView();
    ASSERT_NE(nullptr, view->GetModule(28));
    view->SetKey(1, 2, 1);
    const AnimKey before = view->GetAnimKey();
    ASSERT_EQ(VIEW_PLACEHOLDER_TYPE, before.nCreatureType);
    AnimKey shadow = before;  // the afterimage's key, taken then
    shadow.nState = 0;
    shadow.nDir = 5;
    shadow.nFrame = 0;
    ASSERT_TRUE(SetDownloads({{10, 4, 10, 4}}));
    Tick(10001);
    POINT at = {100, 100};
    view->DrawShadow(m_rec.get(), &at, 7, &shadow, 40);
    EXPECT_EQ(0, view->GetPendingDownload()) << "the placeholder went in the pass";
    EXPECT_EQ(-1, view->SavedType());
    const AnimKey after = view->GetAnimKey();
    EXPECT_EQ(1, after.nCreatureType) << "the view's own type, not the placeholder's";
    EXPECT_EQ(1, after.nState);
    EXPECT_EQ(2, after.nDir);
    EXPECT_EQ(1, after.nFrame);
    view->SetKey(0, 0, 0);
    ASSERT_NE(nullptr, view->GetModule(0));
    DecodeModules(view);
    EXPECT_EQ(std::vector<int>{10}, DrawnWidths(view)) << "drawn as itself";
    // Bitmap pixel (3, 3) of the 10 x 12 picture, relative to the anchor of type 1.
    const RECT opaque = {3 - 33, 3 - 81, 3 - 33 + 1, 3 - 81 + 1};
    EXPECT_TRUE(view->HitTest(&opaque));
    ASSERT_TRUE(SetDownloads({}));
}

}  // namespace
}  // namespace creaturetest
