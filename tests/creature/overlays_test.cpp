// Overlays of creature views on the manual clock: attached loop effects (intro, loop, outro,
// copies and their hide range, removal inside their own tick), floating numbers (spacing,
// rising, the glyph layout on the recording canvas), floating pictures along the flow arc,
// the glyph sprites and the floating pictures' cache.
#include "CreatureViewHarness.h"

#include "DemoMaps.h"
#include "IFileSystem.h"
#include "ModuleExports.h"
#include "Screenshot.h"
#include "test_paths.h"

#include "CAni.h"
#include "CAttachObj.h"
#include "CFlowPicMagic.h"
#include "CFlowText.h"
#include "CGlobal.h"
#include "GameObjects.h"
#include "CPicCache.h"
#include "CViewResources.h"
#include "GlyphSprites.h"
#include "ViewCoreState.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace creaturetest {
namespace {

const int kAura = 5001;       // 12 frames of 20 x 20, Delay 40
const int kShort = 5002;      // 4 frames
const int kNoPicture = 5003;  // a magic.res record without an animation
const int kFlowPicture = 10148;  // codes 135 and 136

// Opens up parts of the view that the tests need to reach: the state magic list, the queueing of
// an overlay's rectangles and the count of rectangles waiting for the pending pass.
class OverlayView : public TestView {
public:
    // Lists the overlay a second time, beside the view's own list of attached objects, so a test
    // can check that one removal clears both lists.
    void AddStateMagic(CAttachBase* object) { m_StateMagics.push_back(object); }
    using CCreatureView::QueueOverlayRects;
    size_t PendingCount() const { return m_PendingRects.size(); }
};

// One solid frame per width, all of the same height. The length of the list is therefore the frame
// count, and the widths are what the glyph tests measure.
objtest::Animation Frames(const std::vector<int>& widths, int height = 16) {
    objtest::Animation a;
    for (int w : widths) a.frames.push_back(objtest::Solid(w, height, 2));
    return a;
}

// Builds the record for one attached effect. The loop frames are 1-based and -1 asks for the whole
// animation; a loopTime of 0 keeps looping until the view finishes the effect. The hide range is
// 0-based with its end excluded: Params(kAura, 0, -1, -1, 3, 4, 6) gives three copies that hide at
// frames 4 and 5.
AttachParams Params(int magic, int loopTime, int loopStart, int loopEnd, int loopNum = 1, int hideFrom = -1,
                    int hideTo = -1, int delay = 40) {
    AttachParams p;
    // Fields not set below stay zero, among them the anchor and the offset. A test that needs
    // them, as the demo map one does, sets them on the returned record.
    memset(&p, 0, sizeof p);
    p.effect.nMagicId = magic;
    p.effect.nDelay = delay;
    p.effect.nDrawOrder = 1;
    p.effect.nCallerValue = -1;
    p.effect.nLoopTime = loopTime;
    p.effect.nLoopStartIndex = loopStart;
    p.effect.nLoopEndIndex = loopEnd;
    p.nLoopNum = loopNum;
    p.nNoShowBegin = hideFrom;
    p.nNoShowEnd = hideTo;
    return p;
}

// Builds a number's record with a tick interval of 30 ms. The position is in map pixels: drawing
// subtracts the map's view origin from it.
FlowTextParams TextParams(int value, int type, int style, int x = 640, int y = 320) {
    FlowTextParams p;
    memset(&p, 0, sizeof p);
    p.x = x;
    p.y = y;
    p.interval = 30;
    p.unused2 = -2;
    p.value = value;
    p.type = type;
    p.style = style;
    return p;
}

// Fills the fake resources in SetUp but leaves OpenParts to each test, so a test can still replace
// or add entries in m_layout before they are opened.
class OverlayTest : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so this one has to
        // stop by itself.
        if (HasFatalFailure()) return;
        std::vector<int> twelve(12, 20);
        m_layout.magics[kAura] = Frames(twelve, 20);
        m_layout.magics[kShort] = Frames({8, 8, 8, 8});
        // Anchor (10, 20), Delay 40 and offset (2, 3); the rectangle and draw positions expected
        // of AttachMagic are worked out from these numbers.
        m_layout.data.magics.push_back(objtest::MagicDef(kAura, 10, 20, 40, 2, 3));
        m_layout.data.magics.push_back(objtest::MagicDef(kShort, 0, 0, 25));
        m_layout.data.magics.push_back(objtest::MagicDef(kNoPicture, 0, 0, 25));
        // The glyphs: widths per frame 0, 1, 2.
        for (int g = 0; g < GLYPH_COUNT; ++g)
            for (int s = 0; s < GLYPH_STYLE_COUNT; ++s) {
                // Glyphs below GLYPH_DIGIT_COUNT are digits, the rest signs. The two kinds get
                // different widths so that a layout that mixed up their half widths would put
                // glyphs in the wrong place.
                const bool digit = g < GLYPH_DIGIT_COUNT;
                std::vector<int> a = digit ? std::vector<int>{12, 14, 10} : std::vector<int>{10, 10, 10};
                // Raises the half width of frame 0 for the whole of set A from 6 to 9, which shows
                // that the table takes the widest digit over the styles and not the digit being
                // drawn.
                if (g == 8 && s == 3) a = {18, 14, 10};  // one wide digit of one style
                m_layout.magics[GlyphMagicId(g, s)] = Frames(a);
                // The set B picture of a glyph has the id after its set A picture.
                m_layout.magics[GlyphMagicId(g, s) + 1] =
                    Frames(digit ? std::vector<int>{16, 12, 12} : std::vector<int>{14, 14, 14});
            }
        for (int i = 0; i < 5; ++i) m_layout.magics[GLYPH_PREFIX_MAGIC_BASE + i] = Frames({20, 20, 20});
        m_layout.magics[GLYPH_PREFIX5_MAGIC] = Frames({24, 24, 24});
        m_layout.magics[GLYPH_PREFIX6_MAGIC] = Frames({24, 24, 24});
        // Widest of the prefixes in frame 0, so that half width is 30 / 2 = 15; in frames 1 and 2
        // the 24 wide prefixes 5 and 6 decide it, giving 12.
        m_layout.magics[GLYPH_PREFIX7_MAGIC] = Frames({30, 8, 8});
        // Frame 1 is 26 wide, more than the prefixes' 24 there. If the alternative prefixes were
        // measured too, the table would show 13 for that frame instead of 12.
        m_layout.magics[947] = Frames({20, 26, 20});
        m_layout.magics[948] = Frames({20, 26, 20});
        m_layout.magics[kFlowPicture] = Frames({22}, 18);
        // Its magic.res record is the demo's (anchor 11, 9).
    }
    // The glyph table and the picture cache are globals that outlive a test, and their sprites
    // hold picture references. They are emptied before the base fixture goes down, and the table
    // is zeroed because LoadReleaseLoad expects null pointers at its start.
    void TearDown() override {
        ReleaseGlyphSprites(g_GlyphSprites, false);
        memset(&g_GlyphSprites, 0, sizeof g_GlyphSprites);
        g_FlowPicCache.Clear();
        CreatureViewTest::TearDown();
    }
    // The view is also put in m_views, the harness's list. A test that releases its view itself
    // has to empty that list first.
    OverlayView* NewOverlayView(POINT tile = POINT{10, 10}) {
        OverlayView* view = new OverlayView();
        view->SetType(1);
        view->SetTilePos(&tile, m_map);
        m_views.push_back(view);
        return view;
    }
    // Counts the holders of a magic picture, which the picture cache keeps under the id plus
    // PIC_KEY_MAGIC. The tests use it to see that removed or refused objects leave no reference
    // behind.
    static int MagicRefs(int id) { return g_ViewResources.PicCache().GetRefCount(id + PIC_KEY_MAGIC); }
    // Decodes a magic animation now, as the loader would.
    static void DecodeMagic(int id) {
        // GetMagicPic takes a reference, which is given back below, so decoding does not shift the
        // counts that MagicRefs reports. Without a picture there is nothing to give back.
        CAni* ani = g_ViewResources.GetMagicPic(id);
        Decode(ani);
        if (ani) g_ViewResources.ReleasePic(id + PIC_KEY_MAGIC);
    }
    // Builds the global glyph table and then decodes each animation of the layout, the glyphs and
    // the others alike, so that drawing and FrameOf work on decoded frames.
    void BuildGlyphs() {
        BuildGlyphSprites(g_GlyphSprites, true);
        for (const auto& entry : m_layout.magics) DecodeMagic(entry.first);
    }
    // Tells a missing sprite (-1) from a sprite made without a picture (0); the table of
    // alternative prefixes holds sprites of the second kind.
    static int Id(CItemObj* sprite) { return sprite ? static_cast<CMagic*>(sprite)->GetResID() : -1; }
    // The bitmap that a recorded draw of this sprite should carry, or null when there is no sprite
    // or no picture.
    static IBitmap* FrameOf(CItemObj* sprite, int frame = 0) {
        CMagic* magic = static_cast<CMagic*>(sprite);
        return magic && magic->GetPicture() ? magic->GetPicture()->GetFrame(frame) : nullptr;
    }
    // Creates a number and lists it with its view, which then releases it at its end or with
    // itself; callers do not release it. A refused text is released here and never listed, so null
    // also means that the view's list is unchanged.
    CFlowText* NewText(CCreatureView* view, const FlowTextParams& p) {
        CFlowText* text = new CFlowText(view);
        if (!text->Create(&p, int(sizeof p))) {
            text->Release();
            return nullptr;
        }
        view->AddFlowText(text);
        return text;
    }
    DWORD Now() { return m_axis->GetTime(); }
};

// ---- attached loop effects -------------------------------------------------------------------

TEST_F(OverlayTest, LoopTimeOneWithTheDefaultLoopPlaysOnceAndIsRemovedInItsOwnTick) {
    ASSERT_TRUE(OpenParts());
    OverlayView* view = NewOverlayView();
    const int timersBefore = LiveTimers();
    CAttachLoopObj* aura = view->CreateAttachObj(Params(kAura, 1, -1, -1));
    ASSERT_NE(nullptr, aura);
    // Listed in both places, so that the removal below has two lists to clear.
    view->AddStateMagic(aura);
    EXPECT_EQ(0, aura->GetLoopStart());
    EXPECT_EQ(11, aura->GetLoopEnd());
    ASSERT_EQ(1u, TimersOf(aura).size());
    EXPECT_EQ(40u, TimersOf(aura)[0].interval);
    EXPECT_EQ("ViewCore!!CAttachObj::Create", TimersOf(aura)[0].name);
    EXPECT_EQ(1, MagicRefs(kAura));
    // The 12 frames are 0 to 11, so 11 ticks show frames 1 to 11 and the twelfth has none left.
    // With a single pass asked for, the effect is in its outro from the first tick on.
    for (int t = 1; t <= 11; ++t) {
        Tick(40);
        ASSERT_EQ(1, view->AttachCount()) << "tick " << t;
        EXPECT_EQ(t, aura->GetFrame());
        EXPECT_EQ(ATTACH_MODE_OUTRO, aura->GetMode());
    }
    Tick(40);  // frame 12 reaches the count: the owner releases it inside this tick
    EXPECT_EQ(0, view->AttachCount());
    EXPECT_EQ(0, view->StateMagicCount()) << "unlisted from the state magics as well";
    EXPECT_EQ(0, MagicRefs(kAura));
    EXPECT_EQ(timersBefore, LiveTimers());
    EXPECT_EQ(0, view->WatchCount()) << "the overlay let go of its owner";
    // One more interval after the release: a timer left behind would now call into an object that
    // is gone.
    Tick(40);
}

TEST_F(OverlayTest, ThreeCopiesFourAndAHalfFramesApartWithTheirHideRange) {
    ASSERT_TRUE(OpenParts());
    OverlayView* view = NewOverlayView();
    CAttachLoopObj* aura = view->CreateAttachObj(Params(kAura, 0, -1, -1, 3, 4, 6));
    ASSERT_NE(nullptr, aura);
    ASSERT_EQ(3, aura->GetSubCount());
    // One moment of the loop: the frame of the effect itself, then the frame and the draw order of
    // each copy. The order is the record's nDrawOrder, 1, or 0 while that copy's frame is in the
    // hide range.
    struct Row {
        int frame;
        int copies[3];
        int orders[3];
    };
    // Step 12 / 3 + 0.5 = 4.5: copies at f, f + 4, f + 9; frames 4 and 5 are hidden.
    const Row rows[] = {
        {0, {0, 4, 9}, {1, 0, 1}},   {1, {1, 5, 10}, {1, 0, 1}}, {2, {2, 6, 11}, {1, 1, 1}},
        {3, {3, 7, 0}, {1, 1, 1}},   {4, {4, 8, 1}, {0, 1, 1}},  {5, {5, 9, 2}, {0, 1, 1}},
        {6, {6, 10, 3}, {1, 1, 1}},  {10, {10, 2, 7}, {1, 1, 1}},
        {0, {0, 4, 9}, {1, 0, 1}},  // the loop end (frame 11) goes back to the loop start
    };
    // The clock only runs forward, so the rows stand in the order in which the loop reaches them.
    // Each row's frame has to be one that the loop does reach, or the inner while would not end.
    // Example for frame 10: 10 + 4 = 14 and 10 + 9 = 19 wrap at 12 to frames 2 and 7.
    int frame = 0;
    for (const Row& row : rows) {
        while (frame != row.frame) {
            Tick(40);
            frame = aura->GetFrame();
        }
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(row.copies[i], aura->GetCopyFrame(i)) << "frame " << row.frame << " copy " << i;
            EXPECT_EQ(row.orders[i], aura->GetDrawOrder(i)) << "frame " << row.frame << " copy " << i;
        }
    }
    EXPECT_EQ(0, aura->GetDrawOrder(3)) << "no fourth copy";
    EXPECT_EQ(ATTACH_MODE_LOOP, aura->GetMode());
    // The view finishes it: the outro runs to the last frame, then the view removes it.
    view->FinishAttachObj(aura);
    EXPECT_EQ(ATTACH_MODE_OUTRO, aura->GetMode());
    // The guard keeps a missing removal from hanging the test; 20 ticks are more than the 12
    // frames need.
    for (int guard = 0; guard < 20 && view->AttachCount() == 1; ++guard) Tick(40);
    EXPECT_EQ(0, view->AttachCount());
}

TEST_F(OverlayTest, LoopFramesAgainstTheFrameCountAndRefusals) {
    ASSERT_TRUE(OpenParts());
    OverlayView* view = NewOverlayView();
    // A valid pair is shifted to 0-based, so 4..9 becomes 3..8. An end past the last frame is cut
    // to it, so 4..40 becomes 3..11. A start of 0, a start past the last frame, or an end not
    // above the start gives the whole animation, 0..11.
    struct Case {
        int start, end;  // 1-based, as the record holds them
        int loopStart, loopEnd;
    };
    const Case cases[] = {
        {-1, -1, 0, 11}, {4, 9, 3, 8},   {6, 6, 0, 11}, {9, 4, 0, 11},
        {4, 40, 3, 11},  {14, 40, 0, 11}, {0, 5, 0, 11}, {2, 12, 1, 11},
    };
    for (const Case& c : cases) {
        CAttachLoopObj* aura = view->CreateAttachObj(Params(kAura, 0, c.start, c.end));
        ASSERT_NE(nullptr, aura);
        EXPECT_EQ(c.loopStart, aura->GetLoopStart()) << c.start << ".." << c.end;
        EXPECT_EQ(c.loopEnd, aura->GetLoopEnd()) << c.start << ".." << c.end;
        // Removed at once, so that the attach count and the picture references can be expected to
        // be zero at the end of the test.
        view->RemoveAttachObj(aura);
    }
    // Passes through an inner loop: LoopTime 2 over frames 3..8 (0-based 2..7).
    CAttachLoopObj* aura = view->CreateAttachObj(Params(kShort, 2, 2, 4));
    ASSERT_NE(nullptr, aura);
    // The record's 2 and 4 are frames 1 and 3 counted from zero. Reaching frame 3 goes back to
    // frame 1 while a pass is left, so the first pass shows 1, 2 and the second 1, 2, then 3 as
    // the outro.
    std::vector<int> frames;
    for (int guard = 0; guard < 20 && view->AttachCount() == 1; ++guard) {
        Tick(40);
        // The last tick releases the effect, so its frame may be read only after checking that the
        // view still lists it.
        if (view->AttachCount() == 1) frames.push_back(aura->GetFrame());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 1, 2, 3}), frames) << "intro to 1, the loop 1..2 twice, the outro";
    EXPECT_EQ(0, view->AttachCount());

    // Refused: no interval, no animation, no owner, a short record.
    EXPECT_EQ(nullptr, view->CreateAttachObj(Params(kAura, 0, -1, -1, 1, -1, -1, 0)));
    // The record exists but has no animation, unlike the id in the next check, which has no record
    // at all.
    EXPECT_EQ(nullptr, view->CreateAttachObj(Params(kNoPicture, 0, -1, -1)));
    EXPECT_EQ(nullptr, view->AttachMagic(kAura + 100, -1)) << "no magic.res record";
    // A failed Create does not free the object; whoever made it still has to release it.
    CAttachLoopObj* orphan = new CAttachLoopObj(nullptr);
    AttachParams p = Params(kAura, 0, -1, -1);
    EXPECT_FALSE(orphan->Create(&p, ATTACH_PARAMS_SIZE));
    orphan->Release();
    CAttachLoopObj* shortRecord = new CAttachLoopObj(view);
    // One byte under the accepted size is enough to be refused, even though the contents are
    // valid.
    EXPECT_FALSE(shortRecord->Create(&p, ATTACH_PARAMS_SIZE - 1));
    shortRecord->Release();
    EXPECT_EQ(0, view->AttachCount());
    // Neither the removed effects nor the refused ones may leave a reference to the picture.
    EXPECT_EQ(0, MagicRefs(kAura));
}

TEST_F(OverlayTest, AMagicRecordBecomesAnOverlayDrawnAndInvalidatedAtItsOffset) {
    ASSERT_TRUE(OpenParts());
    OverlayView* view = NewOverlayView();
    // The rectangles expected below do not contain this -30: an effect made by AttachMagic is
    // placed by its anchor and offset alone.
    view->SetHeadHeight(-30);
    CAttachLoopObj* aura = view->AttachMagic(kAura, 77);
    ASSERT_NE(nullptr, aura);
    EXPECT_EQ(77, aura->GetKind());
    EXPECT_EQ(kAura, aura->GetMagicId());
    // magic.res: anchor (10, 20), offset (2, 3), Delay 40; LoopTime 1 by default.
    RECT r;
    // Offset minus anchor gives the corner: 2 - 10 = -8 and 3 - 20 = -17. Adding the 20 x 20 frame
    // gives the other corner, 12 and 3.
    aura->GetRect(&r, 0);
    EXPECT_EQ(viewcoretest::Rect(-8, -17, 12, 3), r);
    DecodeMagic(kAura);
    POINT at = {100, 200};
    m_rec->Forget();
    aura->Draw(m_rec.get(), &at, 0, 0);
    ASSERT_EQ(1u, m_rec->draws.size());
    // The same corner seen from the point (100, 200): 100 - 8 = 92 and 200 - 17 = 183.
    EXPECT_EQ(92, m_rec->draws[0].x);
    EXPECT_EQ(183, m_rec->draws[0].y);

    // The view's dirty pass invalidates the overlay at the view's point; the flush hands the
    // rectangle on once.
    const POINT origin = {m_map->GetViewOriginX(), m_map->GetViewOriginY()};
    m_rec->Forget();
    view->UpdateDirtyRect(m_rec.get(), &origin);
    POINT tile = view->GetTilePos(), pixel = {0, 0};
    m_map->TileToPixel(&tile, &pixel);
    // What the canvas is told to invalidate is in screen pixels, hence the view origin taken off.
    // The list filled by FlushDirtyRect is in map pixels, so the rectangle it is compared with
    // leaves the origin in.
    RECT expected = viewcoretest::Rect(pixel.x - 8 - origin.x, pixel.y - 17 - origin.y, pixel.x + 12 - origin.x,
                                       pixel.y + 3 - origin.y);
    bool found = false;
    // Searches for the rectangle instead of expecting a fixed position, as the list may also hold
    // rectangles of the view itself. RECT is four LONG values without padding, so memcmp compares
    // exactly the coordinates.
    for (const RECT& inv : m_rec->invalidated) found = found || memcmp(&inv, &expected, sizeof inv) == 0;
    EXPECT_TRUE(found);
    struct List : IDirtyRectList {
        std::vector<RECT> rects;
        void AddDirtyRect(const RECT* rect) override { rects.push_back(*rect); }
    } list;
    view->FlushDirtyRect(&list);
    const RECT mapRect = viewcoretest::Rect(pixel.x - 8, pixel.y - 17, pixel.x + 12, pixel.y + 3);
    int overlayRects = 0;
    for (const RECT& got : list.rects) overlayRects += memcmp(&got, &mapRect, sizeof got) == 0;
    EXPECT_EQ(1, overlayRects);
    // Drawn again, then queued for the pending pass before it goes.
    view->UpdateDirtyRect(m_rec.get(), &origin);
    // The first call moves the rectangle from the last dirty pass to the pending list. The second
    // finds nothing left to hand on, so the count stays at 1.
    view->QueueOverlayRects(aura);
    EXPECT_EQ(1u, view->PendingCount());
    view->QueueOverlayRects(aura);
    EXPECT_EQ(1u, view->PendingCount()) << "a rectangle is handed on once";
}

// Destroys a view while effects, a running number, a number that had to wait and a floating
// picture all belong to it. Timers, watches and picture references must go with them.
TEST_F(OverlayTest, TheViewReleasesItsOverlaysAndTextsAndTheirTimersWhenItDies) {
    ASSERT_TRUE(OpenParts());
    const int timersBefore = LiveTimers();
    OverlayView* view = NewOverlayView();
    ASSERT_NE(nullptr, view->CreateAttachObj(Params(kAura, 0, -1, -1)));
    ASSERT_NE(nullptr, view->CreateAttachObj(Params(kShort, 0, -1, -1, 5)));
    ASSERT_NE(nullptr, NewText(view, TextParams(12, 0, 1)));
    ASSERT_NE(nullptr, NewText(view, TextParams(-7, 1, 0)));  // waits on timer 0
    // The command makes a floating picture, which counts as a text of the view: two numbers and
    // one picture are three texts. With the two effects that makes the five watchers expected
    // below.
    EXPECT_EQ(1, view->OnCommand(35, 135, 0));
    EXPECT_EQ(2, view->AttachCount());
    EXPECT_EQ(3, view->FlowTextCount());
    EXPECT_EQ(5, view->WatchCount());
    Tick(30);
    // The view is released by the test itself, so the harness must no longer list it.
    m_views.clear();
    view->Release();
    EXPECT_EQ(timersBefore, LiveTimers());
    EXPECT_EQ(0, MagicRefs(kAura));
    EXPECT_EQ(0, MagicRefs(kShort));
}

// ---- floating numbers ------------------------------------------------------------------------

TEST_F(OverlayTest, FloatingNumbersOfOneViewStartAtLeast200MsApart) {
    ASSERT_TRUE(OpenParts());
    // The second text 50 ms after the first waits until 200 ms after it; 250 ms after it, it
    // starts at once.
    TestView* view = NewView();
    CFlowText* first = NewText(view, TextParams(1, 0, 4));
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->IsStarted());
    const DWORD t0 = Now();
    // The view keeps the start time of its latest text. For a text that has to wait this is the
    // planned start, as the t0 + 200 below shows, so later texts queue behind it.
    EXPECT_EQ(t0, view->GetFlowTextTime());
    Tick(50);
    CFlowText* second = NewText(view, TextParams(2, 0, 4));
    ASSERT_NE(nullptr, second);
    EXPECT_FALSE(second->IsStarted());
    EXPECT_EQ(t0 + 200, view->GetFlowTextTime());
    ASSERT_EQ(1u, TimersOf(second).size());
    // 200 ms of spacing less the 50 ms already gone.
    EXPECT_EQ(150u, TimersOf(second)[0].interval);
    EXPECT_EQ("ViewCore!!CFlowText::Create", TimersOf(second)[0].name);
    m_rec->Forget();
    second->Draw(m_rec.get(), nullptr, 4, 0);
    EXPECT_TRUE(m_rec->draws.empty()) << "not drawn before it starts";
    // Two steps, 149 and 1, pin the start to the exact millisecond.
    Tick(149);
    EXPECT_FALSE(second->IsStarted());
    Tick(1);
    EXPECT_TRUE(second->IsStarted());
    // Starting replaces the waiting timer by the tick timer; there is one timer at a time, told
    // apart by its id.
    ASSERT_EQ(1u, TimersOf(second).size());
    EXPECT_EQ(FLOW_TEXT_TIMER_TICK, TimersOf(second)[0].id);
    EXPECT_EQ("ViewCore!!CFlowText::OnTimer", TimersOf(second)[0].name);

    // The spacing is kept per view. On this one the second text comes 250 ms after the first, more
    // than the 200 needed, and starts without waiting.
    TestView* other = NewView();
    ASSERT_NE(nullptr, NewText(other, TextParams(1, 0, 4)));
    Tick(250);
    CFlowText* late = NewText(other, TextParams(2, 0, 4));
    ASSERT_NE(nullptr, late);
    EXPECT_TRUE(late->IsStarted());
    EXPECT_EQ(Now(), other->GetFlowTextTime());

    // The gap against the view's time, taken signed; types 1 and 5 start 180 ms later.
    struct Case {
        int prev;   // the view's time relative to now
        int type;
        int wait;   // 0: at once
        int next;   // the view's time afterwards, relative to now
    };
    // Take s as 0, or 180 for types 1 and 5. If s - prev is at least 200 the text starts at once
    // and the view's time becomes s; otherwise that time becomes prev + 200 and the wait is prev +
    // 200 - s. Example: prev 170 with type 1 gives 370 and a wait of 190. A view time 1000 ms or
    // more ahead is ignored, so 999 waits 1199 ms and 1000 does not wait.
    const Case cases[] = {
        {-50, 0, 150, 150},  {-200, 0, 0, 0},      {-199, 0, 1, 1},    {500, 0, 700, 700},
        {1, 0, 201, 201}, {1000, 0, 0, 0}, {999, 0, 1199, 1199}, {-50, 1, 0, 180},
        {0, 5, 20, 200},     {170, 1, 190, 370},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("prev " + std::to_string(c.prev) + " type " + std::to_string(c.type));
        // A new view for each case, so that no earlier text counts in the spacing.
        TestView* v = NewView();
        const DWORD now = Now();
        v->SetFlowTextTime(DWORD(int(now) + c.prev));
        CFlowText* text = NewText(v, TextParams(5, c.type, 1));
        ASSERT_NE(nullptr, text);
        EXPECT_EQ(c.wait == 0, text->IsStarted());
        if (c.wait) {
            ASSERT_EQ(1u, TimersOf(text).size());
            EXPECT_EQ(DWORD(c.wait), TimersOf(text)[0].interval);
        }
        EXPECT_EQ(DWORD(int(now) + c.next), v->GetFlowTextTime());
    }
}

// Follows one number through its life: the rise per tick, the alpha and the release in the last
// tick.
TEST_F(OverlayTest, ANumberRisesFor84TicksOf30MsAndIsRemovedInItsLastTick) {
    ASSERT_TRUE(OpenParts());
    const int timersBefore = LiveTimers();
    TestView* view = NewView();
    CFlowText* text = NewText(view, TextParams(120, 0, 4, 640, 300));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(FLOW_TEXT_FIRST_TICK, text->GetTickCount());
    int lastRise = 0;
    for (int t = 1; t <= 83; ++t) {
        Tick(30);
        ASSERT_EQ(1, view->FlowTextCount()) << "tick " << t;
        // The switches come where the speed crosses a whole number: 2.02 at tick 28 and 1.985 at
        // tick 29, then 1.005 at tick 57 and 0.97 at tick 58. The total is 28 * 2 + 29 * 1 = 85
        // pixels.
        const int step = t <= 28 ? 2 : (t <= 57 ? 1 : 0);  // 3 - 0.035 t, its integer part
        EXPECT_EQ(lastRise + step, text->GetRise()) << "tick " << t;
        lastRise = text->GetRise();
        // The map's y grows downwards, so rising takes the distance off the start.
        EXPECT_EQ(300 - lastRise, text->GetPosition().y);
        EXPECT_EQ(640, text->GetPosition().x);
        // Falls from 253 at tick 1 to 7 at tick 83, so within the life of the text the value does
        // not wrap in its byte.
        EXPECT_EQ(BYTE(256 - 3 * t), text->GetAlpha()) << "tick " << t;
    }
    EXPECT_EQ(85, lastRise);
    Tick(30);  // the 84th tick: the owner releases it inside its own callback
    EXPECT_EQ(0, view->FlowTextCount());
    EXPECT_EQ(0, view->WatchCount());
    EXPECT_EQ(timersBefore, LiveTimers());
    Tick(30);
}

// A text or picture its view does not list is not removed at its end: it stops where it is
// (a picture does not run past the arc) and goes when it is released.
TEST_F(OverlayTest, AnUnlistedTextStopsAtItsEnd) {
    ASSERT_TRUE(OpenParts());
    ASSERT_TRUE(BuildFlowArc());
    const int timersBefore = LiveTimers();
    TestView* view = NewView();
    FlowTextParams p = TextParams(5, 0, 1);
    // Made directly and not through NewText, so the view does not list it and the test keeps the
    // duty to release it.
    CFlowText* text = new CFlowText(view);
    ASSERT_TRUE(text->Create(&p, int(sizeof p)));
    FlowTextPicParams q;
    memset(&q, 0, sizeof q);
    q.text = TextParams(0, 0, 4);
    q.code = 135;
    CFlowTextPic* picture = new CFlowTextPic(view);
    // Both objects share the view's 200 ms spacing; after this tick the picture can start without
    // waiting.
    Tick(200);
    ASSERT_TRUE(picture->Create(&q, int(sizeof q)));
    // 100 ticks of 30 ms are more than the 84 that a text lives, so both objects have come to
    // their end.
    for (int t = 0; t < 100; ++t) Tick(30);
    EXPECT_EQ(FLOW_TEXT_LAST_TICK, text->GetTickCount());
    EXPECT_EQ(FLOW_TEXT_LAST_TICK, picture->GetTickCount());
    EXPECT_TRUE(TimersOf(text).empty());
    EXPECT_TRUE(TimersOf(picture).empty());
    EXPECT_EQ(0, view->FlowTextCount());
    text->Release();
    picture->Release();
    EXPECT_EQ(timersBefore, LiveTimers());
    EXPECT_EQ(0, view->WatchCount());
}

TEST_F(OverlayTest, GlyphHalfWidthsAfterStartUp) {
    ASSERT_TRUE(OpenParts());
    const int timersBefore = LiveTimers();
    BuildGlyphs();
    const GlyphSprites& g = g_GlyphSprites;
    // One table of half widths with the values expected for frames 0, 1 and 2.
    struct Row {
        const char* what;
        const int* table;
        int expected[3];
    };
    const Row rows[] = {
        {"set A digits", g.halfWidthDigitsA, {9, 7, 5}},  // the wide digit of style 3 counts
        {"set A signs", g.halfWidthSignsA, {5, 5, 5}},
        {"set B digits", g.halfWidthDigitsB, {8, 6, 6}},
        {"set B signs", g.halfWidthSignsB, {7, 7, 7}},
        {"prefixes", g.halfWidthPrefix, {15, 12, 12}},  // 0 to 7: not the wider alternative ones
    };
    for (const Row& row : rows)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(row.expected[k], row.table[k]) << row.what << " frame " << k;
    EXPECT_EQ(GlyphMagicId(3, 2), Id(g.setA[3][2]));
    EXPECT_EQ(GlyphMagicId(3, 2) + 1, Id(g.setB[3][2]));
    EXPECT_EQ(10133, Id(g.prefix[1]));
    EXPECT_EQ(GLYPH_PREFIX5_MAGIC, Id(g.prefix[5]));
    EXPECT_EQ(GLYPH_PREFIX6_MAGIC, Id(g.prefix[6]));
    EXPECT_EQ(GLYPH_PREFIX7_MAGIC, Id(g.prefix[7]));
    EXPECT_EQ(947, Id(g.altPrefix[0]));
    EXPECT_EQ(948, Id(g.altPrefix[2]));
    // These styles have no alternative prefix picture, yet the table holds a sprite for them, with
    // id 0. Code using the table finds an object there and not a null pointer.
    for (int s : {1, 3, 4}) {
        ASSERT_NE(nullptr, g.altPrefix[s]) << "made without an id";
        EXPECT_EQ(0, Id(g.altPrefix[s]));
    }
    EXPECT_EQ(1, MagicRefs(GlyphMagicId(0, 0)));
    EXPECT_EQ(timersBefore, LiveTimers()) << "glyph sprites run no timer";
}

// Rebuilds the layout of a number from the half width tables and compares it with the recorded
// draws, first whole numbers, then single prefixes, then numbers with a glyph missing, and last
// the refused records.
TEST_F(OverlayTest, DigitsAndSignsLaidOutOnTheRecordingCanvas) {
    ASSERT_TRUE(OpenParts());
    BuildGlyphs();
    const GlyphSprites& g = g_GlyphSprites;
    // Frame 0 is the one drawn before the first tick. With the fixture's widths these are hA 9, sA
    // 5, hB 8, sB 7 and hP 15.
    const int hA = g.halfWidthDigitsA[0], sA = g.halfWidthSignsA[0];
    const int hB = g.halfWidthDigitsB[0], sB = g.halfWidthSignsB[0], hP = g.halfWidthPrefix[0];
    const int ox = m_map->GetViewOriginX(), oy = m_map->GetViewOriginY();
    // An expected glyph by its centre and width; its left edge is the centre less half the width.
    struct Draw {
        CItemObj* sprite;
        int centre;
        int width;
    };
    struct Case {
        const char* what;
        int value, type, style;
        std::vector<int> digits;
    };
    // The digits are those of the magnitude, without leading zeros, and 0 still has one digit.
    // INT_MIN is here because its magnitude, 2147483648, does not fit in an int.
    const Case cases[] = {
        {"-375 in type 0", -375, 0, 0, {3, 7, 5}},
        {"0 in type 0", 0, 0, 2, {0}},
        {"INT_MIN in type 0", INT_MIN, 0, 1, {2, 1, 4, 7, 4, 8, 3, 6, 4, 8}},
        {"a heal of 42 in type 1", 42, 1, 4, {4, 2}},
        {"-375 in type 5 of style 0", -375, 5, 0, {3, 7, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new view each time, so that the spacing does not hold the text back and it can be
        // drawn at once.
        TestView* view = NewView();
        CFlowText* text = NewText(view, TextParams(c.value, c.type, c.style, 500, 400));
        ASSERT_NE(nullptr, text);
        ASSERT_TRUE(text->IsStarted());
        ASSERT_EQ(int(c.digits.size()), text->GetDigitCount());
        for (size_t i = 0; i < c.digits.size(); ++i) EXPECT_EQ(c.digits[i], text->GetDigit(int(i)));
        const int x = 500 - ox, y = 400 - oy;
        const int k = int(c.digits.size());
        // The sign follows the style and not the value: style 4 takes glyph 10, the other styles
        // glyph 11, which is why even 0 is drawn with a sign.
        const int sign = c.style == 4 ? 10 : 11;
        std::vector<Draw> expected;
        if (c.type == 0) {
            // For -375 the sign is centred at x - 27 and the digits at x - 13, x + 5 and x + 23.
            // They stand 18 apart, twice hA, although these digits are only 12 wide, because the
            // pitch comes from the widest digit.
            int x0 = x - hA * k;
            expected.push_back({g.setA[sign][c.style], x0, 10});
            x0 += sA;
            for (int d : c.digits) {
                x0 += hA;
                expected.push_back({g.setA[d][c.style], x0, 12});
                x0 += hA;
            }
        } else {
            // For 42 in style 4 the prefix is centred at x - 23, the sign at x - 1 and the digits
            // at x + 14 and x + 30. Type 5 uses the same steps: its alternative prefix is spaced
            // with hP too, not with a width of its own.
            int x0 = x - sB - hB * k;
            expected.push_back({c.type == 1 ? g.prefix[c.style] : g.altPrefix[c.style], x0, 20});
            x0 += hP + sB;
            expected.push_back({g.setB[sign][c.style], x0, 14});
            x0 += sB;
            for (int d : c.digits) {
                x0 += hB;
                expected.push_back({g.setB[d][c.style], x0, 16});
                x0 += hB;
            }
        }
        m_rec->Forget();
        text->Draw(m_rec.get(), nullptr, 4, 0);
        ASSERT_EQ(expected.size(), m_rec->draws.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(FrameOf(expected[i].sprite), m_rec->draws[i].bitmap) << "glyph " << i;
            EXPECT_EQ(expected[i].centre - expected[i].width / 2, m_rec->draws[i].x) << "glyph " << i;
            // The glyphs are 16 high and centred on the point, hence 8 above it.
            EXPECT_EQ(y - 8, m_rec->draws[i].y) << "glyph " << i;
        }
    }
    // A sign and its digits of -375 in type 0, by hand: hA 9, sA 5 (frame 0).
    ASSERT_EQ(9, hA);
    ASSERT_EQ(5, sA);

    // Types 2, 3 and 4: one prefix at the point; the alternative prefix of style 1 has no
    // picture: nothing is drawn for it, the digits keep their places.
    struct Single {
        int type;
        CItemObj* sprite;
        int width;
    };
    // Which prefix stands for which type, with its width in frame 0. The value 99 is passed but
    // none of its digits may be drawn.
    const Single singles[] = {{2, g.prefix[6], 24}, {3, g.prefix[5], 24}, {4, g.prefix[7], 30}};
    for (const Single& s : singles) {
        TestView* view = NewView();
        CFlowText* text = NewText(view, TextParams(99, s.type, 0, 500, 400));
        ASSERT_NE(nullptr, text);
        m_rec->Forget();
        text->Draw(m_rec.get(), nullptr, 4, 0);
        ASSERT_EQ(1u, m_rec->draws.size()) << "type " << s.type;
        EXPECT_EQ(FrameOf(s.sprite), m_rec->draws[0].bitmap);
        EXPECT_EQ(500 - ox - s.width / 2, m_rec->draws[0].x);
    }
    TestView* view = NewView();
    CFlowText* text = NewText(view, TextParams(-8, 5, 1, 500, 400));
    ASSERT_NE(nullptr, text);
    m_rec->Forget();
    text->Draw(m_rec.get(), nullptr, 4, 0);
    ASSERT_EQ(2u, m_rec->draws.size()) << "sign and digit; the missing prefix draws nothing";
    // The centre of the sign: -7 - 8 + 15 + 7 puts it 7 right of the point. The room for the
    // prefix is still counted although nothing is drawn there.
    const int x0 = 500 - ox - sB - hB + hP + sB;
    EXPECT_EQ(x0 - 7, m_rec->draws[0].x);
    EXPECT_EQ(x0 + sB + hB - 8, m_rec->draws[1].x);

    // A glyph sprite that could not be made draws nothing; the others keep their places.
    CItemObj* seven = g_GlyphSprites.setA[7][0];
    g_GlyphSprites.setA[7][0] = nullptr;
    TestView* third = NewView();
    CFlowText* gap = NewText(third, TextParams(-375, 0, 0, 500, 400));
    ASSERT_NE(nullptr, gap);
    m_rec->Forget();
    gap->Draw(m_rec.get(), nullptr, 4, 0);
    // Put back before the next ASSERT, which could leave the test early; the sprite would then be
    // missing from the global table when TearDown releases it.
    g_GlyphSprites.setA[7][0] = seven;
    ASSERT_EQ(3u, m_rec->draws.size());
    // From here the digits are centred at sA plus 1, 3 and 5 times hA. The 7 would stand at 3 *
    // hA, so the 5 keeps its place at 5 * hA.
    const int start = 500 - ox - 3 * hA;
    EXPECT_EQ(start + sA + hA - 6, m_rec->draws[1].x) << "the 3";
    EXPECT_EQ(start + sA + 5 * hA - 6, m_rec->draws[2].x) << "the 5, after the 7's place";

    // Refused: no owner, no interval, a type or style out of range, a short record.
    CFlowText* orphan = new CFlowText(nullptr);
    FlowTextParams p = TextParams(1, 0, 0);
    EXPECT_FALSE(orphan->Create(&p, int(sizeof p)));
    orphan->Release();
    TestView* owner = NewView();
    // Types run from 0 to 5 and styles from 0 to 4; the entries lie just outside these ranges. The
    // first has a valid type and style and is spoilt by its interval below.
    FlowTextParams bad[] = {TextParams(1, 0, 0), TextParams(1, 6, 0), TextParams(1, -1, 0), TextParams(1, 0, 5),
                            TextParams(1, 0, -1)};
    bad[0].interval = 0;
    for (const FlowTextParams& b : bad) EXPECT_EQ(nullptr, NewText(owner, b));
    CFlowText* shortOne = new CFlowText(owner);
    EXPECT_FALSE(shortOne->Create(&p, int(sizeof p) - 1));
    shortOne->Release();
    EXPECT_EQ(0, owner->FlowTextCount());
    EXPECT_EQ(0u, owner->GetFlowTextTime()) << "a refused text does not move the view's time";
}

// ---- floating pictures -----------------------------------------------------------------------

TEST_F(OverlayTest, FlowArcRows) {
    ASSERT_TRUE(BuildFlowArc());
    struct Row {
        int entry;
        float x, y;
    };
    const Row rows[] = {{1, -14.289f, 4.163f},  {7, -12.489f, 25.363f}, {24, -7.389f, 50.238f},
                        {54, 1.611f, -32.765f}, {73, 9.211f, 23.475f},  {90, 16.011f, -24.125f}};
    for (const Row& r : rows) {
        EXPECT_NEAR(r.x, g_FlowArcX[r.entry], 1e-3) << "X" << r.entry;
        EXPECT_NEAR(r.y, g_FlowArcY[r.entry], 1e-3) << "Y" << r.entry;
    }
    // Entry 24 is the highest point of the first rise, entry 73 of the second.
    for (int i = 1; i <= 54; ++i) EXPECT_LE(g_FlowArcY[i], g_FlowArcY[24]) << i;
    // Together with the loop before it this covers entries 1 to 90, split after entry 54, the low
    // point between the two rises.
    for (int i = 55; i <= 90; ++i) EXPECT_LE(g_FlowArcY[i], g_FlowArcY[73]) << i;
}

TEST_F(OverlayTest, AFloatingPictureFollowsTheArcAndIsRemovedAfterEntry90) {
    ASSERT_TRUE(OpenParts());
    ASSERT_TRUE(BuildFlowArc());
    const int timersBefore = LiveTimers();
    TestView* view = NewView(1, POINT{12, 8});
    view->SetHeadHeight(-40);
    view->SetPixelOffset(POINT{3, -2});
    // The command takes the code and the variant and answers 1 once the picture is made and listed
    // with the view.
    ASSERT_EQ(1, view->OnCommand(35, 135, 2));
    ASSERT_EQ(1, view->FlowTextCount());
    CFlowTextPic* picture = static_cast<CFlowTextPic*>(view->GetFlowText(0));
    EXPECT_EQ(135, picture->GetCode());
    EXPECT_EQ(2, picture->GetVariant());
    POINT tile = {12, 8}, pixel = {0, 0};
    m_map->TileToPixel(&tile, &pixel);
    // The start is the tile's pixel plus the view's offset (3, -2); vertically the head height of
    // -40 and a fixed 20 come on top. That makes 3 to the right and 22 above the tile's pixel.
    const int sx = int(pixel.x) + 3, sy = int(pixel.y) - 2 - 40 + 20;
    EXPECT_EQ(sx, picture->GetPosition().x);
    EXPECT_EQ(sy, picture->GetPosition().y);
    EXPECT_TRUE(picture->IsStarted());
    for (int t = 1; t <= 83; ++t) {
        Tick(30);
        ASSERT_EQ(1, view->FlowTextCount()) << "tick " << t;
        // The first tick lands on entry 7 and the 83rd on entry 89. The next tick reaches entry
        // 90, in which the view removes the picture.
        const int entry = 6 + t;
        // Each position is worked out from the start point and not from the one before, so
        // rounding does not add up. The sum is made in float and cut to an integer afterwards;
        // cutting the offset first could differ by a pixel.
        EXPECT_EQ(int(float(sx) + g_FlowArcX[entry]), picture->GetPosition().x) << "entry " << entry;
        EXPECT_EQ(int(float(sy) - g_FlowArcY[entry]), picture->GetPosition().y) << "entry " << entry;
        EXPECT_EQ(0, picture->GetAlpha());
    }
    DecodeMagic(kFlowPicture);
    m_rec->Forget();
    picture->Draw(m_rec.get(), nullptr, 4, 0);
    ASSERT_EQ(1u, m_rec->draws.size());
    EXPECT_EQ(picture->GetPosition().x - m_map->GetViewOriginX() - 11, m_rec->draws[0].x);
    EXPECT_EQ(picture->GetPosition().y - m_map->GetViewOriginY() - 9, m_rec->draws[0].y);
    Tick(30);
    EXPECT_EQ(0, view->FlowTextCount());
    EXPECT_EQ(timersBefore, LiveTimers());

    // Refused: a record of another size; the command answers 0 and lists nothing.
    CFlowTextPic* odd = new CFlowTextPic(view);
    FlowTextPicParams p;
    memset(&p, 0, sizeof p);
    p.text.interval = 30;
    // The size has to match exactly: four bytes fewer and four bytes more are both refused.
    EXPECT_FALSE(odd->Create(&p, int(sizeof p) - 4));
    EXPECT_FALSE(odd->Create(&p, int(sizeof p) + 4));
    odd->Release();
}

TEST_F(OverlayTest, ThePictureCacheLooksUpCodesAndKeepsOneSpritePerKey) {
    ASSERT_TRUE(OpenParts());
    struct Case {
        int code, pictureId;
    };
    // Known codes first, then codes without a picture, which answer 0. Among these are the
    // neighbours 134 and 217 as well as negative and far too large values.
    const Case cases[] = {{135, 10148}, {136, 10148}, {149, 10145}, {205, 10153}, {206, 10171}, {215, 10155},
                          {216, 10155}, {134, 0},     {217, 0},     {0, 0},       {511, 0},     {600, 0},
                          {-1, 0},      {INT_MIN, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.pictureId, g_FlowPicCache.Lookup(c.code)) << c.code;
    CFlowPicMagic* a = g_FlowPicCache.Get(135, 0);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, g_FlowPicCache.Get(135, 0));
    EXPECT_EQ(kFlowPicture, a->GetResID());
    // Codes 135 and 136 show the same picture, but the key is the code together with the variant.
    // The three keys therefore have three sprites, each with its own reference to the picture.
    CFlowPicMagic* b = g_FlowPicCache.Get(136, 0);
    CFlowPicMagic* c = g_FlowPicCache.Get(135, 1);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(3, MagicRefs(kFlowPicture));
    // A code without a picture still gets a sprite, with id 0, and takes up an entry of the cache
    // like the others.
    CFlowPicMagic* none = g_FlowPicCache.Get(600, 0);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, none->GetResID());
    EXPECT_EQ(4, g_FlowPicCache.Size());
    g_FlowPicCache.Clear();
    EXPECT_EQ(0, g_FlowPicCache.Size());
    EXPECT_EQ(0, MagicRefs(kFlowPicture));
}

// The keys come from the modules: beyond its bound the cache lets the least recently used
// sprite go, never one a floating picture still holds; its picture reference goes with it.
TEST_F(OverlayTest, ThePictureCacheKeepsItsBoundWithoutFreeingAHeldSprite) {
    ASSERT_TRUE(OpenParts());
    creaturetest::TestView* view = NewView();
    // A floating picture holds (135, 1) from its creation to its end.
    ASSERT_EQ(1, view->OnCommand(35, 135, 1));
    ASSERT_TRUE(g_FlowPicCache.Contains(135, 1));
    // With the held key this fills the cache exactly to its bound. The variants start at 100 to
    // stay clear of the held variant 1.
    for (int v = 100; v < 100 + FLOW_PIC_CACHE_CAP - 1; ++v) ASSERT_NE(nullptr, g_FlowPicCache.Get(135, v));
    EXPECT_EQ(FLOW_PIC_CACHE_CAP, g_FlowPicCache.Size());
    EXPECT_EQ(FLOW_PIC_CACHE_CAP, MagicRefs(kFlowPicture));
    g_FlowPicCache.Get(135, 100);  // the oldest unheld key, used again
    // One key too many. The least recent, (135, 1), is held and (135, 100) has just been used
    // again, so (135, 101) is the one to go.
    ASSERT_NE(nullptr, g_FlowPicCache.Get(136, 0));
    EXPECT_EQ(FLOW_PIC_CACHE_CAP, g_FlowPicCache.Size()) << "bounded";
    EXPECT_EQ(FLOW_PIC_CACHE_CAP, MagicRefs(kFlowPicture)) << "the evicted sprite gave its picture back";
    EXPECT_TRUE(g_FlowPicCache.Contains(135, 1)) << "held by the live picture, though the least recent";
    EXPECT_TRUE(g_FlowPicCache.Contains(135, 100)) << "used again";
    EXPECT_FALSE(g_FlowPicCache.Contains(135, 101)) << "the least recently used unheld key went";
    EXPECT_TRUE(g_FlowPicCache.Contains(136, 0));
    // The picture draws its held sprite all its life; once it ends its key may go too.
    for (int i = 0; i < 120; ++i) Tick(30);
    EXPECT_EQ(0, view->FlowTextCount());
    // The picture has ended by now, its 84 ticks being fewer than the 120 run, so the next new key
    // can push out (135, 1).
    ASSERT_NE(nullptr, g_FlowPicCache.Get(137, 0));
    EXPECT_FALSE(g_FlowPicCache.Contains(135, 1));
    EXPECT_EQ(FLOW_PIC_CACHE_CAP, g_FlowPicCache.Size());
    g_FlowPicCache.Clear();
    EXPECT_EQ(0, MagicRefs(kFlowPicture));
}

// Every key held at once: a new key's sprite is made and answered even though the cache then
// goes past its bound (no other entry may go), each picture draws its own live sprite, and
// each Hold and Unhold counts its own key, so that the bound comes back as the pictures end.
TEST_F(OverlayTest, ThePictureCacheAnswersANewKeyWhileEveryKeyIsHeld) {
    ASSERT_TRUE(OpenParts());
    ASSERT_TRUE(BuildFlowArc());
    DecodeMagic(kFlowPicture);
    // One more than the bound, so the last picture asks for a key when no entry can be dropped.
    const int pictures = FLOW_PIC_CACHE_CAP + 1;
    std::vector<TestView*> views;
    for (int v = 0; v < pictures; ++v) {
        // One view per picture, because texts of one view would wait for each other and not all be
        // started. The tiles fill rows of 16 from (2, 2).
        views.push_back(NewView(1, POINT{2 + v % 16, 2 + v / 16}));
        ASSERT_EQ(1, views.back()->OnCommand(35, 135, v)) << "variant " << v;
        EXPECT_TRUE(g_FlowPicCache.Contains(135, v)) << "variant " << v;
    }
    // The bound gives way to held sprites: dropping one would leave a picture drawing a freed
    // object.
    EXPECT_EQ(pictures, g_FlowPicCache.Size()) << "past the bound while every key is held";
    EXPECT_EQ(pictures, MagicRefs(kFlowPicture));
    // The cache answers the newest key's own sprite, again and again, and keeps it.
    CFlowPicMagic* newest = g_FlowPicCache.Get(135, pictures - 1);
    ASSERT_NE(nullptr, newest);
    EXPECT_EQ(newest, g_FlowPicCache.Get(135, pictures - 1));
    EXPECT_EQ(kFlowPicture, newest->GetResID());
    // Each picture draws one frame of 22 x 18, anchored at (11, 9).
    for (int v = 0; v < pictures; ++v) {
        CFlowTextPic* picture = static_cast<CFlowTextPic*>(views[size_t(v)]->GetFlowText(0));
        ASSERT_NE(nullptr, picture);
        ASSERT_TRUE(picture->IsStarted());
        m_rec->Forget();
        picture->Draw(m_rec.get(), nullptr, 4, 0);
        ASSERT_EQ(1u, m_rec->draws.size()) << "variant " << v;
        EXPECT_EQ(picture->GetPosition().x - m_map->GetViewOriginX() - 11, m_rec->draws[0].x) << "variant " << v;
        EXPECT_EQ(picture->GetPosition().y - m_map->GetViewOriginY() - 9, m_rec->draws[0].y) << "variant " << v;
    }
    EXPECT_EQ(pictures, g_FlowPicCache.Size());
    // The first picture ends: its key was held once, so its Unhold lets it go, and the cache
    // is back at its bound; the newest key (held by its own picture) stays.
    views[0]->ReleaseFlowTexts();
    // Ending one picture is enough to shrink the cache, without a further Get: letting go of a key
    // while the cache is over its bound removes the entry at once.
    EXPECT_EQ(FLOW_PIC_CACHE_CAP, g_FlowPicCache.Size());
    EXPECT_FALSE(g_FlowPicCache.Contains(135, 0));
    EXPECT_TRUE(g_FlowPicCache.Contains(135, pictures - 1));
    EXPECT_EQ(FLOW_PIC_CACHE_CAP, MagicRefs(kFlowPicture));
    // The newest picture ends: its own key is unheld and, the least recent once other keys are
    // used, goes first.
    views[size_t(pictures - 1)]->ReleaseFlowTexts();
    // The cache is full and the newest key is the only one not held, so making room for this key
    // has to take that one.
    ASSERT_NE(nullptr, g_FlowPicCache.Get(136, 0));
    EXPECT_EQ(FLOW_PIC_CACHE_CAP, g_FlowPicCache.Size());
    EXPECT_FALSE(g_FlowPicCache.Contains(135, pictures - 1)) << "its Unhold found its own key";
    EXPECT_TRUE(g_FlowPicCache.Contains(135, pictures - 2)) << "still held by its picture";
    // Every picture ends: every key is free, and new keys push the old ones out.
    for (TestView* view : views) view->ReleaseFlowTexts();
    // As many new keys as the cache can hold, so that none of the old ones has room to stay.
    for (int v = 0; v < FLOW_PIC_CACHE_CAP; ++v) ASSERT_NE(nullptr, g_FlowPicCache.Get(137, v));
    EXPECT_EQ(FLOW_PIC_CACHE_CAP, g_FlowPicCache.Size());
    for (int v = 0; v < pictures; ++v) EXPECT_FALSE(g_FlowPicCache.Contains(135, v)) << "variant " << v;
    g_FlowPicCache.Clear();
    EXPECT_EQ(0, MagicRefs(kFlowPicture));
}

// Load, release, load: the library's release takes the glyph sprites and the floating
// pictures' sprites with it, and the next load starts clean.
TEST_F(OverlayTest, LoadReleaseLoad) {
    // The second pass repeats the first one's checks on the state left by ViewCoreShutDown. A
    // sprite or reference that survived the release would show up in its counts.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("load " + std::to_string(pass + 1));
        ASSERT_TRUE(OpenParts());
        EXPECT_EQ(0, g_FlowPicCache.Size());
        EXPECT_EQ(nullptr, g_GlyphSprites.setA[0][0]);
        BuildGlyphSprites(g_GlyphSprites, true);
        ASSERT_TRUE(BuildFlowArc());
        ASSERT_NE(nullptr, g_FlowPicCache.Get(135, 0));
        EXPECT_EQ(1, MagicRefs(kFlowPicture));
        EXPECT_EQ(1, MagicRefs(GLYPH_PREFIX7_MAGIC));
        EXPECT_EQ(1, MagicRefs(GlyphMagicId(11, 4) + 1));
        ViewCoreShutDown();
        EXPECT_EQ(0, g_FlowPicCache.Size());
        EXPECT_EQ(nullptr, g_GlyphSprites.prefix[7]);
        EXPECT_EQ(nullptr, g_GlyphSprites.setB[11][4]);
        // Sets the library's global again after the shutdown, before the next pass opens the parts
        // or TearDown runs.
        ViewCoreSetGlobal(&g_Global);
    }
}

}  // namespace
}  // namespace creaturetest

// ---- an image ---------------------------------------------------------------------------------

namespace creaturetest {
namespace {

// A ring of w x w pixels (palette indices 1..7 towards its edge), for a visible aura.
rlewriter::IndexedPicture Ring(int w, int shift) {
    // Index 0 is the key colour, so what the loops below do not touch stays transparent.
    rlewriter::IndexedPicture p;
    p.width = p.height = w;
    p.key = 0;
    p.indices.assign(size_t(w) * size_t(w), 0);
    // For w = 64 the radius is 28 less the shift, so shifts 0 to 3 give rings of radius 28 down to
    // 25.
    const double c = (w - 1) / 2.0, radius = w / 2.0 - 4 - shift;
    for (int y = 0; y < w; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = sqrt((x - c) * (x - c) + (y - c) * (y - c));
            const double t = fabs(d - radius);
            // Brightest on the circle itself and fading to both sides: a distance of 0 gives index
            // 7, a distance of 3.4 gives 7 - 6 = 1. The limit of 3.5 keeps the result from
            // reaching 0, the key.
            if (t < 3.5) p.indices[size_t(y) * size_t(w) + size_t(x)] = uint8_t(7 - int(t * 2));
        }
    return p;
}

// A harness view on a demo map, with an aura of three copies and two rising numbers; the frame
// is written as a .bmp beside the test program, and as a JPEG into $CLIENT_TEST_IMAGES when
// that is set (to be looked at).
TEST_F(OverlayTest, AViewOnTheDemoMapWithAnAuraAndRisingNumbers) {
    // Replaces the fixture's plain aura, which has to happen before OpenParts. The shift f % 4
    // makes the ring shrink and jump back three times over the 12 frames.
    objtest::Animation ring;
    ring.palette = {0, 0x0010, 0x0218, 0x041F, 0x07FF, 0x87FF, 0xC7FF, 0xFFFF};
    for (int f = 0; f < 12; ++f) ring.frames.push_back(Ring(64, f % 4));
    m_layout.magics[kAura] = ring;
    for (int i = 0; i < 4; ++i) {
        PartSpec part;
        part.id = 100 + i;
        part.width = 24 - 4 * (i % 2);
        part.height = 40 - 8 * i;
        part.y = 6 * i;
        part.x = 2 * (i % 2);
        part.index = 3 + i;
        AddPart(part);
    }
    ASSERT_TRUE(OpenParts());
    BuildGlyphs();

    POINT middle = {0, 0}, pixel = {0, 0};
    ASSERT_TRUE(UseDemoMap(&middle));
    // Read after UseDemoMap, so that positions and drawing refer to the demo map.
    IMapView* demo = m_map;
    demo->TileToPixel(&middle, &pixel);
    TestView* view = NewView(1, middle);
    for (int i = 0; i < 4; ++i) ASSERT_EQ(1, view->OnCommand(7, 2 * i, 100 + i));
    DecodeModules(view);
    AttachParams aura = Params(kAura, 0, -1, -1, 3);
    // Half of the 64 pixel ring, which centres it on the view's point; the offset then lifts it by
    // 20.
    aura.effect.nAnchorX = aura.effect.nAnchorY = 32;
    aura.effect.nOffsetY = -20;
    CAttachLoopObj* glow = view->CreateAttachObj(aura);
    ASSERT_NE(nullptr, glow);
    DecodeMagic(kAura);
    CFlowText* hit = NewText(view, TextParams(-375, 0, 0, int(pixel.x) - 10, int(pixel.y) - 50));
    CFlowText* heal = NewText(view, TextParams(42, 1, 4, int(pixel.x) + 30, int(pixel.y) - 40));
    ASSERT_TRUE(hit && heal);
    // The second number comes right after the first, so it has to wait a moment for the spacing.
    // These 360 ms bring it past its start and move both numbers and the aura along.
    for (int t = 0; t < 12; ++t) Tick(30);
    ASSERT_TRUE(hit->IsStarted() && heal->IsStarted());

    auto drawGround = [&] { demo->Draw(m_canvas, nullptr); };
    drawGround();
    const int ox = demo->GetViewOriginX(), oy = demo->GetViewOriginY();
    const POINT point = {pixel.x - ox, pixel.y - oy};
    std::vector<WORD> ground;
    // Keeps the bare ground, row by row at index y * 800 + x, as the picture that the finished
    // frame is compared with.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) ground.push_back(m_canvas->GetPixel(x, y));
    // Copies of draw order 0 go behind the body and those of order 1 in front of it, so the aura
    // is drawn in two passes around the view.
    for (int s = 0; s < glow->GetSubCount(); ++s)
        if (glow->GetDrawOrder(s) == 0) glow->Draw(m_canvas, &point, 0, s);
    view->Draw(m_canvas, &point, 0);
    for (int s = 0; s < glow->GetSubCount(); ++s)
        if (glow->GetDrawOrder(s) == 1) glow->Draw(m_canvas, &point, 0, s);
    hit->Draw(m_canvas, &point, 4, 0);
    heal->Draw(m_canvas, &point, 4, 0);
    // Counts the pixels in a rectangle that differ from the bare ground. The right and bottom
    // edges are excluded, and parts outside the 800 x 600 canvas are skipped.
    auto changed = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (x >= 0 && y >= 0 && x < 800 && y < 600 && m_canvas->GetPixel(x, y) != ground[size_t(y) * 800 + x]) ++n;
        return n;
    };
    // The limits here and for the number are low on purpose of scale: they show that something was
    // drawn at the place, not which pixels.
    EXPECT_GT(changed(int(point.x) - 40, int(point.y) - 60, int(point.x) + 40, int(point.y) + 20), 200) << "aura and body";
    const POINT at = hit->GetPosition();
    EXPECT_GT(changed(at.x - ox - 30, at.y - oy - 10, at.x - ox + 30, at.y - oy + 10), 100) << "the number -375";
    std::vector<uint16_t> frame;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) frame.push_back(m_canvas->GetPixel(x, y));
    EXPECT_TRUE(testsupport::WriteFileBytes(testsupport::BesideTheProgram("overlays-demo-map.bmp"),
                                            testsupport::Rgb565Bmp(800, 600, frame.data())));
    if (const char* dir = getenv("CLIENT_TEST_IMAGES")) {
        const std::string file = std::string(dir) + "/overlays_demo_map.jpg";
        EXPECT_EQ(1, SaveScreenshotJpeg(m_canvas, file.c_str(), 90)) << file;
    }

    // As the test releases the view itself, the harness's list is emptied first.
    m_views.clear();
    view->Release();
}

}  // namespace
}  // namespace creaturetest
