// Animated objects made by the item class factory, on the manual clock with the timer axis's
// list checked at each step: the frame loop while the picture is loaded, the discrete play and
// pause cycle (also LoadPicture(0) while paused), commands and properties, the brightened
// variant, hit tests and what destruction gives back.
#include "CAni.h"
#include "CAniObj.h"
#include "CItemClassFactory.h"
#include "CPaletteVariantCache.h"
#include "CViewResources.h"
#include "DataArchive.h"
#include "GameObjects.h"
#include "RecordingCanvas.h"
#include "ViewObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using namespace objtest;
using shelltest::Trace;

namespace {

const int kLoop = 7001;      // 3 frames, 80 ms, no pause
const int kDiscrete = 7002;  // 4 frames of 12 x 10, 100 ms, pause 2000 ms
const int kNoPause = 7003;   // 2 frames, 50 ms, pause 0
const int kSparse = 7004;    // one 8 x 4 frame, every other column transparent

// Lays out four animations that differ in frame count, pause and transparency, and gives the tests
// short ways to make an object, to read the reference count of its picture and to list its timers
// as text.
class AniObjTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        Layout layout;
        // After the id come the interval, the pause and the anchor: the tests read 80 ms back from
        // this record and subtract (6, 9) from the frame offsets.
        layout.data.anis.push_back({kLoop, 80, 0, 6, 9, -1, -1, 1, 1, std::string()});
        layout.data.anis.push_back({kDiscrete, 100, 2000, 0, 0, 0, 0, 0, 0, std::string("\x03\xFE\x02\x02\x81\x07\x01\x01\x02", 9)});
        layout.data.anis.push_back({kNoPause, 50, 0, 0, 0, 0, 0, 0, 0, std::string()});
        layout.data.anis.push_back({kSparse, 0, 0, 2, 1, 0, 0, 0, 0, std::string()});
        Animation three;
        three.frames = {Solid(10, 8, 1), Solid(10, 8, 2), Solid(10, 8, 3)};
        // A different offset for each frame, so a frame drawn with the offset of another one lands
        // in the wrong place and is noticed.
        three.offsets = {{1, 2}, {3, 4}, {5, 6}};
        layout.anis[kLoop] = three;
        Animation four;
        for (int i = 0; i < 4; ++i) four.frames.push_back(Solid(12, 10, 1 + i));
        layout.anis[kDiscrete] = four;
        Animation two;
        two.frames = {Solid(4, 4), Solid(4, 4)};
        layout.anis[kNoPause] = two;
        Animation sparse;
        sparse.frames = {Solid(8, 4, 3, 2)};
        layout.anis[kSparse] = sparse;
        ASSERT_TRUE(Open(layout));
    }

    // The record is nothing but the four bytes of the resource id. The cast is unchecked, so
    // classId must name a class derived from CAniObj. The caller has to release the object.
    CAniObj* Make(int classId, int id) {
        int32_t record = id;
        return static_cast<CAniObj*>(m_factory.CreateItem(classId, &record, 4));
    }
    // The cache keys object animations by id + PIC_KEY_ANI. The tests tell two idle states apart:
    // -1 before the picture was ever loaded, and 0 once it was loaded and given back.
    int Refs(int id) { return g_ViewResources.PicCache().GetRefCount(id + PIC_KEY_ANI); }
    std::vector<std::string> Names(ITimerSink* sink) {
        std::vector<std::string> names;
        // One text per timer, in the form "id interval name", such as "0 80
        // ViewCore!!CAniObj::AddToTimeAxis", so a failed comparison shows the whole timer.
        for (const Timer& t : TimersOf(sink)) names.push_back(std::to_string(t.id) + " " + std::to_string(t.interval) + " " + t.name);
        return names;
    }

    CItemClassFactory m_factory;
};

TEST_F(AniObjTest, FramesLoopWhileThePictureIsLoaded) {
    CAniObj* obj = Make(ITEM_CLASS_ANI_OBJ, kLoop);
    ASSERT_NE(nullptr, obj);
    EXPECT_EQ(3, obj->GetClassID());
    EXPECT_EQ(100, obj->GetDrawLayer());
    EXPECT_EQ(0x2000, obj->GetTileFlags());
    EXPECT_EQ(kLoop, obj->GetResID());
    EXPECT_EQ(80, obj->GetInterval());
    // Nothing runs and nothing is held before the map view loads the picture.
    EXPECT_TRUE(Names(obj).empty());
    EXPECT_EQ(-1, Refs(kLoop));
    EXPECT_EQ(Rect(0, 0, 0, 0), obj->GetRect());

    ASSERT_TRUE(obj->LoadPicture(1));
    EXPECT_EQ(1, Refs(kLoop));
    EXPECT_EQ(std::vector<std::string>{"0 80 ViewCore!!CAniObj::AddToTimeAxis"}, Names(obj));
    // Frame 0 is 10 x 8 at offset (1, 2); less the anchor (6, 9) this gives (-5, -7, 5, 1),
    // relative to the draw point.
    EXPECT_EQ(Rect(1 - 6, 2 - 9, 11 - 6, 10 - 9), obj->GetRect());
    // The object starts at frame 0, so the third tick wraps the three frames and the fourth shows
    // frame 1 again.
    const int frames[] = {1, 2, 0, 1};
    for (int f : frames) {
        Tick(80);
        EXPECT_EQ(f, obj->GetFrame());
    }
    EXPECT_TRUE(obj->LoadPicture(0));
    EXPECT_TRUE(Names(obj).empty());
    EXPECT_EQ(0, Refs(kLoop));
    // With the timer gone the clock can move on and the frame stays at 1.
    Tick(80);
    EXPECT_EQ(1, obj->GetFrame());
    // Without a picture LoadPicture(0) answers true and does nothing.
    EXPECT_TRUE(obj->LoadPicture(0));
    obj->Release();
    EXPECT_EQ(0, LiveTimers());
}

// Timer 0 steps the frames and timer 1 measures the pause. The full list is compared at each
// stage, so a cycle that left both running, or neither, would fail. Both discrete classes go
// through the same steps and differ here in the name of the pause timer.
TEST_F(AniObjTest, TheDiscreteCyclePlaysOnceHidesForThePauseAndPlaysAgain) {
    const struct {
        int classId;
        const char* pauseName;
    } classes[] = {{ITEM_CLASS_ANI_DISCRETE, "1 2000 ViewCore!!CAniObjDiscrete::OnTimer"},
                   {ITEM_CLASS_ANI_MULTI_OCC_DISCRETE, "1 2000 ViewCore!!CAniObjMultiOccDiscrete::OnTimer"}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.classId);
        CAniObj* obj = Make(c.classId, kDiscrete);
        ASSERT_NE(nullptr, obj);
        EXPECT_EQ(c.classId, obj->GetClassID());
        ASSERT_TRUE(obj->LoadPicture(1));
        // Loading the picture does not decode it; without this step the later check for a painted
        // pixel would have no pixels to rely on.
        Decode(obj->GetHeldPicture());
        POINT tile = {3, 3};
        ASSERT_TRUE(m_map->AddItem(&tile, obj, 0));
        const POINT origin = {0, 0};
        const std::vector<std::string> playing = {"0 100 ViewCore!!CAniObj::AddToTimeAxis"};
        EXPECT_EQ(playing, Names(obj));
        for (int f : {1, 2, 3}) {
            Tick(100);
            EXPECT_EQ(f, obj->GetFrame());
            EXPECT_EQ(playing, Names(obj));
        }
        // Records the rectangle of the visible frame. The update during the pause needs it, as
        // that is the area to be repainted once the object hides.
        obj->UpdateDirtyRect(m_canvas, &origin);
        Tick(100);  // wraps to frame 0: hidden for the pause
        EXPECT_EQ(0, obj->GetFrame());
        EXPECT_TRUE(obj->IsPaused());
        EXPECT_EQ(std::vector<std::string>{c.pauseName}, Names(obj));
        // Not drawn; the last rectangle is invalidated and no new one recorded.
        m_canvas->Fill(0);
        POINT at = {100, 100};
        obj->Draw(m_canvas, &at, 0);
        EXPECT_EQ(0, m_canvas->GetPixel(100, 100));
        // Clears the invalid areas collected so far, so the count of 1 belongs to the hidden
        // update alone.
        m_canvas->ResetInvalid();
        obj->UpdateDirtyRect(m_canvas, &origin);
        EXPECT_EQ(1, m_canvas->GetInvalidCount());
        viewcoretest::RectList list;
        obj->FlushDirtyRect(&list);
        EXPECT_EQ(1u, list.m_rects.size());
        // A second update in the same pause finds no recorded rectangle left, so nothing more is
        // invalidated.
        m_canvas->ResetInvalid();
        obj->UpdateDirtyRect(m_canvas, &origin);
        obj->FlushDirtyRect(&list);
        EXPECT_EQ(0, m_canvas->GetInvalidCount());

        // One millisecond short of the 2000 ms pause, to pin down the exact end of it.
        Tick(1999);
        EXPECT_TRUE(obj->IsPaused());
        Tick(1);  // the pause ends: frame 0 shows and the frames run again
        EXPECT_FALSE(obj->IsPaused());
        EXPECT_EQ(playing, Names(obj));
        obj->Draw(m_canvas, &at, 0);
        EXPECT_NE(0, m_canvas->GetPixel(100, 100));
        Tick(100);
        EXPECT_EQ(1, obj->GetFrame());

        // LoadPicture(0) while paused stops the pause timer and clears paused; (1) plays.
        for (int i = 0; i < 3; ++i) Tick(100);
        ASSERT_TRUE(obj->IsPaused());
        EXPECT_TRUE(obj->LoadPicture(0));
        EXPECT_FALSE(obj->IsPaused());
        EXPECT_TRUE(Names(obj).empty());
        ASSERT_TRUE(obj->LoadPicture(1));
        EXPECT_EQ(playing, Names(obj));
        // The play went on from frame 0, where the pause had left it, so one interval leads to
        // frame 1.
        Tick(100);
        EXPECT_EQ(1, obj->GetFrame());

        // Released while paused: both timers go.
        for (int i = 0; i < 3; ++i) Tick(100);
        ASSERT_TRUE(obj->IsPaused());
        // The object leaves the cell before its release, as the map would otherwise go on listing
        // a destroyed item.
        m_map->RemoveItem(&tile, obj, 0);
        obj->Release();
        EXPECT_EQ(0, LiveTimers());
        EXPECT_EQ(0, Refs(kDiscrete));
    }
}

TEST_F(AniObjTest, ADiscreteObjectWithoutPauseLoops) {
    CAniObj* obj = Make(ITEM_CLASS_ANI_DISCRETE, kNoPause);
    ASSERT_TRUE(obj->LoadPicture(1));
    // Two frames and five ticks give 1, 0, 1, 0, 1. Both wraps are passed without a pause, and the
    // one frame timer stays set.
    for (int i = 0; i < 5; ++i) {
        Tick(50);
        EXPECT_FALSE(obj->IsPaused());
        EXPECT_EQ(1u, TimersOf(obj).size());
    }
    EXPECT_EQ(1, obj->GetFrame());
    obj->Release();
}

// Command 1 writes a property and command 2 reads it; property 1 is the name and property 2 its
// colour. The value travels as a pointer cast to INT_PTR, so its type has to match the property.
TEST_F(AniObjTest, CommandsAndProperties) {
    CAniObj* plain = Make(ITEM_CLASS_ANI_OBJ, kLoop);
    CAniObjNamed* named = static_cast<CAniObjNamed*>(Make(ITEM_CLASS_ANI_NAMED, kLoop));
    ASSERT_NE(nullptr, named);
    EXPECT_EQ(32, named->GetClassID());
    EXPECT_EQ(100, named->GetDrawLayer());
    EXPECT_EQ(0xFFFF, named->GetNameColor());  // white at construction

    // Command 0 has a line of its own, and the other unknown ids share one. The spelling "Unknow"
    // is part of the expected text, which is compared as a whole.
    struct Case {
        int id;
        const char* line;
    } refused[] = {{0, "ERROR: CAniObj::OnCommand(): Command is not implemented, ID = 0"},
                   {3, "ERROR: CAniObj::OnCommand(): Unknow Command ID = 3"},
                   {-1, "ERROR: CAniObj::OnCommand(): Unknow Command ID = -1"},
                   {99, "ERROR: CAniObj::OnCommand(): Unknow Command ID = 99"}};
    for (const Case& c : refused) {
        Trace().Clear();
        EXPECT_EQ(0, named->OnCommand(c.id, 1, 0));
        EXPECT_EQ(std::vector<std::string>{c.line}, Trace().Lines());
    }
    WORD colour = 0xF800;
    EXPECT_EQ(1, named->OnCommand(1, 2, INT_PTR(&colour)));
    WORD back = 0;
    EXPECT_EQ(1, named->OnCommand(2, 2, INT_PTR(&back)));
    EXPECT_EQ(0xF800, back);
    // The numbers on both sides of the valid range 1 to 2, refused for writing and for reading.
    for (INT_PTR property : {INT_PTR(0), INT_PTR(3), INT_PTR(-1)}) {
        EXPECT_EQ(0, named->OnCommand(1, property, INT_PTR(&colour))) << property;
        EXPECT_EQ(0, named->OnCommand(2, property, INT_PTR(&back))) << property;
    }
    // The name is cut at 36 characters.
    const std::string longName(50, 'n');
    EXPECT_EQ(1, named->OnCommand(1, 1, INT_PTR(longName.c_str())));
    // No buffer size is passed with the read, so the caller must have room for 36 characters and
    // the terminator.
    char name[64] = {};
    EXPECT_EQ(1, named->OnCommand(2, 1, INT_PTR(name)));
    EXPECT_EQ(std::string(36, 'n'), name);
    // The plain class answers its properties without doing anything.
    EXPECT_EQ(1, plain->OnCommand(1, 1, INT_PTR(longName.c_str())));
    // SetColor and GetColor keep a colour of their own.
    named->SetColor(0xFF0000);
    EXPECT_EQ(0xFF0000u, named->GetColor());
    EXPECT_EQ(0xF800, named->GetNameColor());
    plain->Release();
    named->Release();
}

TEST_F(AniObjTest, TheBrightenedVariantIsFetchedAtEachDrawAlsoAfterItsEviction) {
    CAniObj* obj = Make(ITEM_CLASS_ANI_OBJ, kLoop);
    EXPECT_FALSE(obj->EnableColorVariant(1, 1));  // no picture yet
    ASSERT_TRUE(obj->LoadPicture(1));
    Decode(obj->GetHeldPicture());
    ASSERT_TRUE(obj->EnableColorVariant(1, 1));
    // Frame 0 is filled with index 1, so this palette entry is the colour each of its pixels has
    // without the variant.
    const WORD own = obj->GetHeldPicture()->GetPalette()[1];
    POINT at = {50, 50};
    m_canvas->Fill(0);
    obj->Draw(m_canvas, &at, 0);
    // The top left pixel of frame 0: 50 + 1 - 6 = 45 across and 50 + 2 - 9 = 43 down.
    const WORD drawn = m_canvas->GetPixel(50 + 1 - 6, 50 + 2 - 9);
    EXPECT_EQ(TransformColour(own, 0), drawn);
    EXPECT_TRUE(g_PaletteVariantCache.Contains(kLoop + PIC_KEY_ANI, 0, -1, 0));

    // 101 other palettes evict the object's; the next draw builds it again from the own colours.
    const WORD colours[2] = {1, 2};
    // The number is tied to the capacity of the cache. Should it grow enough to keep all of these
    // beside the object's entry, the check below would fail and the loop would need more keys.
    for (int key = 1; key <= 101; ++key) g_PaletteVariantCache.Get(key, 0, -1, colours, 2, 0);
    EXPECT_FALSE(g_PaletteVariantCache.Contains(kLoop + PIC_KEY_ANI, 0, -1, 0));
    m_canvas->Fill(0);
    obj->Draw(m_canvas, &at, 0);
    EXPECT_EQ(drawn, m_canvas->GetPixel(50 + 1 - 6, 50 + 2 - 9));

    // Giving the picture back restores the own palette.
    EXPECT_TRUE(obj->LoadPicture(0));
    EXPECT_FALSE(obj->IsVariant());
    // No Decode follows this load: the pixel check expects the picture kept by the cache to be
    // drawable at once.
    ASSERT_TRUE(obj->LoadPicture(1));
    m_canvas->Fill(0);
    obj->Draw(m_canvas, &at, 0);
    EXPECT_EQ(own, m_canvas->GetPixel(50 + 1 - 6, 50 + 2 - 9));
    obj->Release();
}

// Each frame lands whole at the draw point + its own offset - the anchor: the pixels it paints
// fill exactly its rectangle there, which is also what GetRect answers moved to the point.
TEST_F(AniObjTest, EachFrameLandsWholeAtItsOffsetLessTheAnchor) {
    CAniObj* obj = Make(ITEM_CLASS_ANI_OBJ, kLoop);  // anchor (6, 9); 10 x 8 frames
    ASSERT_TRUE(obj->LoadPicture(1));
    Decode(obj->GetHeldPicture());
    // Notes the draw calls and passes them on to m_canvas, so the test can check both the number
    // of calls and the pixels.
    testsupport::RecordingCanvas rec(m_canvas);
    const POINT at = {50, 60};
    const WORD background = 0;
    const POINT offsets[] = {{1, 2}, {3, 4}, {5, 6}};
    for (int f = 0; f < 3; ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        ASSERT_EQ(f, obj->GetFrame());
        // Frame 0 gives (45, 53, 55, 61) and frame 2 gives (49, 57, 59, 65).
        const RECT expected = Rect(at.x + offsets[f].x - 6, at.y + offsets[f].y - 9, at.x + offsets[f].x - 6 + 10,
                                   at.y + offsets[f].y - 9 + 8);
        m_canvas->Fill(background);
        rec.Forget();
        obj->Draw(&rec, &at, 0);
        EXPECT_EQ(1u, rec.draws.size());
        int painted = 0;
        EXPECT_EQ(expected, PaintedBounds(m_canvas, background, &painted));
        // The bounds alone would miss holes inside the frame; the count of 80 does not.
        EXPECT_EQ(10 * 8, painted) << "every pixel of the frame, and nothing else";
        const RECT r = obj->GetRect();
        EXPECT_EQ(expected, Rect(at.x + r.left, at.y + r.top, at.x + r.right, at.y + r.bottom));
        // One interval moves to the next frame, which the assertion at the top of the loop relies
        // on.
        Tick(80);
    }
    obj->Release();
}

// The rectangles are relative to the draw point, so pixel (x, y) of the frame lies at (x - 2, y -
// 1). The frame covers -2 to 6 across, with 6 itself outside.
TEST_F(AniObjTest, HitTestsMeetOnlyDrawnPixels) {
    CAniObj* obj = Make(ITEM_CLASS_ANI_OBJ, kSparse);  // anchor (2, 1); columns 0, 2, 4, 6 clear
    RECT r = Rect(-2, -1, -1, 0);                       // pixel (0, 0)
    EXPECT_FALSE(obj->HitTest(&r));                     // no picture
    ASSERT_TRUE(obj->LoadPicture(1));
    EXPECT_FALSE(obj->HitTest(&r));                     // not decoded yet
    Decode(obj->GetHeldPicture());
    // Decoded now, but column 0 is transparent, so the answer is still no.
    EXPECT_FALSE(obj->HitTest(&r));
    r = Rect(-1, -1, 0, 0);  // pixel (1, 0)
    EXPECT_TRUE(obj->HitTest(&r));
    // Reaches past the frame on all sides and still has to find the drawn pixels within it.
    r = Rect(-100, -100, 100, 100);
    EXPECT_TRUE(obj->HitTest(&r));
    r = Rect(6, -1, 100, 100);  // beyond the frame
    EXPECT_FALSE(obj->HitTest(&r));
    obj->Release();
}

// Three bytes cannot hold the id, and the refusal must leave the archive at position 0. A full
// read moves it by 4, and writing the item out gives the same id back.
TEST_F(AniObjTest, ShortRecordsAreRefusedAndTheArchiveFormIsTheResourceId) {
    int32_t record = kLoop;
    for (int classId : {ITEM_CLASS_ANI_OBJ, ITEM_CLASS_ANI_MULTI_OCC, ITEM_CLASS_ANI_DISCRETE,
                        ITEM_CLASS_ANI_MULTI_OCC_DISCRETE, ITEM_CLASS_ANI_NAMED}) {
        SCOPED_TRACE(classId);
        EXPECT_EQ(nullptr, m_factory.CreateItem(classId, &record, 3));
        CDataArchive shortArchive(&record, 3);
        EXPECT_EQ(nullptr, m_factory.CreateItem(classId, &shortArchive));
        EXPECT_EQ(0, shortArchive.GetPosition());
        CDataArchive archive(&record, 4);
        CItemObj* item = m_factory.CreateItem(classId, &archive);
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(4, archive.GetPosition());
        int32_t written = 0;
        CDataArchive out(&written, 4);
        EXPECT_TRUE(item->OnSerialize(1, &out));
        EXPECT_EQ(kLoop, written);
        item->Release();
    }
}

TEST_F(AniObjTest, DestructionGivesThePictureBackAndStopsTheTimers) {
    CAniObj* obj = Make(ITEM_CLASS_ANI_DISCRETE, kDiscrete);
    ASSERT_TRUE(obj->LoadPicture(1));
    // The ticks show frames 1, 2, 3 and then wrap to 0, so the object is destroyed with its pause
    // timer pending.
    for (int i = 0; i < 4; ++i) Tick(100);
    ASSERT_TRUE(obj->IsPaused());
    // Deletes through the base class instead of calling Release, so the clean-up has to come from
    // the destructor itself.
    delete static_cast<CItemObj*>(obj);
    EXPECT_EQ(0, LiveTimers());
    EXPECT_EQ(0, Refs(kDiscrete));
}

}  // namespace
