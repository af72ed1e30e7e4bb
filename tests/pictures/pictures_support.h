// What the picture suites share: the real PackStore.dll and Raster.dll loaded by file name (with
// their test controls), a picture host over Raster.dll whose free memory the tests set, a log
// capture attached to ViewCore's log helper, builders of pictures, animations and packs, and a
// fixture that starts each test in its own scratch folder and checks that no file, file
// system or bitmap is left alive at its end.
#ifndef TESTS_PICTURES_PICTURES_SUPPORT_H
#define TESTS_PICTURES_PICTURES_SUPPORT_H

#include "win32.h"

#include "AniWriter.h"
#include "CAni.h"
#include "CAniGroup.h"
#include "CAniLoader.h"
#include "CPic.h"
#include "CPicCache.h"
#include "IPicHost.h"
#include "ITrace.h"
#include "PicLog.h"
#include "RleWriter.h"
#include "packstore_support.h"
#include "raster_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pictest {

using packtest::FileSystemPtr;
using rastertest::CanvasWithSurface;

// ---- the host ---------------------------------------------------------------------------------

// Bitmaps from Raster.dll; no trace; file requests recorded; free memory as the test sets it
// (1 GiB at the start: the budget climbs).
class TestHost : public IPicHost {
public:
    BOOL CreateRleBitmap(IRleBitmap** out, ITrace* trace) override;
    ITrace* GetTrace() override { return nullptr; }
    void RequestMissingFile(IFile* file, int priority) override;
    unsigned long long GetAvailablePhysicalMemory() override { return m_available.load(); }

    void SetAvailable(unsigned long long bytes) { m_available.store(bytes); }
    struct Request {
        int index;
        int priority;
        std::string name;
    };
    std::vector<Request> Requests();
    int BitmapsMade() const { return m_made.load(); }

private:
    std::atomic<unsigned long long> m_available{1ull << 30};
    std::atomic<int> m_made{0};
    std::mutex m_lock;
    std::vector<Request> m_requests;
};

// ---- the log ----------------------------------------------------------------------------------

// Lines written through ViewCore's log helper (any thread).
class LogCapture : public ITrace {
public:
    int SetLevel(int) override { return 0; }
    int GetLevel() override { return 0; }
    BOOL TraceText(const char* text, DWORD, int, int, BOOL, BOOL) override;
    BOOL TraceLine(const char* text, DWORD, int, int, BOOL, BOOL) override;
    HWND GetWindow() override { return nullptr; }
    void Flush() override {}
    void Release() override {}

    std::vector<std::string> Lines();
    // Lines equal to the text.
    int Count(const std::string& line);
    void Clear();

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
};

// ---- pictures ---------------------------------------------------------------------------------

// A w x h palette picture: index 0 (the key) is transparent; every other pixel's index depends
// on x, y and the seed, so that any misplaced pixel or row shows.
rlewriter::IndexedPicture Picture(int width, int height, int seed);
// A palette of count distinct, non-black RGB565 entries.
std::vector<uint16_t> Palette(int count, int salt = 0);
// The client's palette of a picture: entry 255 magenta, then the file's entries, the rest 0.
std::vector<WORD> ClientPalette(const std::vector<uint16_t>& filePalette);

std::vector<uint8_t> SfpBytes(const rlewriter::IndexedPicture& picture, const std::vector<uint16_t>& palette);
aniwriter::Frame FrameOf(const rlewriter::IndexedPicture& picture, int x = 0, int y = 0);

// An .mfp of frames pictures[i] at offsets (x0 + i, y0 + 2 i).
std::vector<uint8_t> MfpBytes(const std::vector<rlewriter::IndexedPicture>& pictures, int type,
                              const std::vector<uint16_t>& palette, aniwriter::MfpLayout* layout = nullptr,
                              int x0 = 10, int y0 = 20);
// An .msp with actionCount actions: sequence s gets framesPerSequence(s) frames, frame j a
// picture of size (4 + s % 5 + j) x (3 + j) with seed s * 16 + j.
std::vector<uint8_t> MspBytes(int actionCount, const std::function<int(int)>& framesPerSequence, int type,
                              const std::vector<uint16_t>& palette, aniwriter::MspLayout* layout = nullptr);
// The picture MspBytes draws for frame j of sequence s.
rlewriter::IndexedPicture MspFramePicture(int sequence, int frame);

// ---- packs ------------------------------------------------------------------------------------

struct PackEntry {
    std::string name;
    std::vector<uint8_t> bytes;
};
// Writes the pack into the current folder and opens it as a pack file system.
FileSystemPtr OpenPack(const std::string& path, const std::vector<PackEntry>& files);

// ---- drawing ----------------------------------------------------------------------------------

// A canvas whose surface holds the reference background.
std::unique_ptr<CanvasWithSurface> BackgroundCanvas(int width, int height);
// The surface expected after drawing the picture at (x, y) with a palette and a picture alpha
// (255: opaque), the whole canvas being the clip.
std::vector<WORD> Expected(int width, int height, const rlewriter::IndexedPicture& picture, const WORD* palette,
                           int x, int y, int alpha = 255);
std::vector<WORD> Untouched(int width, int height);

// Polls the condition (every millisecond of real time) until it holds or timeoutMs pass; for
// meeting the loader threads, not for measuring time.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 20000);

// ---- refused files ----------------------------------------------------------------------------

// One change made to a copy of a sound file, and whether the file still opens after it.
struct FileChange {
    const char* what;
    std::function<void(std::vector<uint8_t>*)> change;
    bool opens;
};

// ---- the fixture ------------------------------------------------------------------------------

class PicturesFixture : public ::testing::Test {
protected:
    explicit PicturesFixture(const char* scratch = "pictures") : m_scratch(scratch) {}

    void SetUp() override;
    void TearDown() override;

    // Creates, starts and installs both loaders (they are removed at the end of the test).
    void StartLoaders();
    // Creates and installs both loaders without starting them: requests stay queued.
    void InstallIdleLoaders();
    // Uninstalls and deletes the loaders.
    void DeleteLoaders();
    CAniLoader* AniLoader() { return m_aniLoader.get(); }
    CAniGroupLoader* GroupLoader() { return m_groupLoader.get(); }
    // Waits until the animation loader has finished n requests in all.
    bool WaitAniFinished(long n);
    bool WaitGroupFinished(long n);

    // Each change on a copy of good, packed by pack: with the once-per-process lines and the log
    // cleared, open opens the changed file (answering whether it opened) and checks the object
    // it made; the file must open as the change says, logging nothing when it opens and only
    // the refusal line when it does not.
    void ExpectChanges(const std::vector<uint8_t>& good, const std::vector<FileChange>& changes,
                       const std::function<FileSystemPtr(const std::vector<uint8_t>&)>& pack,
                       const std::string& refusal, const std::function<bool(IFileSystem*, const FileChange&)>& open);

    testsupport::ScratchDir m_scratch;
    TestHost m_host;
    LogCapture m_log;

private:
    std::unique_ptr<CAniLoader> m_aniLoader;
    std::unique_ptr<CAniGroupLoader> m_groupLoader;
    RasterLive m_rasterBefore{};
};

}  // namespace pictest

#endif
