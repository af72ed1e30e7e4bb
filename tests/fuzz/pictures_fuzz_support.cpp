/*
 * Serves a fuzz input to the picture readers as a file and gives them bitmaps to decode it into,
 * all in memory and on the calling thread. A file system hands out a fresh file object for a name
 * it accepts, and those objects read straight from the caller's bytes. The host makes bitmaps that
 * take a private copy of an image and keep it if the run-length parser accepts it. Bitmaps count
 * themselves in and out through one shared counter, which lets a target detect leaks once it has
 * released everything.
 */
#include "pictures_fuzz_support.h"

#include "IThreadRoute.h"
#include "LogPrintf.h"
#include "RleFormat.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <vector>

// ---- the platform functions the readers call ---------------------------------------------------

extern "C" {
// The mutex is recursive because a Windows critical section may be entered again by the thread
// that already holds it; a plain mutex would deadlock there. It lives on the heap behind impl, so
// each initialisation needs one matching delete.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) { cs->impl = new std::recursive_mutex; }
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    delete static_cast<std::recursive_mutex*>(cs->impl);
    cs->impl = nullptr;
}
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) { static_cast<std::recursive_mutex*>(cs->impl)->lock(); }
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) { static_cast<std::recursive_mutex*>(cs->impl)->unlock(); }
BOOL WINAPI SetEvent(HANDLE) { return TRUE; }
}

// Reports that no worker thread could be made and nulls the output, so no decoding happens in the
// background: the targets call the loaders themselves, which keeps a run repeatable.
BOOL CreateThreadRoute(ITrace*, IThreadRoute** route) {
    if (route) *route = nullptr;
    return FALSE;
}
void LogPrintf(const char*, ...) {}

namespace picfuzz {

namespace {

// A plain int without a lock, which relies on bitmaps being made and released on one thread.
int g_live = 0;

// Borrows the bytes and keeps m_pos <= m_size, which the subtraction in Read depends on.
class MemFile final : public IFile {
public:
    MemFile(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    BOOL Open(const char*) override {
        m_open = true;
        m_pos = 0;
        return TRUE;
    }
    BOOL IsKnown() override { return TRUE; }
    int GetIndex() override { return -1; }
    BOOL Read(void* buffer, int count) override {
        // All or nothing: a refused read leaves the position alone. The negative test must come
        // before the cast, which would turn -1 into a huge size. Comparing with what remains
        // avoids an overflowing sum: with 10 bytes and position 8, a count of 3 exceeds 2 and
        // fails.
        if (!m_open || count < 0 || size_t(count) > m_size - m_pos) return FALSE;
        // An empty input may come with a null pointer, which memcpy must not be given even for
        // zero bytes.
        if (count) memcpy(buffer, m_data + m_pos, size_t(count));
        m_pos += size_t(count);
        return TRUE;
    }
    int ReadPart(void*, int) override { return -1; }
    int GetSize() override { return int(m_size); }
    int GetPosition() override { return m_open ? int(m_pos) : -1; }
    BOOL Seek(LONG offset, int origin) override {
        // Origin 0 counts from the start, 1 from the current position, anything else from the end.
        // With 10 bytes, origin 2 and offset -4 give position 6; offset 1 gives 11 and is refused.
        // Landing exactly on the end is allowed.
        long long base = origin == 0 ? 0 : origin == 1 ? (long long)m_pos : (long long)m_size;
        long long target = base + offset;
        if (!m_open || target < 0 || target > (long long)m_size) return FALSE;
        m_pos = size_t(target);
        return TRUE;
    }
    void Rewind() override { m_pos = 0; }
    void Close() override { m_open = false; }
    BOOL IsOpen() override { return m_open; }
    int GetExtraData(const void** data) override {
        if (data) *data = nullptr;
        return 0;
    }
    int Reserved12() override { return 0; }
    int Reserved13() override { return 0; }
    int Reserved14() override { return 0; }
    int Reserved15() override { return 0; }
    const char* GetName() override { return "f"; }
    int Reserved17() override { return 0; }
    void Release() override { delete this; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_open = false;
};

class MemFileSystem final : public IFileSystem {
public:
    MemFileSystem(const uint8_t* data, size_t size, bool everyName)
        : m_data(data), m_size(size), m_everyName(everyName) {}
    const char* GetPath() override { return "fuzz"; }
    // Each call makes a new, still closed file with its own position; the caller owns it and frees
    // it with Release.
    IFile* GetFile(const char* path) override { return HasFile(path) ? new MemFile(m_data, m_size) : nullptr; }
    int GetFileCount() override { return 1; }
    const char* GetFileName(int index) override { return index == 0 ? "f" : nullptr; }
    int GetMode() override { return FILE_SYSTEM_PACK; }
    // A null path is refused even when all names are accepted; otherwise the match is exact,
    // including case.
    BOOL HasFile(const char* path) override { return path && (m_everyName || strcmp(path, "f") == 0); }
    int Reserved6() override { return 0; }
    void Release() override { delete this; }

private:
    const uint8_t* m_data;
    size_t m_size;
    bool m_everyName;
};

// A run-length bitmap that keeps a checked copy of what it was loaded from.
class CheckedRle final : public IRleBitmap {
public:
    CheckedRle() { ++g_live; }
    ~CheckedRle() { --g_live; }
    BOOL GetImageInfo(RasterImageInfo*) override { return FALSE; }
    int GetKind() override { return RASTER_BITMAP_RLE; }
    BOOL SetSize(int, int) override { return FALSE; }
    int GetPitch() override { return 0; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    WORD GetPixel(int, int) override { return 0; }
    BOOL SetPixel(int, int, WORD) override { return FALSE; }
    WORD* GetRow(int) override { return nullptr; }
    BOOL Fill(WORD) override { return FALSE; }
    BOOL Blit(int, int, int, int, IBitmap*, int, int, int) override { return FALSE; }
    BOOL DrawBitmap(int, int, IBitmap*, const WORD*, int) override { return FALSE; }
    BOOL FillRect(const RECT*, WORD, int, int) override { return FALSE; }
    BOOL DrawLine(int, int, int, int, WORD) override { return FALSE; }
    BOOL DrawRect(const RECT*, WORD) override { return FALSE; }
    void SetClipRect(const RECT*) override {}
    void GetClipRect(RECT* out) override { memset(out, 0, sizeof *out); }
    int GetAlpha() override { return m_alpha; }
    const WORD* GetPalette() override { return m_hasPalette ? m_palette : nullptr; }
    BOOL HasTranslucency() override { return FALSE; }
    BOOL GetOpaqueBounds(RECT* out) override {
        memset(out, 0, sizeof *out);
        return FALSE;
    }
    int Reserved21() override { return 0; }
    int Reserved22() override { return 0; }
    BOOL LoadFromMemory(const void* image, int size) override {
        if (!image || size <= 0) return FALSE;
        // Works on a local copy, so a refused image leaves the bitmap's earlier size and bytes as
        // they were. A true result from ParseImage means refusal.
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(image), static_cast<const uint8_t*>(image) + size);
        rle::BlockView v;
        if (rle::ParseImage(copy.data(), copy.size(), &v)) return FALSE;
        m_width = v.width;
        m_height = v.height;
        m_data.swap(copy);
        return TRUE;
    }
    int Reserved24() override { return 0; }
    void SetAlpha(BYTE alpha) override { m_alpha = alpha; }
    int Reserved26() override { return 0; }
    int Reserved27() override { return 0; }
    void Release() override { delete this; }
    int Reserved29() override { return 0; }
    int Reserved30() override { return 0; }
    int Reserved31() override { return 0; }
    BOOL DrawText(ITTFont*, int, int, const char*, WORD, int) override { return FALSE; }
    BOOL IsTransparentAt(int, int) override { return TRUE; }
    int Reserved34() override { return 0; }
    int Reserved35() override { return 0; }
    // Counts the copied image bytes alone, not the palette; it is 0 before a successful load. The
    // animation targets add these up and compare the sum with the cache's own accounting.
    int GetMemorySize() override { return int(m_data.size()); }
    int Reserved37() override { return 0; }
    int Reserved38() override { return 0; }
    int Reserved39() override { return 0; }
    int Reserved40() override { return 0; }
    int Reserved41() override { return 0; }
    int Reserved42() override { return 0; }
    void SetPalette(const WORD* palette, int count) override {
        m_hasPalette = palette != nullptr;
        if (!palette) return;
        // A count outside 1 to 256 is taken as a full palette, so the caller must then supply 256
        // entries. A count of 16 copies 16 colours and leaves the other 240 at zero.
        if (count <= 0 || count > 256) count = 256;
        memset(m_palette, 0, sizeof m_palette);
        memcpy(m_palette, palette, sizeof(WORD) * size_t(count));
    }
    int GetIndexAt(int, int) override { return -1; }
    int GetAlphaAt(int, int) override { return 0; }
    int GetRunCount() override { return 0; }

private:
    std::vector<uint8_t> m_data;
    int m_width = 0, m_height = 0, m_alpha = 255;
    bool m_hasPalette = false;
    // Holds no defined colours until SetPalette fills it; m_hasPalette keeps GetPalette from
    // handing it out before that.
    WORD m_palette[256];
};

class FuzzHost : public IPicHost {
public:
    BOOL CreateRleBitmap(IRleBitmap** out, ITrace*) override {
        *out = new CheckedRle;
        return TRUE;
    }
    ITrace* GetTrace() override { return nullptr; }
    void RequestMissingFile(IFile*, int) override {}
    // A fixed 1 GiB, so that what the readers do does not vary with the memory of the machine.
    unsigned long long GetAvailablePhysicalMemory() override { return 1ull << 30; }
};

}  // namespace

IFileSystem* NewFileSystem(const uint8_t* data, size_t size) { return new MemFileSystem(data, size, false); }

IFileSystem* NewFileSystemOfEveryName(const uint8_t* data, size_t size) { return new MemFileSystem(data, size, true); }

// One stateless host serves all inputs of the process; callers must not delete it.
IPicHost* Host() {
    static FuzzHost host;
    return &host;
}

// Ask after the cache and the animation are gone, since bitmaps they still hold are counted too.
int LiveBitmaps() { return g_live; }

}  // namespace picfuzz
