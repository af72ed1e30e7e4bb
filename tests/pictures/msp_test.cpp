// Body-part animations (.msp, CAniGroup): headers and tables checked against the file,
// actions refused alone, loading one action at a time, frame data found relative to the
// action's own block, an empty direction-0 sequence, drawing pixel by pixel, and the particle
// side of a draw with an emitter.
#include "pictures_support.h"

namespace {

using namespace pictest;
using Bytes = std::vector<uint8_t>;

// Checks how a CAniGroup opens a body-part file, loads its actions in the background and draws
// their frames. The tests build a file in memory, sometimes alter bytes of it, and pack it as
// 1.msp. Open makes no bitmaps; IsActionLoaded, GetFrameBitmap or Draw queues the action
// concerned, and the test must wait for the group loader before it looks at frames. Sequences come
// in eights, so action a holds sequences 8a to 8a + 7. Frame pictures depend on sequence and frame
// number, which lets a comparison notice a frame taken from the wrong place.
const char* const kInvalid = "ERROR: CAniGroup::Open(): invalid pack file header!";

// Frame count of sequence s, cycling 1, 2, 3: sequence 0 has 1 frame, sequence 2 has 3, sequence 3
// has 1 again. Neighbouring sequences differ in length, so an index that is off by one sequence
// gives a wrong count or picture.
int OneToThree(int s) { return 1 + s % 3; }

class MspTest : public PicturesFixture {
protected:
    MspTest() : PicturesFixture("msp") {}

    FileSystemPtr PackWith(const Bytes& bytes) { return OpenPack("BodyPart.fsp", {{"1.msp", bytes}}); }

    // Frame j of sequence s drawn at (x, y) on a background canvas, compared with the picture.
    std::string DrawnDifference(CAniGroup& group, int s, int j, const WORD* palette, int x = 2, int y = 3,
                                int flags = 0, BYTE alpha = 0, int drawnAlpha = 255) {
        auto canvas = BackgroundCanvas(20, 16);
        // The null palette makes the group use the one from its file; the palette parameter of
        // this helper serves the expected picture only. The helper therefore suits groups that
        // have a palette and whose action is already loaded.
        group.Draw(canvas->canvas.get(), x, y, s, j, flags, alpha, nullptr, nullptr);
        // An empty string means that the canvases are equal. drawnAlpha is the opacity that flags
        // and alpha together should lead to, given separately because the two can differ: flags 1
        // with alpha 0 is expected at 50.
        return rastertest::FirstDifference(rastertest::ReadPixels(canvas->canvas.get()),
                                           Expected(20, 16, MspFramePicture(s, j), palette, x, y, drawnAlpha), 20);
    }
};

// Opens a file of 4 actions, 32 sequences, and compares what the group reports with what the
// writer put in, then asks for indices just outside the tables.
TEST_F(MspTest, ReadsTheHeadersAndTables) {
    aniwriter::MspLayout layout;
    std::vector<uint16_t> palette = Palette(240, 3);
    FileSystemPtr pack = PackWith(MspBytes(4, OneToThree, 6, palette, &layout));
    CPicCache cache(&m_host);
    // The group is declared after the pack and the cache it is given, so it is destroyed before
    // them. The other tests keep the same order.
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    EXPECT_EQ(group.GetRequestId(), 400001);
    EXPECT_EQ(group.GetType(), 6);
    EXPECT_EQ(group.GetHeaderLength(), layout.headerLength);
    EXPECT_EQ(group.GetSequenceCount(), 32);
    EXPECT_EQ(group.GetActionCount(), 4);
    int frames = 0;
    for (int s = 0; s < 32; ++s) frames += OneToThree(s);
    // Ten full cycles of 1 + 2 + 3 make 60, and sequences 30 and 31 add 1 and 2: 63 frames.
    EXPECT_EQ(group.GetTotalFrameCount(), frames);
    ASSERT_NE(group.GetPalette(), nullptr);
    // The file stores 240 colours, but the group's palette is compared over 256 entries, so the
    // entries beyond the stored ones are checked as well.
    EXPECT_EQ(std::vector<WORD>(group.GetPalette(), group.GetPalette() + 256), ClientPalette(palette));

    for (int s = 0; s < 32; ++s) {
        EXPECT_EQ(group.GetFrameCount(s), OneToThree(s));
        for (int j = 0; j < OneToThree(s); ++j) {
            EXPECT_EQ(group.GetFrameWidth(s, j), MspFramePicture(s, j).width);
            EXPECT_EQ(group.GetFrameHeight(s, j), MspFramePicture(s, j).height);
            int x = -1, y = -1;
            group.GetFrameOffset(s, j, &x, &y);
            // The x offset tells the sequence and the y offset the frame, so the expectations
            // further down show which record an out-of-range request fell back to.
            EXPECT_EQ(x, 30 + s);
            EXPECT_EQ(y, 40 + j);
        }
    }
    for (int a = 0; a < 4; ++a) EXPECT_EQ(group.ActionDataSize(a), layout.actionSize[size_t(a)]) << a;
    EXPECT_EQ(group.ActionDataSize(4), 0);
    EXPECT_EQ(group.ActionDataSize(-1), 0);
    EXPECT_EQ(group.GetFrameCount(32), 0);
    EXPECT_EQ(group.GetFrameCount(-1), 0);
    // Sequence 0 has a single frame, so frame 1 is already outside it. The size is 0 rather than
    // that of the next record, which belongs to sequence 1.
    EXPECT_EQ(group.GetFrameWidth(0, 1), 0);
    EXPECT_EQ(group.GetFrameHeight(32, 0), 0);

    // Offsets: a sequence out of range counts as 0, a frame outside its sequence as 0.
    int x = -1, y = -1;
    group.GetFrameOffset(-1, 0, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    group.GetFrameOffset(2, 5, &x, &y);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 40);
    // Both rules apply here: sequence 99 becomes 0, and frame 2 lies outside the one frame of
    // sequence 0, so the record of frame (0, 0) is used.
    group.GetFrameOffset(99, 2, &x, &y);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    // 23 is the most actions a file can have, as Open refuses more than 184 sequences and 184 / 8
    // = 23. States can be asked for beyond the 4 actions of this file.
    for (int a = 0; a < 23; ++a) EXPECT_EQ(group.GetActionState(a), ANI_STATE_NONE);
    EXPECT_EQ(m_host.BitmapsMade(), 0);
}

// A file with no sequences is valid. Every request on it must end without touching a table record,
// since even the fallback to sequence 0 has none here.
TEST_F(MspTest, AGroupWithoutSequencesOpensAndNeverLoads) {
    FileSystemPtr pack = PackWith(MspBytes(0, OneToThree, 0, {}));
    InstallIdleLoaders();
    CPicCache cache(&m_host);
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    EXPECT_EQ(group.IsActionLoaded(0), nullptr);
    int x = -5, y = -5;
    group.GetFrameOffset(0, 0, &x, &y);
    // With no record to fall back to, GetFrameOffset leaves the caller's value as it was instead
    // of writing 0.
    EXPECT_EQ(x, -5);
    auto canvas = BackgroundCanvas(4, 4);
    group.Draw(canvas->canvas.get(), 0, 0, 0, 0, 0, 0, nullptr, nullptr);
    EXPECT_EQ(GroupLoader()->GetEnqueuedTotal(), 0);
}

// The checks of Open on an otherwise sound type-6 file of 2 actions, 5 palette entries and
// 1..3 frames per sequence.
TEST_F(MspTest, RefusesHeadersAndTablesThatDoNotFitTheFile) {
    aniwriter::MspLayout layout;
    const Bytes good = MspBytes(2, OneToThree, 6, Palette(5), &layout);
    const uint32_t h = uint32_t(layout.headerLength);
    const size_t seq = size_t(layout.sequenceTableStart);
    // The sequence table follows the 32-byte header and 5 palette entries of 2 bytes. The offsets
    // patched below rest on this.
    ASSERT_EQ(seq, 32u + 10u);
    // The header's total frame count, 31 for these 16 sequences: five cycles of 6 and 1 for
    // sequence 15.
    const uint32_t frames = aniwriter::GetU32(good, 28);
    // Each entry is a name, a change to the bytes and whether Open should accept the result. As
    // patched below, a sequence record takes 12 bytes, with the frame count at 0 and the first
    // frame at 4. The first entry changes nothing and shows that the base file is accepted, so a
    // refusal comes from the change.
    const std::vector<FileChange> changes = {
        {"sound", [](Bytes*) {}, true},
        {"magic", [](Bytes* b) { (*b)[0] = 'Q'; }, false},
        {"type 7", [](Bytes* b) { (*b)[8] = 7; }, false},
        {"check 0", [](Bytes* b) { aniwriter::SetU16(b, 10, 0); }, false},
        {"header length 31", [](Bytes* b) { aniwriter::SetU32(b, 4, 31); }, false},
        {"header length past the file", [](Bytes* b) { aniwriter::SetU32(b, 4, uint32_t(b->size() + 1)); }, false},
        {"header length huge", [](Bytes* b) { aniwriter::SetU32(b, 4, 0xFFFFFFF0u); }, false},
        {"palette count 257", [](Bytes* b) { aniwriter::SetU16(b, 18, 257); }, false},
        {"sequence count not a multiple of 8", [](Bytes* b) { aniwriter::SetU32(b, 24, 12); }, false},
        {"sequence count above 184", [](Bytes* b) { aniwriter::SetU32(b, 24, 192); }, false},
        {"tables past the header length", [frames](Bytes* b) { aniwriter::SetU32(b, 28, frames + 1); }, false},
        {"a huge frame count", [](Bytes* b) { aniwriter::SetU32(b, 28, 0x20000000u); }, false},
        {"a sequence past the frame table", [seq, frames](Bytes* b) {
             // The first frame is 30, the last of 31. With the count of 2 set next, the range ends
             // at 32, one past the table.
             aniwriter::SetU32(b, seq + 12 * 15 + 4, frames - 1);  // sequence 15 has 1 frame
             aniwriter::SetU32(b, seq + 12 * 15, 2);
         }, false},
        {"a frame count wrapping the index", [seq](Bytes* b) { aniwriter::SetU32(b, seq + 12 * 3, 0xFFFFFFFFu); }, false},
        {"two sequences sharing a frame", [seq](Bytes* b) { aniwriter::SetU32(b, seq + 12 * 1 + 4, 0); }, false},
        {"bytes after the data", [](Bytes* b) { b->push_back(0); }, true},
        {"a header length with room to spare", [h](Bytes* b) {
             // Four unused bytes after the tables; every data offset is relative to H.
             b->insert(b->begin() + h, 4, 0);
             // The header length must grow with the inserted bytes, because frame data is found
             // from it. Without this the data would be read 4 bytes too early.
             aniwriter::SetU32(b, 4, h + 4);
         }, true},
    };
    ExpectChanges(good, changes, [this](const Bytes& bytes) { return PackWith(bytes); }, kInvalid,
                  [this](IFileSystem* pack, const FileChange& c) {
                      CPicCache cache(&m_host);
                      CAniGroup group(&cache);
                      const bool opened = group.Open(pack, "1.msp", 1) != FALSE;
                      if (opened) {
                          EXPECT_EQ(group.GetSequenceCount(), 16) << c.what;
                      } else {
                          // A refused file must leave the group as if nothing had been opened: no
                          // file, no sequences and nothing to load.
                          EXPECT_FALSE(group.HasFile()) << c.what;
                          EXPECT_EQ(group.GetSequenceCount(), 0) << c.what;
                          EXPECT_EQ(group.IsActionLoaded(0), nullptr) << c.what;
                      }
                      return opened;
                  });
}

// Four ways to fail, each with its own message: the name is not in the pack, the file cannot be
// opened, the first read fails, the second read fails.
TEST_F(MspTest, EachFailureOfOpenHasItsLineOnce) {
    const Bytes good = MspBytes(1, OneToThree, 0, {});
    FileSystemPtr pack = OpenPack("BodyPart.fsp", {{"1.msp", good}, {"gone.msp", good}});
    packtest::Api().setMissing("gone.msp", PACKSTORE_UNOPENABLE);
    CPicCache cache(&m_host);
    // The second round repeats the same failures with new groups, yet the log must still hold four
    // lines, so repeats are suppressed across groups.
    for (int round = 0; round < 2; ++round) {
        CAniGroup a(&cache), b(&cache), c(&cache), d(&cache);
        EXPECT_FALSE(a.Open(pack.get(), "none.msp", 1));
        EXPECT_FALSE(b.Open(pack.get(), "gone.msp", 1));
        EXPECT_TRUE(b.HasFile());  // the file object stays with the group
        // The number is how many reads succeed before one fails: 0 hits the first read of Open, 1
        // the second. The -1 at the end of the round makes reads work again.
        packtest::Api().failReads("1.msp", 0);
        EXPECT_FALSE(c.Open(pack.get(), "1.msp", 1));
        packtest::Api().failReads("1.msp", 1);
        EXPECT_FALSE(d.Open(pack.get(), "1.msp", 1));
        EXPECT_FALSE(d.HasFile());
        packtest::Api().failReads("1.msp", -1);
    }
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"ERROR: CAniGroup::Open(): get file [none.msp] failed!",
                                                       "ERROR: CAniGroup::Open(): open file [gone.msp] failed!",
                                                       "ERROR: CAniGroup::Open(119): read file [1.msp] failed!",
                                                       "ERROR: CAniGroup::Open(147): read file [1.msp] failed!"}));
    // The eight failed opens leave just two requests with the host, in contrast to the four log
    // lines.
    ASSERT_EQ(m_host.Requests().size(), 2u);
    EXPECT_EQ(m_host.Requests()[0].priority, -1);
}

TEST_F(MspTest, ActionsOutsideTheFileAreRefusedAndOneRequestIsQueuedPerAction) {
    FileSystemPtr pack = PackWith(MspBytes(4, OneToThree, 0, {}));
    InstallIdleLoaders();
    CPicCache cache(&m_host);
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    // -1 and 4 lie just outside this file's actions 0 to 3. 22 is the last index that a file of
    // the largest size could have, and 23 the first beyond that.
    for (int action : {-1, 4, 22, 23, 1000}) EXPECT_EQ(group.IsActionLoaded(action), nullptr) << action;
    EXPECT_EQ(GroupLoader()->GetEnqueuedTotal(), 0);
    EXPECT_EQ(group.IsActionLoaded(2), nullptr);
    EXPECT_EQ(group.IsActionLoaded(2), nullptr);
    auto canvas = BackgroundCanvas(8, 8);
    // Sequence 17 belongs to action 17 / 8 = 2, which the two calls above have asked for already.
    // The draw must find it queued and add no second request.
    group.Draw(canvas->canvas.get(), 0, 0, 17, 0, 0, 0, nullptr, nullptr);
    EXPECT_EQ(GroupLoader()->GetEnqueuedTotal(), 1);
    EXPECT_EQ(group.GetActionState(2), ANI_STATE_QUEUED);
    for (int a : {0, 1, 3}) EXPECT_EQ(group.GetActionState(a), ANI_STATE_NONE);
    EXPECT_EQ(GroupLoader()->GetQueuedCount(), 1);
    // Deleting the group removes its queued request (checked by the fixture's live counts).
}

TEST_F(MspTest, DrawingSequence17LoadsAction2AndItsEightSequencesTogether) {
    std::vector<uint16_t> palette = Palette(240, 3);
    FileSystemPtr pack = PackWith(MspBytes(4, OneToThree, 6, palette));
    StartLoaders();
    CPicCache cache(&m_host);
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    // The null result is expected: the call only queues action 2 and returns at once. The frames
    // may be looked at after the wait.
    EXPECT_EQ(group.GetFrameBitmap(17, 0), nullptr);
    ASSERT_TRUE(WaitGroupFinished(1));
    EXPECT_EQ(group.GetActionState(2), ANI_STATE_LOADED);
    for (int a : {0, 1, 3}) EXPECT_EQ(group.GetActionState(a), ANI_STATE_NONE);
    int sum = 0;
    for (int s = 16; s < 24; ++s) {
        for (int j = 0; j < OneToThree(s); ++j) {
            IRleBitmap* b = group.GetFrameBitmap(s, j);
            ASSERT_NE(b, nullptr) << s << " " << j;
            // Adds up the bitmaps of the eight sequences. The group and the cache must both report
            // this sum, so a frame counted twice or left out would show.
            sum += b->GetMemorySize();
        }
        EXPECT_EQ(group.GetFrameBitmap(s, OneToThree(s)), nullptr);
    }
    // For a loaded action, IsActionLoaded returns the first bitmap of that action rather than a
    // plain yes.
    EXPECT_EQ(group.IsActionLoaded(2), group.GetFrameBitmap(16, 0));
    EXPECT_EQ(group.GetMemorySize(), sum);
    EXPECT_EQ(cache.GetUsedMemory(), sum);
    EXPECT_TRUE(group.HasFile());  // kept for the other actions
    EXPECT_EQ(GroupLoader()->GetEnqueuedTotal(), 1);

    std::vector<WORD> own = ClientPalette(palette);
    EXPECT_EQ(DrawnDifference(group, 17, 1, own.data()), "");
    // At x = -1 the picture's first column falls off the canvas, so this covers clipping at the
    // left edge too.
    EXPECT_EQ(DrawnDifference(group, 23, 2, own.data(), -1, 4), "");
    EXPECT_EQ(DrawnDifference(group, 20, 0, own.data(), 5, 5, 1, 0, 50), "") << "flags 1: alpha 50";
    EXPECT_EQ(DrawnDifference(group, 20, 0, own.data(), 5, 5, 0, 90, 90), "") << "alpha 90 with flags 7";
}

// The frame data of an action is found from the action's own first sequence: here the data
// area begins with 100 bytes that belong to no sequence, so sequence 0's data offset is 100.
TEST_F(MspTest, FindsFrameDataRelativeToTheActionsOwnBlock) {
    aniwriter::MspLayout layout;
    Bytes bytes = MspBytes(3, OneToThree, 0, {}, &layout);
    const size_t h = size_t(layout.headerLength);
    bytes.insert(bytes.begin() + long(h), 100, 0xEE);
    // Data offsets sit at byte 8 of a sequence record and count from the header length. Inserting
    // 100 bytes there moves the data of all 24 sequences, so each offset grows by 100. A loader
    // that used the offset directly as a position within the action's block would read 100 bytes
    // too far.
    for (int s = 0; s < 24; ++s) {
        size_t at = size_t(layout.sequenceTableStart) + 12 * size_t(s) + 8;
        aniwriter::SetU32(&bytes, at, aniwriter::GetU32(bytes, at) + 100);
    }
    FileSystemPtr pack = PackWith(bytes);
    StartLoaders();
    CPicCache cache(&m_host);
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    std::vector<WORD> palette = rastertest::TestPalette(2);
    // Called only to queue the three actions; the results are null at this point. The wait then
    // covers all three loads.
    for (int a = 0; a < 3; ++a) group.IsActionLoaded(a);
    ASSERT_TRUE(WaitGroupFinished(3));
    for (int s = 0; s < 24; ++s)
        for (int j = 0; j < OneToThree(s); ++j) {
            auto canvas = BackgroundCanvas(20, 16);
            group.Draw(canvas->canvas.get(), 1, 1, s, j, 0, 0, palette.data(), nullptr);
            EXPECT_EQ(rastertest::FirstDifference(rastertest::ReadPixels(canvas->canvas.get()),
                                                  Expected(20, 16, MspFramePicture(s, j), palette.data(), 1, 1), 20),
                      "")
                << "sequence " << s << " frame " << j;
        }
}

// IsActionLoaded returns a bitmap to mean loaded. If it looked only at the action's first
// sequence, an empty one would make a loaded action look as if it never arrived.
TEST_F(MspTest, AnEmptyDirectionZeroSequenceDoesNotHideTheAction) {
    // Action 1's direction 0 (sequence 8) has no frames; action 0 all of its directions.
    auto frames = [](int s) { return s == 8 ? 0 : OneToThree(s); };
    FileSystemPtr pack = PackWith(MspBytes(2, frames, 0, {}));
    StartLoaders();
    CPicCache cache(&m_host);
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    EXPECT_EQ(group.IsActionLoaded(1), nullptr);
    ASSERT_TRUE(WaitGroupFinished(1));
    IRleBitmap* first = group.IsActionLoaded(1);
    ASSERT_NE(first, nullptr);
    // Sequence 9 is the first of the action with a frame, so its frame 0 stands for the action.
    EXPECT_EQ(first, group.GetFrameBitmap(9, 0));
    EXPECT_EQ(group.GetFrameBitmap(8, 0), nullptr);
    std::vector<WORD> palette = rastertest::TestPalette(3);
    for (int s = 9; s < 16; ++s)
        for (int j = 0; j < frames(s); ++j) {
            auto canvas = BackgroundCanvas(20, 16);
            group.Draw(canvas->canvas.get(), 0, 2, s, j, 0, 0, palette.data(), nullptr);
            EXPECT_EQ(rastertest::FirstDifference(rastertest::ReadPixels(canvas->canvas.get()),
                                                  Expected(20, 16, MspFramePicture(s, j), palette.data(), 0, 2), 20),
                      "")
                << s << " " << j;
        }
}

// Damage within one action must not make Open fail or affect its neighbours: actions 1 and 2 are
// spoiled in different ways, and action 0 still loads.
TEST_F(MspTest, AnActionWhoseFramesLeaveItsBlockIsRefusedAlone) {
    aniwriter::MspLayout layout;
    Bytes bytes = MspBytes(3, OneToThree, 0, {}, &layout);
    // Frame 0 of sequence 11 (action 1, 3 frames) now reaches far past the action's block.
    int before = 0;
    for (int s = 0; s < 11; ++s) before += OneToThree(s);
    // Frame records take 16 bytes and lie in sequence order. Sequences 0 to 10 hold 18 + 1 + 2 =
    // 21 frames, so the record is 336 bytes into the table.
    size_t record = size_t(layout.frameTableStart) + 16 * size_t(before);
    aniwriter::SetU32(&bytes, record + 4, 0x100000u);
    // And the file ends inside action 2's block.
    bytes.resize(bytes.size() - 1);
    FileSystemPtr pack = PackWith(bytes);
    StartLoaders();
    CPicCache cache(&m_host);
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    EXPECT_TRUE(m_log.Lines().empty());
    // Refused actions count as loaded without frames and are never queued.
    EXPECT_EQ(group.GetActionState(1), ANI_STATE_LOADED);
    EXPECT_EQ(group.GetActionState(2), ANI_STATE_LOADED);
    EXPECT_EQ(group.IsActionLoaded(1), nullptr);
    EXPECT_EQ(group.IsActionLoaded(2), nullptr);
    EXPECT_EQ(group.IsActionLoaded(0), nullptr);
    ASSERT_TRUE(WaitGroupFinished(1));
    EXPECT_NE(group.IsActionLoaded(0), nullptr);
    // Only action 0 was queued, although all three were asked for.
    EXPECT_EQ(GroupLoader()->GetEnqueuedTotal(), 1);
    // Sequence 10 itself was not changed, but it shares action 1 with the bad sequence 11. An
    // action is refused as a whole.
    EXPECT_EQ(group.GetFrameBitmap(10, 0), nullptr);
}

TEST_F(MspTest, AFailedActionReadLeavesThatActionWithoutFrames) {
    aniwriter::MspLayout layout;
    FileSystemPtr pack = PackWith(MspBytes(2, OneToThree, 0, {}, &layout));
    StartLoaders();
    CPicCache cache(&m_host);
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    // Set after Open, so the tables are read normally and the next read, that of the action's
    // block, is the one to fail. It must stay set until the wait is over, because the loader reads
    // in the background.
    packtest::Api().failReads("1.msp", 0);
    group.IsActionLoaded(1);
    ASSERT_TRUE(WaitGroupFinished(1));
    packtest::Api().failReads("1.msp", -1);
    // A failed read ends in the same state as a refused action: loaded, with no bitmap to return.
    EXPECT_EQ(group.GetActionState(1), ANI_STATE_LOADED);
    EXPECT_EQ(group.IsActionLoaded(1), nullptr);
    char line[160];
    snprintf(line, sizeof line, "CAniGroup::LoadRes: read ani group file [1.msp] failed!  size:%d  bufe:1",
             layout.actionSize[1]);
    EXPECT_EQ(m_log.Count(line), 1);
    // The other action still loads from the file that stayed open.
    group.IsActionLoaded(0);
    // The count is the total since the loaders started, not the number of new loads: the failed
    // action was the first, this one is the second.
    ASSERT_TRUE(WaitGroupFinished(2));
    EXPECT_NE(group.IsActionLoaded(0), nullptr);
}

// A fake of the particle code: records what a draw asks of it.
class RecordingParticles : public IAniGroupParticles {
public:
    int partAlpha = 200;
    struct Call {
        CAniGroup* group;
        CParticleEmitter* emitter;
        int frameIndex;
        const WORD* palette;
        int x, y;
        WORD pixelBefore;  // the canvas pixel at (x, y) when the particles are drawn
    };
    std::vector<Call> calls;
    int PartAlpha(CParticleEmitter*) override { return partAlpha; }
    void DrawParticles(CAniGroup* group, CParticleEmitter* emitter, int frameIndex, const WORD* palette,
                       ICanvas* canvas, int x, int y) override {
        // The pixel is read during the call, since afterwards the frame covers it. That is how the
        // test can tell the order of drawing.
        calls.push_back({group, emitter, frameIndex, palette, x, y, canvas->GetPixel(x, y)});
    }
};

TEST_F(MspTest, AnEmitterSetsTheAlphaAndItsParticlesAreDrawnBeforeTheFrame) {
    std::vector<uint16_t> palette = Palette(240, 3);
    FileSystemPtr pack = PackWith(MspBytes(1, OneToThree, 6, palette));
    StartLoaders();
    CPicCache cache(&m_host);
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    group.IsActionLoaded(0);
    ASSERT_TRUE(WaitGroupFinished(1));
    RecordingParticles particles;
    CAniGroup::SetParticles(&particles);
    // Only an address to recognise in the recorded call; there is no emitter behind it, so nothing
    // may read through it.
    CParticleEmitter* emitter = reinterpret_cast<CParticleEmitter*>(&particles);
    std::vector<WORD> own = ClientPalette(palette);

    // Sequence 2 (3 frames) starts at frame index 1 + 2 = 3.
    auto canvas = BackgroundCanvas(20, 16);
    group.Draw(canvas->canvas.get(), 4, 2, 2, 1, 0, 0, nullptr, emitter);
    ASSERT_EQ(particles.calls.size(), 1u);
    EXPECT_EQ(particles.calls[0].frameIndex, 4);
    EXPECT_EQ(particles.calls[0].emitter, emitter);
    // The draw was given a null palette, but the hook receives the group's own, already chosen.
    EXPECT_EQ(particles.calls[0].palette, group.GetPalette());
    EXPECT_EQ(particles.calls[0].x, 4);
    EXPECT_EQ(particles.calls[0].y, 2);
    EXPECT_EQ(particles.calls[0].pixelBefore, rastertest::Background(4, 2));
    EXPECT_EQ(rastertest::FirstDifference(rastertest::ReadPixels(canvas->canvas.get()),
                                          Expected(20, 16, MspFramePicture(2, 1), own.data(), 4, 2, 200), 20),
              "");

    // A part alpha of 0 draws at alpha 1 (next to nothing).
    particles.partAlpha = 0;
    auto faint = BackgroundCanvas(20, 16);
    group.Draw(faint->canvas.get(), 4, 2, 2, 1, 0, 0, nullptr, emitter);
    EXPECT_EQ(rastertest::FirstDifference(rastertest::ReadPixels(faint->canvas.get()),
                                          Expected(20, 16, MspFramePicture(2, 1), own.data(), 4, 2, 1), 20),
              "");
    // A frame that is not there draws neither frame nor particles.
    group.Draw(faint->canvas.get(), 4, 2, 2, 3, 0, 0, nullptr, emitter);
    // The two calls are those of the earlier draws. Sequence 2 has frames 0 to 2, so asking for
    // frame 3 added none.
    EXPECT_EQ(particles.calls.size(), 2u);
    // The hook is static and shared by all groups, while the fake is a local of this test. It must
    // be cleared before the fake goes out of scope.
    CAniGroup::SetParticles(nullptr);
}

// A sample set that counts its own deletion in an integer of the test. That integer must outlive
// the set, which is why the test declares it outside the block that holds the group.
class CountedSets : public CAniGroupSampleSets {
public:
    explicit CountedSets(int* deleted) : m_deleted(deleted) {}
    ~CountedSets() override { ++*m_deleted; }

private:
    int* m_deleted;
};

TEST_F(MspTest, TheGroupOwnsTheParticleSampleSets) {
    FileSystemPtr pack = PackWith(MspBytes(1, OneToThree, 0, {}));
    int deleted = 0;
    {
        CPicCache cache(&m_host);
        CAniGroup group(&cache);
        ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
        CountedSets* a = new CountedSets(&deleted);
        group.SetSampleSets((5u << 16) + 5u, a);
        group.SetSampleSets((8u << 16) + 4u, new CountedSets(&deleted));
        EXPECT_EQ(group.FindSampleSets((5u << 16) + 5u), a);
        EXPECT_EQ(group.FindSampleSets(1), nullptr);
        // Setting a key again deletes the set stored there at once, so the pointer a must not be
        // used from here on.
        group.SetSampleSets((5u << 16) + 5u, new CountedSets(&deleted));  // replaces a
        EXPECT_EQ(deleted, 1);
    }
    // One set was deleted when it was replaced, and the group's destructor deleted the two it
    // still held.
    EXPECT_EQ(deleted, 3);
}

}  // namespace
