// CAniGroup: the body-part animation of a creature, an .msp file of a BodyPart pack
// (docs/picture-formats.md): 23 actions x 8 directions of frame sequences, sequence index =
// action x 8 + direction. Open reads the headers and tables on the host thread and keeps the
// file open; the first time an action is asked for, it is queued on the group loader
// (CAniGroupLoader), which reads that action's data block and decodes its frames on its
// worker thread; until then the action draws nothing.
//
// Action state: 0 not loaded, 1 queued, 2 loaded (whether or not its read succeeded). The
// loader writes the frame pointers and the action's first bitmap before it stores state 2
// (a release); the host thread reads them only after it has seen state 2 (an acquire).
//
// The data of action a is one block at H + the data offset of its first sequence that has
// frames (its direction-0 sequence unless that one is empty), holding the data of its
// sequences; a frame's data lies at (its sequence's data offset - the action's first data
// offset) + the frame's own data offset within the block. Open refuses a file whose header
// length, counts or tables do not fit the file, whose sequence count is not a multiple of 8 or
// above 184, whose palette count is above 256, whose sequences point at frames beyond the
// frame table or share frames; an action whose frames do not lie within its block, or whose
// block does not lie within the file, is refused alone: it counts as loaded without frames.
//
// All reads, seeks and opens of .msp files are serialised by one process-wide file lock.
#ifndef CLIENT_VIEWCORE_BASE_CANIGROUP_H
#define CLIENT_VIEWCORE_BASE_CANIGROUP_H

#include "win32.h"

#include "AniFormat.h"
#include "CResObject.h"
#include "ICanvas.h"

#include <atomic>
#include <map>
#include <vector>

struct IFile;
struct IFileSystem;
class CCritSec;
class CAniGroupLoader;
class CAniGroup;
class CParticleEmitter;

// What the particle code keeps per group: its sample sets of one pair of sampling steps.
// The group owns and deletes them.
class CAniGroupSampleSets {
public:
    virtual ~CAniGroupSampleSets() {}
};

// The particle side of drawing a body-part frame with an emitter, installed by the library's
// start-up and removed by its release (CAniGroup::SetParticles; Particles.h). Host thread.
struct IAniGroupParticles {
    // 0: the alpha byte a body-part frame is drawn at with this emitter.
    virtual int PartAlpha(CParticleEmitter* emitter) = 0;
    // 1: the particles of one draw of frame index k at (x, y): the group's sample sets for
    // the emitter's sampling steps, and when they hold a set for frame k the emitter's
    // update, spawn at those points and draw. Called before the frame itself is drawn.
    virtual void DrawParticles(CAniGroup* group, CParticleEmitter* emitter, int frameIndex, const WORD* palette,
                               ICanvas* canvas, int x, int y) = 0;
};

class CAniGroup : public CResObject {
public:
    explicit CAniGroup(CPicCache* cache);
    ~CAniGroup() override;

    // Opens the file of that name; the request id is the cache key its loads are queued under.
    BOOL Open(IFileSystem* fileSystem, const char* name, int requestId);

    // Nonzero (the action's first bitmap) once the action is loaded with frames; the first
    // call queues the load. 0 for an action outside 0..22 or beyond the file's sequences.
    IRleBitmap* IsActionLoaded(int action);
    // The bitmap of a frame of a sequence once its action is loaded; null out of range.
    IRleBitmap* GetFrameBitmap(int sequence, int frame);
    // Draws a frame of a sequence (nothing until its action is loaded). With an emitter the
    // alpha is the emitter's part alpha (1 when that is 0) and its particles are drawn first.
    // A nonzero alpha is set on the bitmap and the flags become 7; otherwise flags & 3 draws
    // at alpha 50. A null palette takes the group's.
    void Draw(ICanvas* canvas, int x, int y, int sequence, int frame, int flags, BYTE alpha, const WORD* palette,
              CParticleEmitter* emitter);

    // Frames of the sequence; 0 out of range.
    int GetFrameCount(int sequence) const;
    // The record's x and y: a sequence out of range counts as 0, a frame outside its
    // sequence as 0; nothing without sequences or frames.
    void GetFrameOffset(int sequence, int frame, int* x, int* y) const;
    int GetFrameWidth(int sequence, int frame) const;
    int GetFrameHeight(int sequence, int frame) const;
    // Bytes of the action's data block: the sum over its sequences with frames of the end
    // (data offset + size) of their last frame. 0 out of range.
    int ActionDataSize(int action) const;
    // Reads size bytes of the action's data block into the buffer (loader thread).
    BOOL LoadRes(int action, BYTE* buffer, int size);

    void StopLoading() override;

    int GetActionState(int action) const;
    int GetRequestId() const { return m_nRequestId; }
    int GetType() const { return m_nType; }
    int GetHeaderLength() const { return int(m_dwHeaderLength); }
    int GetSequenceCount() const { return int(m_Sequences.size()); }
    int GetTotalFrameCount() const { return int(m_FrameTable.size()); }
    int GetActionCount() const { return int(m_Sequences.size() / ANI_DIRECTION_COUNT); }
    const AniSequenceRecord* GetSequence(int sequence) const;
    const AniFrameRecord* GetFrameRecord(int index) const;
    // The frame bitmap of a frame index: null until the host thread has seen its action's
    // state 2 (an acquire), so a frame the loader is still decoding is never read. Does not
    // queue the action (the particle code asks for every frame of the group).
    IRleBitmap* GetFrameByIndex(int index) const;
    const WORD* GetPalette() const { return m_pPalette; }
    // Colours of the file's palette (0 without one).
    int GetPaletteCount() const { return m_pPalette ? int(m_wPaletteCount) : 0; }
    bool HasFile() const { return m_pFile != nullptr; }

    // Sample sets of the particle code, by (x step << 16) + y step.
    CAniGroupSampleSets* FindSampleSets(DWORD key) const;
    void SetSampleSets(DWORD key, CAniGroupSampleSets* sets);  // takes ownership
    void DropSampleSets();

    static CCritSec& FileLock();
    // The lock itself, a process-wide object defined with the library's others.
    static CCritSec m_FileLock;
    // The particle code's side of Draw with an emitter (null: particles are not drawn).
    static void SetParticles(IAniGroupParticles* particles);
    static IAniGroupParticles* GetParticles();

private:
    friend class CAniGroupLoader;

    struct ActionBlock {
        long long start;  // data offset (from H) of the block
        long long size;   // ActionDataSize
        bool usable;      // its frames lie within the block and the block within the file
    };

    void ReleaseFile();
    void FreeFrames();
    bool OpenLocked(IFileSystem* fileSystem, const char* name, BYTE** tables, int* tableBytes);
    bool ParseTables(const BYTE* tables, int tableBytes, long long fileLength);
    // Loader: publishes a loaded action.
    void PublishLoaded(int action, IRleBitmap* first);

    std::atomic<int> m_ActionState[ANI_ACTION_COUNT];
    int m_nRequestId;
    int m_nType;
    DWORD m_dwHeaderLength;
    WORD m_wPaletteCount;
    std::vector<AniSequenceRecord> m_Sequences;
    std::vector<AniFrameRecord> m_FrameTable;
    std::vector<int> m_FrameActions;  // F entries: the action of each frame, -1 for none
    std::vector<ActionBlock> m_Actions;
    IRleBitmap** m_pFrames;        // F entries, null until their action is loaded
    IRleBitmap** m_pActionFirsts;  // S / 8 entries
    WORD* m_pPalette;
    IFile* m_pFile;
    std::map<DWORD, CAniGroupSampleSets*> m_SampleSets;
};

#endif
