/*
 * Opens an animation group whose frames are arranged in sequences, with ANI_DIRECTION_COUNT
 * consecutive sequences forming one action. Open reads all tables in one block under the file
 * lock, and ParseTables then checks them and works out where each action's data lies. Each action
 * is loaded on its own: the first request for one of its frames queues it, LoadRes reads its
 * block, and PublishLoaded marks it ready. Each action has its own atomic state, so the frames of
 * one can be drawn while another is still being decoded. The file stays open between loads because
 * other actions may still need it.
 */
#include "CAniGroup.h"

#include "CAniLoader.h"
#include "CCritSec.h"
#include "CPic.h"
#include "CPicCache.h"
#include "IFileSystem.h"
#include "IPicHost.h"
#include "LogPrintf.h"
#include "PicLog.h"

#include <limits.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <utility>

namespace {

// One particle drawer shared by all groups, or null for none. Nothing here deletes it, so it must
// outlive its use or be reset through SetParticles.
std::atomic<IAniGroupParticles*> g_pParticles{nullptr};

const char* NameOf(IFile* file) {
    const char* name = file ? file->GetName() : nullptr;
    return name ? name : "";
}

void LogReadFailure(PicLogSite site, int line, IFile* file) {
    if (PicLogFirstTime(site)) LogPrintf("ERROR: CAniGroup::Open(%d): read file [%s] failed!", line, NameOf(file));
}

void LogInvalidHeader() {
    if (PicLogFirstTime(PICLOG_GROUP_BAD_HEADER)) LogPrintf("ERROR: CAniGroup::Open(): invalid pack file header!");
}

}  // namespace

CCritSec& CAniGroup::FileLock() { return m_FileLock; }

void CAniGroup::SetParticles(IAniGroupParticles* particles) { g_pParticles.store(particles); }
IAniGroupParticles* CAniGroup::GetParticles() { return g_pParticles.load(); }

CAniGroup::CAniGroup(CPicCache* cache)
    : CResObject(cache),
      m_nRequestId(0),
      m_nType(0),
      m_dwHeaderLength(0),
      m_wPaletteCount(0),
      m_pFrames(nullptr),
      m_pActionFirsts(nullptr),
      m_pPalette(nullptr),
      m_pFile(nullptr) {
    // Relaxed order is enough, as no other thread can know the object during construction.
    for (std::atomic<int>& state : m_ActionState) state.store(ANI_STATE_NONE, std::memory_order_relaxed);
}

// Queued loads point at this group, so they are cancelled before anything they use is freed.
CAniGroup::~CAniGroup() {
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
    DropSampleSets();
}

void CAniGroup::ReleaseFile() {
    IFile* file = m_pFile;
    m_pFile = nullptr;
    if (file) file->Release();
}

void CAniGroup::FreeFrames() {
    if (m_pFrames) {
        // The frame table gives the array's length, so it must still be intact here.
        for (size_t i = 0; i < m_FrameTable.size(); ++i) {
            try {
                if (m_pFrames[i]) m_pFrames[i]->Release();
            } catch (...) {
            }
            m_pFrames[i] = nullptr;
        }
    }
    delete[] m_pFrames;
    m_pFrames = nullptr;
    // The entries are not released, so this array must hold no references of its own; the bitmaps
    // are released through m_pFrames.
    delete[] m_pActionFirsts;
    m_pActionFirsts = nullptr;
}

void CAniGroup::StopLoading() {
    bool queued = false;
    // One queued action is reason enough to call the loader, as the cancel goes by request id and
    // not by action.
    for (const std::atomic<int>& state : m_ActionState)
        if (state.load(std::memory_order_acquire) == ANI_STATE_QUEUED) queued = true;
    if (!queued) return;
    // Removes every queued request of the group and waits for a load of it in progress.
    if (CAniGroupLoader* loader = ViewCoreAniGroupLoader()) loader->Cancel(m_nRequestId);
}

int CAniGroup::GetActionState(int action) const {
    if (action < 0 || action >= ANI_ACTION_COUNT) return ANI_STATE_NONE;
    return m_ActionState[action].load(std::memory_order_acquire);
}

// ---- open ------------------------------------------------------------------------------------

BOOL CAniGroup::Open(IFileSystem* fileSystem, const char* name, int requestId) {
    // A second open starts over (outside the file lock, which a load in progress may need).
    StopLoading();
    // Runs before m_FrameTable is cleared, because it takes the number of bitmaps from that table.
    FreeFrames();
    ForgetDecodedMemory();
    DropSampleSets();
    delete[] m_pPalette;
    m_pPalette = nullptr;
    m_Sequences.clear();
    m_FrameTable.clear();
    m_FrameActions.clear();
    m_Actions.clear();
    for (std::atomic<int>& state : m_ActionState) state.store(ANI_STATE_NONE, std::memory_order_release);

    BYTE* tables = nullptr;
    int tableBytes = 0;
    long long length = -1;
    {
        // The lock is held only for file access. Parsing works on a private buffer, so it does not
        // hold up other reads that need this lock.
        CAutoLock hold(FileLock());
        m_nRequestId = requestId;
        ReleaseFile();
        // The tables were emptied above, so a failure here leaves a group without sequences or
        // frames.
        if (!OpenLocked(fileSystem, name, &tables, &tableBytes)) return FALSE;
        length = m_pFile->GetSize();
    }
    bool parsed = ParseTables(tables, tableBytes, length);
    // OpenLocked allocated the buffer and ownership passed to this method. ParseTables copies what
    // it needs, so nothing points into it afterwards.
    delete[] tables;
    if (!parsed) {
        // ParseTables can stop halfway with the palette, tables or arrays already set, so
        // everything is undone. Frames go before the frame table, as above.
        LogInvalidHeader();
        CAutoLock hold(FileLock());
        ReleaseFile();
        FreeFrames();
        delete[] m_pPalette;
        m_pPalette = nullptr;
        m_Sequences.clear();
        m_FrameTable.clear();
        m_FrameActions.clear();
        m_Actions.clear();
        return FALSE;
    }
    return TRUE;
}

// On success the caller owns *tables and must delete[] it; on failure both outputs are left
// untouched.
bool CAniGroup::OpenLocked(IFileSystem* fileSystem, const char* name, BYTE** tables, int* tableBytes) {
    IFile* file = (fileSystem && name) ? fileSystem->GetFile(name) : nullptr;
    if (!file) {
        if (PicLogFirstTime(PICLOG_GROUP_GET_FILE))
            LogPrintf("ERROR: CAniGroup::Open(): get file [%s] failed!", name ? name : "");
        return false;
    }
    m_pFile = file;
    if (!file->Open("rb")) {
        IPicHost* host = m_pCache ? m_pCache->GetHost() : nullptr;
        if (host) host->RequestMissingFile(file, -1);
        if (PicLogFirstTime(PICLOG_GROUP_OPEN_FILE))
            LogPrintf("ERROR: CAniGroup::Open(): open file [%s] failed!", NameOf(file));
        // The file object stays with the group until it is deleted.
        return false;
    }
    BYTE header[ANI_HEADER_SIZE];
    if (!file->Read(header, sizeof header)) {
        LogReadFailure(PICLOG_GROUP_READ_HEADER, 119, file);
        ReleaseFile();
        return false;
    }
    AniCommonHeader common = AniParseCommonHeader(header);
    long long length = file->GetSize();
    // The header length counts from the start of the file, so it must cover both headers and stay
    // within the file. The INT_MAX limit keeps the byte count below within an int.
    if (!AniCommonHeaderValid(common) || common.headerLength < ANI_HEADER_SIZE + MSP_SECOND_HEADER_SIZE ||
        length < 0 || (long long)common.headerLength > length || common.headerLength > DWORD(INT_MAX)) {
        LogInvalidHeader();
        ReleaseFile();
        return false;
    }
    m_nType = common.type;
    m_dwHeaderLength = common.headerLength;
    // The first header has been read already, so a header length of 1000 leaves 984 bytes, file
    // bytes 16 to 999, and no seek is needed.
    int bytes = int(common.headerLength - ANI_HEADER_SIZE);
    BYTE* buffer = new (std::nothrow) BYTE[bytes];
    if (!buffer || !file->Read(buffer, bytes)) {
        delete[] buffer;
        LogReadFailure(PICLOG_GROUP_READ_TABLES, 147, file);
        ReleaseFile();
        return false;
    }
    *tables = buffer;
    *tableBytes = bytes;
    return true;
}

bool CAniGroup::ParseTables(const BYTE* tables, int tableBytes, long long fileLength) {
    // tables holds the file's bytes 16..H-1; the second header comes first.
    if (tableBytes < MSP_SECOND_HEADER_SIZE) return false;
    m_wPaletteCount = AniU16(tables + 2);
    DWORD sequenceCount = AniU32(tables + 8);
    DWORD frameCount = AniU32(tables + 12);
    if (m_wPaletteCount > ANI_PALETTE_ENTRIES) return false;
    // Whole actions only: the code below finds the action by dividing the sequence index by
    // ANI_DIRECTION_COUNT, and reads that many sequences for each action.
    if (sequenceCount % ANI_DIRECTION_COUNT != 0 || sequenceCount > ANI_MAX_SEQUENCES) return false;
    bool hasPalette = m_nType == ANI_TYPE_MSP_PALETTE;
    long long pos = MSP_SECOND_HEADER_SIZE;
    long long paletteBytes = hasPalette ? 2LL * m_wPaletteCount : 0;
    // Checked in 64 bits before anything is allocated or copied, so the loops below cannot run
    // past the buffer. At 16 bytes a record, 100 frames take 1600 bytes.
    if (pos + paletteBytes + (long long)MSP_SEQUENCE_RECORD_SIZE * sequenceCount +
            (long long)ANI_FRAME_RECORD_SIZE * frameCount >
        tableBytes)
        return false;

    if (hasPalette) {
        m_pPalette = new (std::nothrow) WORD[ANI_PALETTE_ENTRIES];
        if (!m_pPalette) return false;
        memset(m_pPalette, 0, sizeof(WORD) * ANI_PALETTE_ENTRIES);
        // The default for entry 255 is set before the copy, so it remains only when the file gives
        // fewer than 256 entries.
        m_pPalette[255] = PIC_MAGENTA;
        for (int i = 0; i < m_wPaletteCount; ++i) m_pPalette[i] = AniU16(tables + pos + 2 * i);
        pos += paletteBytes;
    }
    try {
        m_Sequences.resize(sequenceCount);
        m_FrameTable.resize(frameCount);
    } catch (...) {
        return false;
    }
    for (DWORD s = 0; s < sequenceCount; ++s) m_Sequences[s] = AniParseSequenceRecord(tables + pos + 12LL * s);
    pos += (long long)MSP_SEQUENCE_RECORD_SIZE * sequenceCount;
    for (DWORD f = 0; f < frameCount; ++f) m_FrameTable[f] = AniParseFrameRecord(tables + pos + 16LL * f);

    // Every sequence's frames lie within the frame table, and no two sequences share a frame
    // (each frame belongs to one action, which alone decodes it).
    std::vector<std::pair<unsigned long long, unsigned long long>> ranges;
    for (const AniSequenceRecord& seq : m_Sequences) {
        // An empty sequence's first frame is not checked, so it must not be used as an index; test
        // frameCount first.
        if (seq.frameCount == 0) continue;
        // Widened so that a first frame of 0xFFFFFFFF with 2 frames is refused instead of wrapping
        // to 1.
        unsigned long long end = (unsigned long long)seq.firstFrame + seq.frameCount;
        if (end > frameCount) return false;
        ranges.push_back({seq.firstFrame, end});
    }
    // After sorting by start, comparing neighbours is enough to find any overlap. Ranges 0 to 5
    // and 5 to 8 pass because the end is exclusive; 0 to 5 and 4 to 8 are refused, since 4 is less
    // than 5.
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].first < ranges[i - 1].second) return false;
    // The action each frame belongs to (-1: in no sequence, never decoded).
    try {
        m_FrameActions.assign(frameCount, -1);
    } catch (...) {
        return false;
    }
    for (size_t s = 0; s < m_Sequences.size(); ++s)
        for (DWORD j = 0; j < m_Sequences[s].frameCount; ++j)
            m_FrameActions[m_Sequences[s].firstFrame + j] = int(s / ANI_DIRECTION_COUNT);

    // Each action's block: its frames within the block, the block within the file.
    int actionCount = int(sequenceCount / ANI_DIRECTION_COUNT);
    m_Actions.assign(size_t(actionCount), ActionBlock{0, 0, false});
    for (int a = 0; a < actionCount; ++a) {
        ActionBlock& block = m_Actions[size_t(a)];
        bool found = false;
        long long size = 0;
        for (int d = 0; d < ANI_DIRECTION_COUNT; ++d) {
            const AniSequenceRecord& seq = m_Sequences[size_t(a * ANI_DIRECTION_COUNT + d)];
            if (seq.frameCount == 0) continue;
            if (!found) {
                // The block starts at the data of the first direction that has frames. The offset
                // counts from the end of the header area, so LoadRes adds m_dwHeaderLength.
                block.start = seq.dataOffset;
                found = true;
            }
            const AniFrameRecord& last = m_FrameTable[seq.firstFrame + seq.frameCount - 1];
            // A sequence contributes the end of its last frame's data. If the last frames of two
            // directions end at 300 and 200, the block is 500 bytes.
            size += (long long)last.dataOffset + last.dataSize;
        }
        block.size = size;
        if (!found) continue;  // no frames at all: nothing to load
        // The size must fit the int that LoadRes takes, and the block must end within the file.
        bool usable = size <= INT_MAX && (long long)m_dwHeaderLength + block.start + size <= fileLength;
        for (int d = 0; usable && d < ANI_DIRECTION_COUNT; ++d) {
            const AniSequenceRecord& seq = m_Sequences[size_t(a * ANI_DIRECTION_COUNT + d)];
            if (seq.frameCount == 0) continue;
            // Frame offsets are relative to their sequence, so they are moved to the block's
            // start. With the block at 1000 and a sequence at 1300, rel is 300, and a frame at 50
            // with 100 bytes ends at 450, inside a 500-byte block. A sequence placed before the
            // block's start makes the action unusable.
            long long rel = (long long)seq.dataOffset - block.start;
            if (rel < 0) {
                usable = false;
                break;
            }
            for (DWORD j = 0; j < seq.frameCount; ++j) {
                const AniFrameRecord& r = m_FrameTable[seq.firstFrame + j];
                if (rel + (long long)r.dataOffset + r.dataSize > size) {
                    usable = false;
                    break;
                }
            }
        }
        // A bad block disables only its own action; the rest of the group still opens.
        block.usable = usable;
    }

    // The trailing parentheses set every entry to null, which is how frames not yet decoded, or
    // never decoded, are recognised and skipped when freeing.
    m_pFrames = new (std::nothrow) IRleBitmap*[frameCount ? frameCount : 1]();
    m_pActionFirsts = new (std::nothrow) IRleBitmap*[actionCount ? actionCount : 1]();
    if (!m_pFrames || !m_pActionFirsts) return false;
    // Marking an unusable action as loaded keeps IsActionLoaded from queuing it. Its first bitmap
    // stays null, so GetFrameBitmap returns nothing for it.
    for (int a = 0; a < ANI_ACTION_COUNT; ++a) {
        // An action without frames, or refused alone, counts as loaded without frames.
        bool loaded = a < actionCount && !m_Actions[size_t(a)].usable;
        m_ActionState[a].store(loaded ? ANI_STATE_LOADED : ANI_STATE_NONE, std::memory_order_release);
    }
    return true;
}

// ---- frames ----------------------------------------------------------------------------------

const AniSequenceRecord* CAniGroup::GetSequence(int sequence) const {
    if (sequence < 0 || size_t(sequence) >= m_Sequences.size()) return nullptr;
    return &m_Sequences[size_t(sequence)];
}

const AniFrameRecord* CAniGroup::GetFrameRecord(int index) const {
    if (index < 0 || size_t(index) >= m_FrameTable.size()) return nullptr;
    return &m_FrameTable[size_t(index)];
}

IRleBitmap* CAniGroup::GetFrameByIndex(int index) const {
    if (!m_pFrames || index < 0 || size_t(index) >= m_FrameActions.size()) return nullptr;
    // Only a frame of an action seen loaded: the loader may be writing the others right now.
    const int action = m_FrameActions[size_t(index)];
    // The acquire pairs with the release in PublishLoaded, so bitmap pointers written before that
    // store are visible here.
    if (action < 0 || m_ActionState[action].load(std::memory_order_acquire) != ANI_STATE_LOADED) return nullptr;
    return m_pFrames[index];
}

// Returns the action's first bitmap rather than a flag, and starts the load as a side effect. Null
// can mean not loaded yet, or loaded without a first bitmap.
IRleBitmap* CAniGroup::IsActionLoaded(int action) {
    if (action < 0 || action >= ANI_ACTION_COUNT || action >= GetActionCount()) return nullptr;
    int state = m_ActionState[action].load(std::memory_order_acquire);
    if (state == ANI_STATE_NONE) {
        CAniGroupLoader* loader = ViewCoreAniGroupLoader();
        // Without a loader nothing can decode the action: the next request tries again.
        if (!loader) return nullptr;
        // Set before the request is handed over, so a fast worker's LOADED is not overwritten and
        // a repeated call does not queue the action twice.
        m_ActionState[action].store(ANI_STATE_QUEUED, std::memory_order_release);
        loader->Enqueue(AniGroupLoadRequest{m_nRequestId, this, action});
        return nullptr;
    }
    if (state != ANI_STATE_LOADED || !m_pActionFirsts) return nullptr;
    return m_pActionFirsts[action];
}

IRleBitmap* CAniGroup::GetFrameBitmap(int sequence, int frame) {
    const AniSequenceRecord* seq = GetSequence(sequence);
    if (!seq || frame < 0 || DWORD(frame) >= seq->frameCount) return nullptr;
    // Queues the action if needed. A null first bitmap hides every frame of the action, even those
    // that were decoded.
    if (!IsActionLoaded(sequence / ANI_DIRECTION_COUNT)) return nullptr;
    return m_pFrames[seq->firstFrame + DWORD(frame)];
}

void CAniGroup::Draw(ICanvas* canvas, int x, int y, int sequence, int frame, int flags, BYTE alpha,
                     const WORD* palette, CParticleEmitter* emitter) {
    if (!canvas) return;
    IRleBitmap* bitmap = GetFrameBitmap(sequence, frame);
    if (!bitmap) return;
    // The frame's index in the whole table, which the particle drawer takes instead of a sequence
    // and frame.
    int k = int(m_Sequences[size_t(sequence)].firstFrame) + frame;
    IAniGroupParticles* particles = emitter ? g_pParticles.load() : nullptr;
    if (particles) {
        int partAlpha = 0;
        try {
            partAlpha = particles->PartAlpha(emitter);
        } catch (...) {
        }
        // With particles, the emitter's alpha replaces the caller's. Zero, also the result when
        // PartAlpha throws, becomes 1, so the branch below still draws with alpha instead of
        // falling to the fixed 50.
        alpha = partAlpha ? BYTE(partAlpha) : BYTE(1);
    }
    if (alpha) {
        bitmap->SetAlpha(alpha);
        flags = 7;
    } else if (flags & 3) {
        bitmap->SetAlpha(50);
    }
    if (!palette) palette = m_pPalette;
    // Particles are drawn before the frame's bitmap, so the bitmap goes on top. An exception here
    // does not stop the bitmap from being drawn.
    if (particles) {
        try {
            particles->DrawParticles(this, emitter, k, palette, canvas, x, y);
        } catch (...) {
        }
    }
    try {
        canvas->DrawBitmap(x, y, bitmap, palette, flags);
    } catch (...) {
    }
}

int CAniGroup::GetFrameCount(int sequence) const {
    const AniSequenceRecord* seq = GetSequence(sequence);
    return seq ? int(seq->frameCount) : 0;
}

void CAniGroup::GetFrameOffset(int sequence, int frame, int* x, int* y) const {
    if (m_Sequences.empty()) return;
    // A sequence or frame out of range falls back to the first one, unlike the width and height,
    // which give 0. An empty sequence leaves x and y unchanged, so callers should set them
    // beforehand.
    if (sequence < 0 || size_t(sequence) >= m_Sequences.size()) sequence = 0;
    const AniSequenceRecord& seq = m_Sequences[size_t(sequence)];
    if (seq.frameCount == 0) return;
    if (frame < 0 || DWORD(frame) >= seq.frameCount) frame = 0;
    const AniFrameRecord& r = m_FrameTable[seq.firstFrame + DWORD(frame)];
    if (x) *x = r.x;
    if (y) *y = r.y;
}

int CAniGroup::GetFrameWidth(int sequence, int frame) const {
    const AniSequenceRecord* seq = GetSequence(sequence);
    if (!seq || frame < 0 || DWORD(frame) >= seq->frameCount) return 0;
    return m_FrameTable[seq->firstFrame + DWORD(frame)].width;
}

int CAniGroup::GetFrameHeight(int sequence, int frame) const {
    const AniSequenceRecord* seq = GetSequence(sequence);
    if (!seq || frame < 0 || DWORD(frame) >= seq->frameCount) return 0;
    return m_FrameTable[seq->firstFrame + DWORD(frame)].height;
}

int CAniGroup::ActionDataSize(int action) const {
    if (action < 0 || size_t(action) >= m_Actions.size()) return 0;
    long long size = m_Actions[size_t(action)].size;
    // ParseTables marks blocks above INT_MAX as unusable, so the clamp affects only actions that
    // LoadRes refuses.
    return size > INT_MAX ? INT_MAX : int(size);
}

BOOL CAniGroup::LoadRes(int action, BYTE* buffer, int size) {
    CAutoLock hold(FileLock());
    if (!m_pFile) return FALSE;
    // The size may be smaller than the block, which reads only its beginning, but never larger, as
    // only the block was checked against the file length.
    bool ok = buffer && size >= 0 && action >= 0 && size_t(action) < m_Actions.size() &&
              m_Actions[size_t(action)].usable && size <= m_Actions[size_t(action)].size;
    if (ok) {
        long long start = (long long)m_dwHeaderLength + m_Actions[size_t(action)].start;
        // The start is tested before it is narrowed to LONG, so a large offset fails instead of
        // seeking to a wrong place.
        ok = start <= INT_MAX && m_pFile->Seek(LONG(start), 0) && m_pFile->Read(buffer, size);
    }
    if (!ok) {
        LogPrintf("CAniGroup::LoadRes: read ani group file [%s] failed!  size:%d  bufe:%d", NameOf(m_pFile), size,
                  buffer ? 1 : 0);
        return FALSE;
    }
    // The file stays open for the other actions.
    return TRUE;
}

void CAniGroup::PublishLoaded(int action, IRleBitmap* first) {
    if (action < 0 || action >= ANI_ACTION_COUNT) return;
    // The first bitmap is written before the state, so a thread that sees LOADED also sees it. A
    // null one is accepted: the action still becomes LOADED and is not queued again.
    if (m_pActionFirsts && size_t(action) < m_Actions.size()) m_pActionFirsts[action] = first;
    m_ActionState[action].store(ANI_STATE_LOADED, std::memory_order_release);
}

// ---- sample sets -----------------------------------------------------------------------------

CAniGroupSampleSets* CAniGroup::FindSampleSets(DWORD key) const {
    auto found = m_SampleSets.find(key);
    return found == m_SampleSets.end() ? nullptr : found->second;
}

// The group takes ownership of the sets and deletes them when they are replaced or dropped.
void CAniGroup::SetSampleSets(DWORD key, CAniGroupSampleSets* sets) {
    auto found = m_SampleSets.find(key);
    if (found != m_SampleSets.end()) {
        // Storing the same pointer again must do nothing, since the delete below would free the
        // object being kept.
        if (found->second == sets) return;
        delete found->second;
        found->second = sets;
        return;
    }
    try {
        m_SampleSets[key] = sets;
    } catch (...) {
        // Adding a map entry can throw. The sets are deleted here because the group already owns
        // them, so after this call the caller should look them up with FindSampleSets rather than
        // rely on its own pointer.
        delete sets;
    }
}

void CAniGroup::DropSampleSets() {
    for (auto& entry : m_SampleSets) {
        try {
            delete entry.second;
        } catch (...) {
        }
    }
    // The entries still hold deleted pointers, so the map is emptied at once; Open goes on using
    // the group after this.
    m_SampleSets.clear();
}
