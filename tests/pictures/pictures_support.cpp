/*
 * Builds picture files with known contents, draws and predicts their pixels, and gives picture
 * tests a fixture that controls the loaders and checks for leaks. Generated indexed pictures pass
 * through the writer helpers into file bytes, and OpenPack puts such bytes into a pack and opens
 * it as a file system. Because the generators are deterministic, a test can call them again to get
 * the expected result. The host and log classes record calls under a mutex so that tests can read
 * them afterwards. The fixture resets both DLLs, attaches the log, and at the end compares live
 * object counts.
 */
#include "pictures_support.h"

#include "LogPrintf.h"

namespace pictest {

// ---- host and log -----------------------------------------------------------------------------

BOOL TestHost::CreateRleBitmap(IRleBitmap** out, ITrace* trace) {
    if (!out) return FALSE;
    *out = nullptr;
    if (!rastertest::Api().createRle) return FALSE;
    // A call that reports success but leaves a null pointer counts as a failure and does not raise
    // m_made.
    BOOL ok = rastertest::Api().createRle(1, out, trace) && *out;
    if (ok) m_made.fetch_add(1);
    return ok;
}

void TestHost::RequestMissingFile(IFile* file, int priority) {
    std::lock_guard<std::mutex> hold(m_lock);
    const char* name = file ? file->GetName() : nullptr;
    // A null file is recorded with index -2 and an empty name, so the request still shows up in
    // the list.
    m_requests.push_back({file ? file->GetIndex() : -2, priority, name ? name : ""});
}

std::vector<TestHost::Request> TestHost::Requests() {
    std::lock_guard<std::mutex> hold(m_lock);
    // Returns a copy made under the lock, so the caller can walk it while further requests arrive.
    return m_requests;
}

BOOL LogCapture::TraceText(const char* text, DWORD, int, int, BOOL, BOOL) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.push_back(text ? text : "");
    return TRUE;
}

BOOL LogCapture::TraceLine(const char* text, DWORD, int, int, BOOL, BOOL) {
    std::lock_guard<std::mutex> hold(m_lock);
    // Stored exactly as TraceText does, so Lines and Count do not tell which of the two calls a
    // line came from.
    m_lines.push_back(text ? text : "");
    return TRUE;
}

std::vector<std::string> LogCapture::Lines() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lines;
}

int LogCapture::Count(const std::string& line) {
    std::lock_guard<std::mutex> hold(m_lock);
    int n = 0;
    for (const std::string& l : m_lines)
        if (l == line) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.clear();
}

// ---- pictures ---------------------------------------------------------------------------------

rlewriter::IndexedPicture Picture(int width, int height, int seed) {
    rlewriter::IndexedPicture p;
    p.width = width;
    p.height = height;
    p.key = 0;
    p.indices.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A transparent diagonal band and corner, opaque elsewhere.
            bool clear = ((x + y + seed) % 7 == 0) || (x == width - 1 && y == 0);
            p.indices[size_t(y) * size_t(width) + size_t(x)] =
                clear ? 0 : uint8_t(1 + (x * 13 + y * 7 + seed * 5) % 200);
        }
    }
    return p;
}

std::vector<uint16_t> Palette(int count, int salt) {
    std::vector<uint16_t> p(static_cast<size_t>(count));
    // 257 is odd, so entries stay distinct after the cut to 16 bits. For i = 2 and salt = 1 the
    // sum is 545 (0x0221), which gives 0x8221.
    for (int i = 0; i < count; ++i) p[size_t(i)] = uint16_t(0x8000u ^ (unsigned(i) * 257u + unsigned(salt) * 31u));
    return p;
}

std::vector<WORD> ClientPalette(const std::vector<uint16_t>& filePalette) {
    std::vector<WORD> p(256, 0);
    // Set before the copy, so a full 256-entry file palette overwrites it and a shorter one leaves
    // it in place. Entries past 256 are ignored.
    p[255] = PIC_MAGENTA;
    for (size_t i = 0; i < filePalette.size() && i < 256; ++i) p[i] = filePalette[i];
    return p;
}

std::vector<uint8_t> SfpBytes(const rlewriter::IndexedPicture& picture, const std::vector<uint16_t>& palette) {
    std::vector<uint8_t> out;
    std::string error;
    // EXPECT does not stop the test, so after a failed build the caller still receives whatever is
    // in out.
    EXPECT_TRUE(rlewriter::BuildSfp(picture, palette.data(), int(palette.size()), &out, &error)) << error;
    return out;
}

aniwriter::Frame FrameOf(const rlewriter::IndexedPicture& picture, int x, int y) {
    aniwriter::Frame f;
    std::string error;
    EXPECT_TRUE(aniwriter::MakeFrame(picture, x, y, &f, &error)) << error;
    return f;
}

std::vector<uint8_t> MfpBytes(const std::vector<rlewriter::IndexedPicture>& pictures, int type,
                              const std::vector<uint16_t>& palette, aniwriter::MfpLayout* layout, int x0, int y0) {
    aniwriter::MfpContent content;
    content.type = type;
    content.palette = palette;
    // Each frame gets its own offset, so swapped frames can be noticed: with x0 = 10 and y0 = 20,
    // the third frame sits at (12, 24).
    for (size_t i = 0; i < pictures.size(); ++i) content.frames.push_back(FrameOf(pictures[i], x0 + int(i), y0 + 2 * int(i)));
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(aniwriter::BuildMfp(content, &out, &error, layout)) << error;
    return out;
}

// Size and seed both depend on the position, so a test can rebuild the picture expected at any
// slot. Sequence 7, frame 2 is 8 by 5 with seed 114.
rlewriter::IndexedPicture MspFramePicture(int sequence, int frame) {
    return Picture(4 + sequence % 5 + frame, 3 + frame, sequence * 16 + frame);
}

std::vector<uint8_t> MspBytes(int actionCount, const std::function<int(int)>& framesPerSequence, int type,
                              const std::vector<uint16_t>& palette, aniwriter::MspLayout* layout) {
    aniwriter::MspContent content;
    content.type = type;
    content.palette = palette;
    // Eight sequences per action in one flat list; framesPerSequence receives the flat index, and
    // a count of zero leaves that sequence empty.
    content.sequences.resize(size_t(actionCount) * 8);
    for (int s = 0; s < actionCount * 8; ++s) {
        int n = framesPerSequence(s);
        for (int j = 0; j < n; ++j) content.sequences[size_t(s)].push_back(FrameOf(MspFramePicture(s, j), 30 + s, 40 + j));
    }
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(aniwriter::BuildMsp(content, &out, &error, layout)) << error;
    return out;
}

// ---- packs ------------------------------------------------------------------------------------

FileSystemPtr OpenPack(const std::string& path, const std::vector<PackEntry>& files) {
    packwriter::CPackWriter writer;
    for (const PackEntry& f : files)
        EXPECT_TRUE(writer.Add(f.name, std::string(f.bytes.begin(), f.bytes.end()))) << f.name;
    std::string error;
    EXPECT_TRUE(writer.WriteTo(path, &error)) << error;
    return packtest::Create(path, FILE_SYSTEM_PACK);
}

// ---- drawing ----------------------------------------------------------------------------------

std::unique_ptr<CanvasWithSurface> BackgroundCanvas(int width, int height) {
    std::unique_ptr<CanvasWithSurface> c = rastertest::NewCanvas(width, height);
    if (c) rastertest::PaintBackground(c->surface.get());
    return c;
}

std::vector<WORD> Expected(int width, int height, const rlewriter::IndexedPicture& picture, const WORD* palette,
                           int x, int y, int alpha) {
    RECT clip = {0, 0, width, height};
    return rastertest::ExpectedDraw(width, height, picture, palette, x, y, clip, alpha);
}

std::vector<WORD> Untouched(int width, int height) {
    std::vector<WORD> out;
    // A negative size would turn into a huge size_t, so it is clamped to zero; the loops then add
    // nothing.
    out.reserve(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.push_back(rastertest::Background(x, y));
    return out;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    // Counts sleeps, not measured time, so the real wait can be longer than timeoutMs. The check
    // after the loop covers the last sleep, and makes a zero timeout test the condition once.
    for (int waited = 0; waited < timeoutMs; ++waited) {
        if (condition()) return true;
        Sleep(1);
    }
    return condition();
}

// ---- the fixture ------------------------------------------------------------------------------

void PicturesFixture::SetUp() {
    ASSERT_NE(packtest::Api().module, nullptr) << "PackStore.dll did not load";
    ASSERT_NE(rastertest::Api().module, nullptr) << "Raster.dll did not load";
    packtest::Api().reset();
    rastertest::Api().reset();
    // Raster objects may already be alive here, so TearDown compares with this baseline instead of
    // zero.
    m_rasterBefore = rastertest::Live();
    PicLogResetOnce();
    LogAttachTrace(&m_log);
}

void PicturesFixture::TearDown() {
    // Wakes a reader still blocked, so that the loaders can end.
    packtest::Api().reset();
    // The loaders must be gone before the counts below are read, since objects they still hold
    // would look like leaks.
    DeleteLoaders();
    LogAttachTrace(nullptr);
    rastertest::Api().reset();
    PackStoreLive live = packtest::Live();
    EXPECT_EQ(live.fileSystems, 0);
    EXPECT_EQ(live.files, 0);
    RasterLive after = rastertest::Live();
    EXPECT_EQ(after.rleBitmaps, m_rasterBefore.rleBitmaps);
    EXPECT_EQ(after.bitmaps, m_rasterBefore.bitmaps);
    EXPECT_EQ(after.canvases, m_rasterBefore.canvases);
}

void PicturesFixture::StartLoaders() {
    DeleteLoaders();
    m_aniLoader.reset(new CAniLoader());
    m_groupLoader.reset(new CAniGroupLoader());
    // A failed ASSERT leaves only this function, before the loaders are registered; the calling
    // test carries on unless it checks for a fatal failure.
    ASSERT_TRUE(m_aniLoader->Start());
    ASSERT_TRUE(m_groupLoader->Start());
    ViewCoreSetLoaders(m_aniLoader.get(), m_groupLoader.get());
}

// Registers loaders without calling Start on them, unlike StartLoaders.
void PicturesFixture::InstallIdleLoaders() {
    DeleteLoaders();
    m_aniLoader.reset(new CAniLoader());
    m_groupLoader.reset(new CAniGroupLoader());
    ViewCoreSetLoaders(m_aniLoader.get(), m_groupLoader.get());
}

void PicturesFixture::DeleteLoaders() {
    // Unregistered first, so that the view core is not left with pointers to deleted loaders.
    ViewCoreSetLoaders(nullptr, nullptr);
    m_aniLoader.reset();
    m_groupLoader.reset();
}

// n is compared with the loader's total, not with an increase since the call. Without a loader
// this waits out the timeout and returns false.
bool PicturesFixture::WaitAniFinished(long n) {
    return WaitUntil([&] { return m_aniLoader && m_aniLoader->GetFinishedTotal() >= n; });
}

bool PicturesFixture::WaitGroupFinished(long n) {
    return WaitUntil([&] { return m_groupLoader && m_groupLoader->GetFinishedTotal() >= n; });
}

void PicturesFixture::ExpectChanges(const std::vector<uint8_t>& good, const std::vector<FileChange>& changes,
                                    const std::function<FileSystemPtr(const std::vector<uint8_t>&)>& pack,
                                    const std::string& refusal,
                                    const std::function<bool(IFileSystem*, const FileChange&)>& open) {
    for (const FileChange& c : changes) {
        // Every case starts from a fresh copy of the good bytes, so changes do not add up.
        std::vector<uint8_t> bytes = good;
        c.change(&bytes);
        FileSystemPtr fs = pack(bytes);
        ASSERT_TRUE(fs) << c.what;
        // Reset after the pack is opened, so that only lines logged by open are judged. A refused
        // file must log exactly one line, equal to refusal, and an accepted one must log nothing.
        PicLogResetOnce();
        m_log.Clear();
        EXPECT_EQ(open(fs.get(), c), c.opens) << c.what;
        if (c.opens)
            EXPECT_TRUE(m_log.Lines().empty()) << c.what;
        else
            EXPECT_EQ(m_log.Lines(), std::vector<std::string>{refusal}) << c.what;
    }
}

}  // namespace pictest
