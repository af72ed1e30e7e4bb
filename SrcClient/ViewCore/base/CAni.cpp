/*
 * Reads the header, palette and frame table of a flat animation, and draws frames whose pixels are
 * decoded later. Open checks each size against the real file length, so the later steps index the
 * tables without checking again. The first GetFrame queues the object on the loader; LoadRes then
 * supplies the raw frame data and PublishLoaded hands back the bitmaps. The atomic state tells the
 * drawing side when m_pFrames may be read. A draw call made before that does nothing, so callers
 * simply draw again later.
 */
#include "CAni.h"

#include "CAniLoader.h"
#include "CCritSec.h"
#include "CPic.h"
#include "CPicCache.h"
#include "IFileSystem.h"
#include "IPicHost.h"
#include "LogPrintf.h"
#include "PicLog.h"

#include <string.h>

#include <new>

namespace {

const char* NameOf(IFile* file) {
    const char* name = file ? file->GetName() : nullptr;
    return name ? name : "";
}

void LogReadFailure(PicLogSite site, int line, IFile* file) {
    if (PicLogFirstTime(site)) LogPrintf("ERROR: CAni::Open(%d): read file [%s] failed!", line, NameOf(file));
}

}  // namespace

CCritSec& CAni::FileLock() { return m_FileLock; }

CAni::CAni(CPicCache* cache)
    : CResObject(cache),
      m_nState(ANI_STATE_NONE),
      m_nRequestId(0),
      m_nType(0),
      m_wTableOffset(0),
      m_wPaletteCount(0),
      m_dwDataSize(0),
      m_pFile(nullptr),
      m_pFrames(nullptr),
      m_pPalette(nullptr),
      m_nMinX(9999),
      m_nMinY(9999) {}

// Loading is cancelled first, because a queued request holds a pointer to this object. The calls
// that might throw are wrapped, since an exception leaving a destructor ends the process.
CAni::~CAni() {
    try {
        StopLoading();
    } catch (...) {
    }
    try {
        ReleaseFile();
    } catch (...) {
    }
    FreeFrames();
    delete[] m_pPalette;
    m_pPalette = nullptr;
}

void CAni::ReleaseFile() {
    // The member is cleared before Release, so a throwing Release cannot leave a pointer that is
    // released a second time.
    IFile* file = m_pFile;
    m_pFile = nullptr;
    if (file) file->Release();
}

void CAni::FreeFrames() {
    if (!m_pFrames) return;
    // The array's length is not stored; it equals the frame table's size. Frames must therefore be
    // freed before m_FrameTable is cleared or resized.
    for (size_t i = 0; i < m_FrameTable.size(); ++i) {
        try {
            if (m_pFrames[i]) m_pFrames[i]->Release();
        } catch (...) {
        }
        m_pFrames[i] = nullptr;
    }
    delete[] m_pFrames;
    m_pFrames = nullptr;
}

void CAni::StopLoading() {
    // Only a queued animation has a request to cancel: in state NONE none was made, and in LOADED
    // the loader has already published.
    if (m_nState.load(std::memory_order_acquire) != ANI_STATE_QUEUED) return;
    if (CAniLoader* loader = ViewCoreAniLoader()) loader->Cancel(m_nRequestId);
}

BOOL CAni::Open(IFileSystem* fileSystem, const char* name, int requestId) {
    // A second open starts over (outside the file lock, which a load in progress may need).
    StopLoading();
    FreeFrames();
    ForgetDecodedMemory();
    m_nState.store(ANI_STATE_NONE, std::memory_order_release);
    CAutoLock hold(FileLock());
    // The id changes only after StopLoading, which had to cancel under the old one.
    m_nRequestId = requestId;
    ReleaseFile();
    delete[] m_pPalette;
    m_pPalette = nullptr;
    m_FrameTable.clear();
    if (OpenLocked(fileSystem, name)) return TRUE;
    // A failed OpenLocked can leave the file, a palette or a partly filled table behind. With the
    // table emptied, GetFrame returns null for every index and queues nothing.
    ReleaseFile();
    delete[] m_pPalette;
    m_pPalette = nullptr;
    m_FrameTable.clear();
    return FALSE;
}

bool CAni::OpenLocked(IFileSystem* fileSystem, const char* name) {
    IFile* file = (fileSystem && name) ? fileSystem->GetFile(name) : nullptr;
    if (!file) {
        if (PicLogFirstTime(PICLOG_ANI_GET_FILE)) LogPrintf("ERROR: CAni::Open(): get file [%s] failed!", name ? name : "");
        return false;
    }
    // Stored before the file is opened, so that Open's failure path releases it on every later
    // error.
    m_pFile = file;
    if (!file->Open("rb")) {
        IPicHost* host = m_pCache ? m_pCache->GetHost() : nullptr;
        if (host) host->RequestMissingFile(file, 50);
        if (PicLogFirstTime(PICLOG_ANI_OPEN_FILE)) LogPrintf("ERROR: CAni::Open(): open file [%s] failed!", NameOf(file));
        return false;
    }
    BYTE header[ANI_HEADER_SIZE];
    if (!file->Read(header, sizeof header)) {
        LogReadFailure(PICLOG_ANI_READ_HEADER, 103, file);
        return false;
    }
    AniCommonHeader common = AniParseCommonHeader(header);
    if (!AniCommonHeaderValid(common)) {
        if (PicLogFirstTime(PICLOG_ANI_BAD_HEADER)) LogPrintf("ERROR: CAni::Open(): invalid pack file header!");
        return false;
    }
    BYTE counts[MFP_COUNTS_SIZE];
    if (!file->Read(counts, sizeof counts)) {
        LogReadFailure(PICLOG_ANI_READ_COUNTS, 127, file);
        return false;
    }
    m_nType = common.type;
    m_wTableOffset = AniU16(counts);
    m_wPaletteCount = AniU16(counts + 2);
    m_dwDataSize = AniU32(counts + 4);
    DWORD frameCount = AniU32(counts + 8);

    // The counts against the file: the table follows the counts and the palette, and the
    // table and the frame data lie within the file's real length.
    bool hasPalette = m_nType == ANI_TYPE_MFP_PALETTE;
    long long length = file->GetSize();
    // The table offset counts from the end of the header. With a 16-byte header and 16-byte
    // records, offset 100 and 10 frames put the table at 116 and the frame data at 276; 5000 data
    // bytes then need a file of at least 5276. The sums are 64-bit so that a huge frame count
    // cannot wrap past the check.
    long long tableStart = ANI_HEADER_SIZE + (long long)m_wTableOffset;
    long long paletteEnd = ANI_HEADER_SIZE + MFP_COUNTS_SIZE + (hasPalette ? 2LL * m_wPaletteCount : 0);
    long long dataStart = tableStart + (long long)ANI_FRAME_RECORD_SIZE * frameCount;
    if (m_wPaletteCount > ANI_PALETTE_ENTRIES || tableStart < paletteEnd || length < 0 ||
        dataStart + (long long)m_dwDataSize > length || int(m_dwDataSize) < 0) {
        if (PicLogFirstTime(PICLOG_ANI_BAD_HEADER)) LogPrintf("ERROR: CAni::Open(): invalid pack file header!");
        return false;
    }

    if (hasPalette) {
        m_pPalette = new (std::nothrow) WORD[ANI_PALETTE_ENTRIES];
        BYTE raw[2 * ANI_PALETTE_ENTRIES];
        if (!m_pPalette || !file->Read(raw, 2 * m_wPaletteCount)) {
            LogReadFailure(PICLOG_ANI_READ_PALETTE, 148, file);
            return false;
        }
        // Entries the file does not give stay 0, except 255, which defaults to magenta. The copy
        // comes last, so a file with all 256 entries replaces that default too.
        memset(m_pPalette, 0, sizeof(WORD) * ANI_PALETTE_ENTRIES);
        m_pPalette[255] = PIC_MAGENTA;
        for (int i = 0; i < m_wPaletteCount; ++i) m_pPalette[i] = AniU16(raw + 2 * i);
    }

    std::vector<BYTE> table;
    bool readTable = false;
    // A table too large to allocate throws from resize and is handled like a failed read.
    try {
        table.resize(size_t(frameCount) * ANI_FRAME_RECORD_SIZE);
        // The table may start beyond the end of the palette, so a seek is made unless the position
        // already matches.
        readTable = (file->GetPosition() == tableStart || file->Seek(LONG(tableStart), 0)) &&
                    file->Read(table.data(), int(table.size()));
        if (readTable) m_FrameTable.resize(frameCount);
    } catch (...) {
        readTable = false;
    }
    if (!readTable) {
        LogReadFailure(PICLOG_ANI_READ_TABLE, 163, file);
        return false;
    }
    m_nMinX = 9999;
    m_nMinY = 9999;
    for (DWORD i = 0; i < frameCount; ++i) {
        AniFrameRecord r = AniParseFrameRecord(table.data() + size_t(i) * ANI_FRAME_RECORD_SIZE);
        // The sum is widened first: in 32 bits, offset 0xFFFFFFF0 plus size 0x20 would wrap to
        // 0x10 and pass.
        if ((unsigned long long)r.dataOffset + r.dataSize > m_dwDataSize) {
            if (PicLogFirstTime(PICLOG_ANI_BAD_HEADER)) LogPrintf("ERROR: CAni::Open(): invalid pack file header!");
            return false;
        }
        m_FrameTable[i] = r;
        // Keeps the smallest offsets over all frames, the origin for GetFrameOffsetRel: x values
        // 12, 5 and 20 give 5.
        if (r.x < m_nMinX) m_nMinX = r.x;
        if (r.y < m_nMinY) m_nMinY = r.y;
    }
    return true;
}

const AniFrameRecord* CAni::GetFrameRecord(int frame) const {
    if (frame < 0 || size_t(frame) >= m_FrameTable.size()) return nullptr;
    // Points into the frame table, so it is valid only until the next Open.
    return &m_FrameTable[size_t(frame)];
}

IRleBitmap* CAni::GetFrame(int frame) {
    if (frame < 0 || size_t(frame) >= m_FrameTable.size()) return nullptr;
    int state = m_nState.load(std::memory_order_acquire);
    if (state == ANI_STATE_NONE) {
        CAniLoader* loader = ViewCoreAniLoader();
        // Without a loader nothing can decode the frames: the next request tries again.
        if (!loader) return nullptr;
        // Marked as queued before the request is handed over. In the other order the worker could
        // publish LOADED first and have it overwritten, and the frames would never appear.
        m_nState.store(ANI_STATE_QUEUED, std::memory_order_release);
        loader->Enqueue(AniLoadRequest{m_nRequestId, this});
        return nullptr;
    }
    if (state != ANI_STATE_LOADED || !m_pFrames) return nullptr;
    return m_pFrames[frame];
}

void CAni::Draw(ICanvas* canvas, int x, int y, int frame, int flags, const WORD* palette, BYTE alpha) {
    // Asking for frame 0 starts the load and also proves the table is not empty, which the modulo
    // below needs. If frame 0 failed to decode, no frame is drawn here.
    if (!canvas || frame < 0 || !GetFrame(0)) return;
    // The index wraps, so a running counter can be passed: frame 10 of 4 draws frame 2.
    IRleBitmap* bitmap = m_pFrames[size_t(frame) % m_FrameTable.size()];
    if (!bitmap) return;
    if (flags & 3) {
        if (alpha == 0xFF)
            flags = 0;
        else
            bitmap->SetAlpha(alpha);
    }
    if (!palette) palette = m_pPalette;
    try {
        canvas->DrawBitmap(x, y, bitmap, palette, flags);
    } catch (...) {
    }
}

void CAni::DrawFrame(ICanvas* canvas, int x, int y, int frame, int flags, const WORD* palette) {
    if (!canvas) return;
    IRleBitmap* bitmap = GetFrame(frame);
    if (!bitmap) return;
    if (flags & 3) bitmap->SetAlpha(50);
    if (!palette) palette = m_pPalette;
    try {
        canvas->DrawBitmap(x, y, bitmap, palette, flags);
    } catch (...) {
    }
}

void CAni::DrawFrameAlpha(ICanvas* canvas, int x, int y, int frame, int flags, BYTE alpha, const WORD* palette) {
    // Zero means that no alpha was given, not fully transparent.
    if (alpha == 0) {
        DrawFrame(canvas, x, y, frame, flags, palette);
        return;
    }
    if (!canvas) return;
    IRleBitmap* bitmap = GetFrame(frame);
    if (!bitmap) return;
    bitmap->SetAlpha(alpha);
    if (!palette) palette = m_pPalette;
    try {
        canvas->DrawBitmap(x, y, bitmap, palette, 7);
    } catch (...) {
    }
}

int CAni::GetFrameWidth(int frame) const {
    const AniFrameRecord* r = GetFrameRecord(frame);
    return r ? r->width : 0;
}

int CAni::GetFrameHeight(int frame) const {
    const AniFrameRecord* r = GetFrameRecord(frame);
    return r ? r->height : 0;
}

void CAni::GetFrameOffset(int frame, int* x, int* y) const {
    const AniFrameRecord* r = GetFrameRecord(frame);
    if (!r) return;
    if (x) *x = r->x;
    if (y) *y = r->y;
}

void CAni::GetFrameOffsetRel(int frame, int* x, int* y) const {
    if (frame < 0 || m_FrameTable.empty()) return;
    const AniFrameRecord& r = m_FrameTable[size_t(frame) % m_FrameTable.size()];
    // With a smallest x of 5, a frame at x 12 gives 7.
    if (x) *x = r.x - m_nMinX;
    if (y) *y = r.y - m_nMinY;
}

BOOL CAni::LoadRes(BYTE* buffer, int bufferSize) {
    if (!buffer && m_dwDataSize) return FALSE;
    if (bufferSize < 0 || DWORD(bufferSize) < m_dwDataSize) return FALSE;
    // The lock covers the seek and the read together, and m_pFile is tested under it.
    CAutoLock hold(FileLock());
    if (!m_pFile) return FALSE;
    // Must give the same data start as OpenLocked, since that is the range checked against the
    // file length.
    long long dataStart = ANI_HEADER_SIZE + (long long)m_wTableOffset +
                          (long long)ANI_FRAME_RECORD_SIZE * (long long)m_FrameTable.size();
    if (!m_pFile->Seek(LONG(dataStart), 0) || !m_pFile->Read(buffer, int(m_dwDataSize))) {
        LogPrintf("CAni::LoadRes: read file [%s] failed!", NameOf(m_pFile));
        return FALSE;
    }
    // The animation never reads its file again.
    ReleaseFile();
    return TRUE;
}

void CAni::PublishLoaded(IRleBitmap** frames) {
    // Takes ownership of the array and its bitmaps. FreeFrames releases one entry per frame record
    // and uses delete[], so the array must come from new[] with that length.
    m_pFrames = frames;
    m_nState.store(ANI_STATE_LOADED, std::memory_order_release);
}
