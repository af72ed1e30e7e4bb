// Animations (.mfp, CAni): the header and counts checked against the file, the palette, the
// frame table, loading on first use through the animation loader, and drawing checked pixel by
// pixel.
#include "pictures_support.h"

namespace {

using namespace pictest;

// The one line expected for every content check that refuses a file in Open, whether the fault
// lies in the header, the counts, the palette or the frame table. Reads that fail have their own
// lines, so the two kinds of failure stay apart in the log.
const char* const kInvalid = "ERROR: CAni::Open(): invalid pack file header!";

// The three sizes all differ (7x5, 9x4, 5x8), so a frame returned or drawn in place of another
// shows up in its width, height or pixels. Tests below rely on the count of three: frame 3 is the
// first out of range, and frame 5 wraps to frame 2.
std::vector<rlewriter::IndexedPicture> ThreePictures() {
    return {Picture(7, 5, 1), Picture(9, 4, 2), Picture(5, 8, 3)};
}

// Most tests here follow one path: build the bytes of a file, wrap them in a pack, open a CAni on
// it, ask for a frame so that a load is queued, wait for the loader's finished count, then look at
// frames or pixels. The pack is a local declared before the cache and the animation, so it is
// destroyed after both.
class MfpTest : public PicturesFixture {
protected:
    MfpTest() : PicturesFixture("mfp") {}

    // The file is named 1.mfp inside the pack, and tests must use that name for Open and for the
    // read failures they set up.
    FileSystemPtr PackWith(const std::vector<uint8_t>& bytes) { return OpenPack("ani.fsp", {{"1.mfp", bytes}}); }
};

// Covers what Open alone makes available: header values, palette, sizes and offsets are all
// answered from the tables, before any frame has been loaded.
TEST_F(MfpTest, ReadsTheHeaderPaletteAndFrameTable) {
    aniwriter::MfpLayout layout;
    std::vector<uint16_t> palette = Palette(3, 1);
    // The last two arguments are the offsets of frame 0. Each later frame lies 1 further in x and
    // 2 further in y, so frame 2 is at 12, 24.
    FileSystemPtr pack = PackWith(MfpBytes(ThreePictures(), 4, palette, &layout, 10, 20));
    CPicCache cache(&m_host);
    CAni ani(&cache);
    ASSERT_TRUE(ani.Open(pack.get(), "1.mfp", 200001));
    EXPECT_EQ(ani.GetRequestId(), 200001);
    EXPECT_EQ(ani.GetState(), ANI_STATE_NONE);
    EXPECT_EQ(ani.GetType(), 4);
    EXPECT_EQ(ani.GetFrameCount(), 3);
    EXPECT_EQ(ani.GetDataSize(), layout.dataSize);
    // The stored table offset counts from byte 16, where the counts begin: 12 bytes of counts plus
    // three 2-byte colours give 18, which puts the table at byte 34 of the file.
    EXPECT_EQ(layout.tableOffset, 12 + 2 * 3);
    // Type 4 with three entries: 0-2 from the file, 255 magenta, the rest 0.
    ASSERT_NE(ani.GetPalette(), nullptr);
    EXPECT_EQ(std::vector<WORD>(ani.GetPalette(), ani.GetPalette() + 256), ClientPalette(palette));

    struct Row {
        int frame, width, height, x, y;
    } rows[] = {{0, 7, 5, 10, 20}, {1, 9, 4, 11, 22}, {2, 5, 8, 12, 24}};
    for (const Row& r : rows) {
        EXPECT_EQ(ani.GetFrameWidth(r.frame), r.width);
        EXPECT_EQ(ani.GetFrameHeight(r.frame), r.height);
        // Starting at -1, which no row expects, makes a call that leaves its outputs unwritten
        // fail the comparison.
        int x = -1, y = -1;
        ani.GetFrameOffset(r.frame, &x, &y);
        EXPECT_EQ(x, r.x);
        EXPECT_EQ(y, r.y);
    }
    EXPECT_EQ(ani.GetMinX(), 10);
    EXPECT_EQ(ani.GetMinY(), 20);
    // Relative offsets: frame modulo N, less the smallest offsets.
    int x = -1, y = -1;
    // Frame 5 of 3 wraps to frame 2, whose offset 12, 24 less the minimum 10, 20 gives 2, 4.
    ani.GetFrameOffsetRel(3 + 2, &x, &y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 4);
    // Out of range: 0, or outputs left alone.
    EXPECT_EQ(ani.GetFrameWidth(3), 0);
    EXPECT_EQ(ani.GetFrameHeight(-1), 0);
    // The value -7 marks outputs that must stay as they were. The two calls differ in what they
    // refuse: GetFrameOffset takes no frame from N upwards, while GetFrameOffsetRel wraps those,
    // so only a negative frame is tried on it.
    x = y = -7;
    ani.GetFrameOffset(3, &x, &y);
    ani.GetFrameOffsetRel(-1, &x, &y);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, -7);
    // Opening reads no frame.
    EXPECT_EQ(m_host.BitmapsMade(), 0);
}

TEST_F(MfpTest, OnlyTypeFourCarriesAPalette) {
    // Three colours are handed to MfpBytes for every type, so a null palette here follows from the
    // type and not from an empty colour list. The file must still open.
    for (int type : {0, 3, 5, 6}) {
        FileSystemPtr pack = PackWith(MfpBytes(ThreePictures(), type, Palette(3)));
        CPicCache cache(&m_host);
        CAni ani(&cache);
        ASSERT_TRUE(ani.Open(pack.get(), "1.mfp", 1)) << type;
        EXPECT_EQ(ani.GetPalette(), nullptr) << type;
    }
}

// The checks of Open, each on an otherwise sound type-4 file with 3 palette entries and 3
// frames: header 0..15, counts 16..27, palette 28..33, table 34..81, data from 82.
TEST_F(MfpTest, RefusesCountsAndTablesThatDoNotFitTheFile) {
    aniwriter::MfpLayout layout;
    const std::vector<uint8_t> good = MfpBytes(ThreePictures(), 4, Palette(3), &layout);
    // The changes below poke bytes at fixed positions, such as 34 + 16 for the entry of frame 1.
    // These two checks stop the test if the writer's layout moves, since the changes would then
    // hit other fields.
    ASSERT_EQ(layout.tableStart, 34);
    ASSERT_EQ(layout.dataStart, 82);
    const uint32_t d = uint32_t(layout.dataSize);
    using Bytes = std::vector<uint8_t>;
    // Each entry has a name, a change to a copy of the sound file, and whether Open must still
    // accept it. Byte 16 holds the table offset, 18 the palette count, 20 the data size, 24 the
    // frame count. A table offset of 17 starts the table at byte 33, the last palette byte; 20
    // starts it at 36, so the data would end two bytes past the file. Four colours would fill
    // bytes 28 to 35 and run into the table at 34. With 0x10000000 frames of 16 bytes, the table
    // size is 2^32, which becomes 0 in 32 bits.
    const std::vector<FileChange> changes = {
        {"sound", [](Bytes*) {}, true},
        {"magic", [](Bytes* b) { (*b)[3] = 'X'; }, false},
        {"type 7", [](Bytes* b) { (*b)[8] = 7; }, false},
        {"check 255", [](Bytes* b) { aniwriter::SetU16(b, 10, 255); }, false},
        {"table inside the palette", [](Bytes* b) { aniwriter::SetU16(b, 16, 17); }, false},
        {"table after the palette, data then past the end", [](Bytes* b) { aniwriter::SetU16(b, 16, 20); }, false},
        {"palette count 257", [](Bytes* b) { aniwriter::SetU16(b, 18, 257); }, false},
        {"palette reaching into the table", [](Bytes* b) { aniwriter::SetU16(b, 18, 4); }, false},
        {"data size over the file by one", [d](Bytes* b) { aniwriter::SetU32(b, 20, d + 1); }, false},
        {"data size negative", [](Bytes* b) { aniwriter::SetU32(b, 20, 0xFFFFFFF0u); }, false},
        {"one frame too many", [](Bytes* b) { aniwriter::SetU32(b, 24, 4); }, false},
        {"a huge frame count", [](Bytes* b) { aniwriter::SetU32(b, 24, 0x10000000u); }, false},
        {"frame offset past the data", [d](Bytes* b) { aniwriter::SetU32(b, 34 + 16, d); }, false},
        {"frame size past the data", [d](Bytes* b) { aniwriter::SetU32(b, 34 + 16 * 2 + 4, d); }, false},
        {"frame offset and size wrapping", [](Bytes* b) {
             // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which looks like a small end inside the
             // data. A check on the plain sum would let it through, so the offset has to be judged
             // without relying on that sum.
             aniwriter::SetU32(b, 34 + 16, 0xFFFFFFF0u);
             aniwriter::SetU32(b, 34 + 16 + 4, 0x20u);
         }, false},
        {"bytes after the data", [](Bytes* b) { b->push_back(1); }, true},
    };
    // The first lambda packs the changed bytes, the second opens them and reports the outcome,
    // which is compared with the flag in the list.
    ExpectChanges(good, changes, [this](const Bytes& bytes) { return PackWith(bytes); }, kInvalid,
                  [this](IFileSystem* pack, const FileChange& c) {
                      CPicCache cache(&m_host);
                      CAni ani(&cache);
                      const bool opened = ani.Open(pack, "1.mfp", 1) != FALSE;
                      // A refused file must leave nothing behind, even when the fault sits in the
                      // frame table and is found only after the palette has been passed: no open
                      // file, no frames, no palette.
                      if (!opened) {
                          EXPECT_FALSE(ani.HasFile()) << c.what;
                          EXPECT_EQ(ani.GetFrameCount(), 0) << c.what;
                          EXPECT_EQ(ani.GetPalette(), nullptr) << c.what;
                      }
                      return opened;
                  });
}

// Open makes four reads on a type-4 file, and each case lets 0, 1, 2 or 3 of them succeed before
// the next one fails. The numbers in brackets are part of the expected text, so changing them in
// CAni::Open breaks this test.
TEST_F(MfpTest, EachReadOfOpenThatFailsHasItsLine) {
    const std::vector<uint8_t> good = MfpBytes(ThreePictures(), 4, Palette(3));
    FileSystemPtr pack = OpenPack("ani.fsp", {{"1.mfp", good}, {"gone.mfp", good}});
    struct Case {
        int readsBeforeFailure;
        const char* line;
    } cases[] = {
        {0, "ERROR: CAni::Open(103): read file [1.mfp] failed!"},
        {1, "ERROR: CAni::Open(127): read file [1.mfp] failed!"},
        {2, "ERROR: CAni::Open(148): read file [1.mfp] failed!"},
        {3, "ERROR: CAni::Open(163): read file [1.mfp] failed!"},
    };
    CPicCache cache(&m_host);
    for (const Case& c : cases) {
        // Cleared once per case and not per round: the second round fails at the same read, and
        // the comparison with exactly one line shows that it added nothing.
        m_log.Clear();
        for (int round = 0; round < 2; ++round) {
            packtest::Api().failReads("1.mfp", c.readsBeforeFailure);
            CAni ani(&cache);
            EXPECT_FALSE(ani.Open(pack.get(), "1.mfp", 1)) << c.line;
            EXPECT_FALSE(ani.HasFile());
        }
        // Once per process (per site).
        EXPECT_EQ(m_log.Lines(), std::vector<std::string>{c.line});
    }
    // A count of -1 switches the failing reads off again.
    packtest::Api().failReads("1.mfp", -1);

    m_log.Clear();
    // The two names fail at different steps: none.mfp is not in the pack at all, so getting it
    // fails, while gone.mfp is found but cannot be opened.
    packtest::Api().setMissing("gone.mfp", PACKSTORE_UNOPENABLE);
    for (int round = 0; round < 2; ++round) {
        CAni missing(&cache);
        EXPECT_FALSE(missing.Open(pack.get(), "none.mfp", 1));
        CAni unopenable(&cache);
        EXPECT_FALSE(unopenable.Open(pack.get(), "gone.mfp", 1));
        EXPECT_FALSE(unopenable.HasFile());
    }
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"ERROR: CAni::Open(): get file [none.mfp] failed!",
                                                       "ERROR: CAni::Open(): open file [gone.mfp] failed!"}));
    // Four opens have failed by now, two for each name, yet the host holds only two requests.
    ASSERT_EQ(m_host.Requests().size(), 2u);
    EXPECT_EQ(m_host.Requests()[0].priority, 50);
}

TEST_F(MfpTest, TheFirstDrawQueuesOneLoadAndDrawsNothingUntilItEnds) {
    std::vector<rlewriter::IndexedPicture> pictures = ThreePictures();
    std::vector<uint16_t> palette = Palette(230, 2);
    FileSystemPtr pack = PackWith(MfpBytes(pictures, 4, palette));
    // The loader exists but its worker is not running, so the request stays in the queue and the
    // state and counts can be checked without a race. Start then lets the same request run.
    InstallIdleLoaders();
    CPicCache cache(&m_host);
    CAni ani(&cache);
    ASSERT_TRUE(ani.Open(pack.get(), "1.mfp", 200005));
    auto canvas = BackgroundCanvas(16, 12);
    ani.Draw(canvas->canvas.get(), 1, 1, 0, 0, nullptr, 0);
    ani.Draw(canvas->canvas.get(), 1, 1, 1, 0, nullptr, 0);
    // Frames 0, 1 and 2 have now each been asked for, yet one request is queued: a load covers the
    // whole animation, and the queued state keeps further calls from adding another.
    EXPECT_EQ(ani.GetFrame(2), nullptr);
    EXPECT_EQ(ani.GetState(), ANI_STATE_QUEUED);
    EXPECT_EQ(AniLoader()->GetQueuedCount(), 1);
    EXPECT_EQ(AniLoader()->GetEnqueuedTotal(), 1);
    EXPECT_EQ(rastertest::ReadPixels(canvas->canvas.get()), Untouched(16, 12));

    ASSERT_TRUE(AniLoader()->Start());
    ASSERT_TRUE(WaitAniFinished(1));
    EXPECT_EQ(ani.GetState(), ANI_STATE_LOADED);
    EXPECT_FALSE(ani.HasFile());  // the frames are read once, then the file goes
    EXPECT_EQ(AniLoader()->GetEnqueuedTotal(), 1);
    int sum = 0;
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(ani.GetFrame(i), nullptr);
        EXPECT_EQ(ani.GetFrame(i)->GetWidth(), pictures[size_t(i)].width);
        sum += ani.GetFrame(i)->GetMemorySize();
    }
    // The animation's size is the sum over its frames, and the cache, which holds no other
    // resource here, must be charged the same amount.
    EXPECT_EQ(ani.GetMemorySize(), sum);
    EXPECT_EQ(cache.GetUsedMemory(), sum);
    EXPECT_EQ(AniLoader()->GetEnqueuedTotal(), 1);
}

// Each case draws at 3, 2 on a fresh canvas and compares it with a picture computed from the
// source indices, the palette and the alpha that the call should end up using.
TEST_F(MfpTest, DrawsFramesPixelByPixel) {
    std::vector<rlewriter::IndexedPicture> pictures = ThreePictures();
    std::vector<uint16_t> palette = Palette(230, 2);
    FileSystemPtr pack = PackWith(MfpBytes(pictures, 4, palette));
    StartLoaders();
    CPicCache cache(&m_host);
    CAni ani(&cache);
    ASSERT_TRUE(ani.Open(pack.get(), "1.mfp", 200005));
    // Asking for a frame is what queues the load. Without it the wait below would have nothing to
    // wait for.
    ani.GetFrame(0);
    ASSERT_TRUE(WaitAniFinished(1));
    std::vector<WORD> own = ClientPalette(palette);
    std::vector<WORD> other = rastertest::TestPalette(4);
    const int W = 18, H = 14;
    enum Call { kDraw, kDrawFrame, kDrawFrameAlpha };
    // The first fields are what the call is given, the drawn fields what must come out. For
    // example, Draw with frame 5 must show frame 2, and DrawFrame with flags 2 must blend at 50
    // although the case passes alpha 0.
    struct Case {
        const char* what;
        Call call;
        int frame, flags, alpha;
        const WORD* palette;
        int drawnFrame;  // -1: nothing drawn
        const WORD* drawnWith;
        int drawnAlpha;
    } cases[] = {
        {"Draw frame 1", kDraw, 1, 0, 0, nullptr, 1, own.data(), 255},
        {"Draw frame N + 2 draws frame 2", kDraw, 5, 0, 0, nullptr, 2, own.data(), 255},
        {"Draw a negative frame: nothing", kDraw, -1, 0, 0, nullptr, -1, nullptr, 0},
        {"Draw flags 1 alpha 0xFF: opaque", kDraw, 0, 1, 0xFF, nullptr, 0, own.data(), 255},
        {"Draw flags 1 alpha 80", kDraw, 0, 1, 80, nullptr, 0, own.data(), 80},
        {"Draw with the caller's palette", kDraw, 2, 0, 0, other.data(), 2, other.data(), 255},
        {"DrawFrame frame N: nothing", kDrawFrame, 3, 0, 0, nullptr, -1, nullptr, 0},
        {"DrawFrame frame 2", kDrawFrame, 2, 0, 0, nullptr, 2, own.data(), 255},
        {"DrawFrame flags 2: alpha 50", kDrawFrame, 1, 2, 0, nullptr, 1, own.data(), 50},
        {"DrawFrameAlpha 120", kDrawFrameAlpha, 1, 0, 120, nullptr, 1, own.data(), 120},
        {"DrawFrameAlpha 0 as DrawFrame", kDrawFrameAlpha, 0, 0, 0, nullptr, 0, own.data(), 255},
    };
    for (const Case& c : cases) {
        // Alpha is kept in the frame's bitmap, which all cases share. Setting it back to 255 keeps
        // the 80 of one case from being seen by the next.
        for (int i = 0; i < 3; ++i) ani.GetFrame(i)->SetAlpha(255);
        auto canvas = BackgroundCanvas(W, H);
        ICanvas* cv = canvas->canvas.get();
        switch (c.call) {
        case kDraw: ani.Draw(cv, 3, 2, c.frame, c.flags, c.palette, BYTE(c.alpha)); break;
        case kDrawFrame: ani.DrawFrame(cv, 3, 2, c.frame, c.flags, c.palette); break;
        case kDrawFrameAlpha: ani.DrawFrameAlpha(cv, 3, 2, c.frame, c.flags, BYTE(c.alpha), c.palette); break;
        }
        std::vector<WORD> want = c.drawnFrame < 0 ? Untouched(W, H)
                                                  : Expected(W, H, pictures[size_t(c.drawnFrame)], c.drawnWith, 3, 2,
                                                             c.drawnAlpha);
        EXPECT_EQ(rastertest::FirstDifference(rastertest::ReadPixels(cv), want, W), "") << c.what;
    }
}

TEST_F(MfpTest, AFailedFrameReadLeavesTheAnimationLoadedWithoutFrames) {
    FileSystemPtr pack = PackWith(MfpBytes(ThreePictures(), 0, {}));
    StartLoaders();
    CPicCache cache(&m_host);
    CAni ani(&cache);
    ASSERT_TRUE(ani.Open(pack.get(), "1.mfp", 200001));
    // Set only after Open has succeeded, so the first read to fail is the one made by the loader
    // for the frames.
    packtest::Api().failReads("1.mfp", 0);
    EXPECT_EQ(ani.GetFrame(0), nullptr);
    ASSERT_TRUE(WaitAniFinished(1));
    // A failed load ends in the same state as a good one. That is what stops each later draw from
    // queueing the file again, so callers must test the frame pointer and not the state alone.
    EXPECT_EQ(ani.GetState(), ANI_STATE_LOADED);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ani.GetFrame(i), nullptr);
    EXPECT_EQ(m_log.Count("CAni::LoadRes: read file [1.mfp] failed!"), 1);
    // Not queued again.
    auto canvas = BackgroundCanvas(8, 8);
    ani.Draw(canvas->canvas.get(), 0, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(AniLoader()->GetEnqueuedTotal(), 1);
    EXPECT_EQ(cache.GetUsedMemory(), 0);
}

TEST_F(MfpTest, AFrameTheCanvasModuleRefusesStaysEmptyAndTheOthersDraw) {
    std::vector<rlewriter::IndexedPicture> pictures = ThreePictures();
    aniwriter::MfpLayout layout;
    std::vector<uint8_t> bytes = MfpBytes(pictures, 0, {}, &layout);
    // Table entries are 16 bytes, so this reads the first field of entry 1: the frame's offset,
    // counted from the start of the data.
    uint32_t frame1 = aniwriter::GetU32(bytes, size_t(layout.tableStart) + 16);
    bytes[size_t(layout.dataStart) + frame1] = 'X';  // frame 1's block loses its magic
    FileSystemPtr pack = PackWith(bytes);
    StartLoaders();
    CPicCache cache(&m_host);
    CAni ani(&cache);
    ASSERT_TRUE(ani.Open(pack.get(), "1.mfp", 200001));
    ani.GetFrame(0);
    ASSERT_TRUE(WaitAniFinished(1));
    EXPECT_NE(ani.GetFrame(0), nullptr);
    EXPECT_EQ(ani.GetFrame(1), nullptr);
    EXPECT_NE(ani.GetFrame(2), nullptr);
    // The file is type 0 and has no palette of its own, so the draws here must pass one.
    std::vector<WORD> palette = rastertest::TestPalette(1);
    auto canvas = BackgroundCanvas(12, 12);
    // Draw wraps 4 to 4 % 3 = 1, the refused frame. The canvas stays untouched, which lets the
    // next draw use it as a plain background.
    ani.Draw(canvas->canvas.get(), 0, 0, 4, 0, palette.data(), 0);  // frame 1: nothing
    EXPECT_EQ(rastertest::ReadPixels(canvas->canvas.get()), Untouched(12, 12));
    ani.DrawFrame(canvas->canvas.get(), 2, 2, 2, 0, palette.data());
    EXPECT_EQ(rastertest::FirstDifference(rastertest::ReadPixels(canvas->canvas.get()),
                                          Expected(12, 12, pictures[2], palette.data(), 2, 2), 12),
              "");
    EXPECT_EQ(cache.GetUsedMemory(), ani.GetMemorySize());
}

// With N = 0 there is no frame to wrap to, so Draw must return before taking a frame number modulo
// N. The state stays NONE and no request reaches the running loader.
TEST_F(MfpTest, AnAnimationWithoutFramesNeverLoads) {
    FileSystemPtr pack = PackWith(MfpBytes({}, 4, Palette(2)));
    StartLoaders();
    CPicCache cache(&m_host);
    CAni ani(&cache);
    ASSERT_TRUE(ani.Open(pack.get(), "1.mfp", 200001));
    EXPECT_EQ(ani.GetFrameCount(), 0);
    // With no frame to lower it, the minimum stays at 9999, so it is no usable offset for an empty
    // animation.
    EXPECT_EQ(ani.GetMinX(), 9999);
    auto canvas = BackgroundCanvas(4, 4);
    ani.Draw(canvas->canvas.get(), 0, 0, 0, 0, nullptr, 0);
    ani.Draw(canvas->canvas.get(), 0, 0, 7, 1, nullptr, 9);
    EXPECT_EQ(ani.GetFrame(0), nullptr);
    int x = -3, y = -3;
    ani.GetFrameOffsetRel(0, &x, &y);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(ani.GetState(), ANI_STATE_NONE);
    EXPECT_EQ(AniLoader()->GetEnqueuedTotal(), 0);
}

TEST_F(MfpTest, WithoutALoaderNothingIsQueuedAndALaterDrawTriesAgain) {
    FileSystemPtr pack = PackWith(MfpBytes(ThreePictures(), 0, {}));
    CPicCache cache(&m_host);
    CAni ani(&cache);
    ASSERT_TRUE(ani.Open(pack.get(), "1.mfp", 200001));
    EXPECT_EQ(ani.GetFrame(0), nullptr);
    // The state must not move to QUEUED when there is no loader to take the request. If it did,
    // the later call would believe a load was on its way and never ask for one.
    EXPECT_EQ(ani.GetState(), ANI_STATE_NONE);
    StartLoaders();
    // This call queues the load and still returns null; the frame is there only after the wait.
    EXPECT_EQ(ani.GetFrame(0), nullptr);
    ASSERT_TRUE(WaitAniFinished(1));
    EXPECT_NE(ani.GetFrame(0), nullptr);
}

}  // namespace
