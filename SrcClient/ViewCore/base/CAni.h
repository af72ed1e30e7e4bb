// CAni: an animation of the ani or magic pack, an .mfp file (docs/picture-formats.md): a flat
// list of frames. Open reads the header, the palette and the frame table on the host thread
// and keeps the file open; the first time a frame is asked for, the animation is queued on
// the animation loader (CAniLoader), which reads the frame data and decodes every frame on
// its worker thread; until then the animation draws nothing.
//
// State: 0 not loaded, 1 queued, 2 loaded (whether or not the read succeeded). The loader
// writes the frame pointers before it stores state 2 (a release); the host thread reads
// them only after it has seen state 2 (an acquire).
//
// Open refuses (besides a wrong magic, a type of 7 or more, or a check field other than 256)
// a palette count above 256, a frame table that does not begin after the counts and the
// palette, tables or frame data that reach past the file's real length, and a frame record
// whose data does not lie within the frame data.
//
// All reads, seeks and opens of .mfp files are serialised by one process-wide file lock.
#ifndef CLIENT_VIEWCORE_BASE_CANI_H
#define CLIENT_VIEWCORE_BASE_CANI_H

#include "win32.h"

#include "AniFormat.h"
#include "CResObject.h"
#include "ICanvas.h"

#include <atomic>
#include <vector>

struct IFile;
struct IFileSystem;
class CCritSec;
class CAniLoader;

class CAni : public CResObject {
public:
    explicit CAni(CPicCache* cache);
    ~CAni() override;

    // Opens the file of that name; the request id is the cache key its loads are queued under.
    BOOL Open(IFileSystem* fileSystem, const char* name, int requestId);

    // The frame's bitmap once loaded; null out of range, before the load has finished (the
    // first call queues the load), and for a frame whose decoding failed.
    IRleBitmap* GetFrame(int frame);
    // Draws frame (frame modulo the frame count); nothing for a negative frame or before
    // frame 0 is loaded. With flags & 3, alpha 0xFF draws without alpha (flags cleared) and
    // any other alpha is set on the bitmap. A null palette takes the animation's.
    void Draw(ICanvas* canvas, int x, int y, int frame, int flags, const WORD* palette, BYTE alpha);
    // Draws a frame within 0..N-1 (no modulo); flags & 3 draws at alpha 50.
    void DrawFrame(ICanvas* canvas, int x, int y, int frame, int flags, const WORD* palette);
    // As DrawFrame; a nonzero alpha is set on the bitmap and the flags become 7.
    void DrawFrameAlpha(ICanvas* canvas, int x, int y, int frame, int flags, BYTE alpha, const WORD* palette);

    // The frame record's width, height and offsets; 0 (or nothing) out of range.
    int GetFrameWidth(int frame) const;
    int GetFrameHeight(int frame) const;
    void GetFrameOffset(int frame, int* x, int* y) const;
    // The offsets of frame (frame modulo N) less the smallest offsets; nothing for a negative
    // frame or an animation without frames.
    void GetFrameOffsetRel(int frame, int* x, int* y) const;

    // Reads the frame data (D bytes) into the buffer and releases the file (loader thread).
    BOOL LoadRes(BYTE* buffer, int bufferSize);

    void StopLoading() override;

    int GetState() const { return m_nState.load(std::memory_order_acquire); }
    int GetRequestId() const { return m_nRequestId; }
    int GetFrameCount() const { return int(m_FrameTable.size()); }
    int GetDataSize() const { return int(m_dwDataSize); }
    int GetType() const { return m_nType; }
    const AniFrameRecord* GetFrameRecord(int frame) const;
    // The animation's palette (256 entries), null unless its type carries one.
    const WORD* GetPalette() const { return m_pPalette; }
    // The palette entries the file gives (at most 256).
    int GetPaletteCount() const { return m_wPaletteCount; }
    int GetMinX() const { return m_nMinX; }
    int GetMinY() const { return m_nMinY; }
    bool HasFile() const { return m_pFile != nullptr; }

    // The lock of every .mfp read (process-wide).
    static CCritSec& FileLock();
    // The lock itself, a process-wide object defined with the library's others.
    static CCritSec m_FileLock;

private:
    friend class CAniLoader;

    void ReleaseFile();
    void FreeFrames();
    // Open's work under the file lock.
    bool OpenLocked(IFileSystem* fileSystem, const char* name);
    // Loader: publishes the decoded frames and state 2.
    void PublishLoaded(IRleBitmap** frames);

    std::atomic<int> m_nState;
    int m_nRequestId;
    int m_nType;
    WORD m_wTableOffset;
    WORD m_wPaletteCount;
    DWORD m_dwDataSize;
    std::vector<AniFrameRecord> m_FrameTable;
    IFile* m_pFile;
    IRleBitmap** m_pFrames;  // N bitmaps (null entries for failed frames) once loaded
    WORD* m_pPalette;
    int m_nMinX;
    int m_nMinY;
};

#endif
