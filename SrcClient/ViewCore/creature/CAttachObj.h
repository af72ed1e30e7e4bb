// Overlays of creature views: small animations a view draws with its body that live on their
// own timers. CAttachBase is what the view asks of every overlay (draw order, rectangles,
// drawing, release); CAttachObj / CAttachLoopObj are the attached effect animations (a spell
// glow, a status aura), the floating texts are CFlowText (CFlowText.h).
//
// Ownership: the view that created an overlay lists and owns it; the overlay holds its owner
// as a watched pointer (CCreatureView::WatchView), so a view that dies first leaves it a null
// owner. When an overlay has played out it asks its owner to remove it, inside its own timer
// callback; the owner releases it there and the overlay touches nothing of itself afterwards.
//
// The sub-sprite index i (0 .. GetSubCount() - 1) selects one of the phase-shifted copies of a
// looping overlay; an index out of range answers the neutral value (draw order 0, an empty
// rectangle, nothing drawn).
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CATTACHOBJ_H
#define CLIENT_VIEWCORE_CREATURE_CATTACHOBJ_H

#include "win32.h"

#include "CViewObj.h"
#include "CViewResources.h"
#include "ICanvas.h"
#include "ITimerAxis.h"

#include <stdint.h>

class CAni;
class CCreatureView;

#define ATTACH_MAX_SUBS 5
#define ATTACH_TIMER_FRAME 0
#define ATTACH_MODE_INTRO 0
#define ATTACH_MODE_LOOP 1
#define ATTACH_MODE_OUTRO 2

// The attach parameters (17 little-endian 32-bit integers): the action-effect record the
// effect readers fill, then the copies and their hide range.
struct AttachParams {
    ActionEffectInfo effect;  // MagicID, Anchor, Delay, Offset, bAddCrtHeight, DrawOrder, kind,
                              // SoundID, bSoundLoop, LoopTime, LoopStartIndex, LoopEndIndex
    int32_t nLoopNum;         // phase-shifted copies, clamped to 1..5
    int32_t nNoShowBegin;     // frames [begin, end) in which a copy's draw order becomes 0
    int32_t nNoShowEnd;
};
static_assert(sizeof(ActionEffectInfo) == 56, "the action-effect record is 14 integers");
static_assert(sizeof(AttachParams) == 68, "the attach parameters are 17 integers");
#define ATTACH_PARAMS_SIZE 68

class CAttachBase : public ITimerSink {
public:
    CAttachBase() : m_pGone(nullptr) {}
    CAttachBase(const CAttachBase&) = delete;
    CAttachBase& operator=(const CAttachBase&) = delete;

    virtual int GetDrawOrder(int i) = 0;
    // The sub-sprite's rectangle relative to the draw point (zeros in the base).
    virtual void GetRect(RECT* out, int i) {
        (void)i;
        if (out) out->left = out->top = out->right = out->bottom = 0;
    }
    virtual void SetMode(int mode) = 0;
    virtual int GetMagicId() = 0;
    // Appends the sub-sprite's last drawn rectangle (map pixels) to the list and forgets it.
    virtual void ClearDirty(IDirtyRectList* list, int i) { (void)list, (void)i; }
    // Invalidates what changed of the sub-sprite since its last pass; offset is the view's
    // draw point in map pixels, origin the map view's origin.
    virtual void Invalidate(ICanvas* canvas, const POINT* origin, const POINT* offset, int i) {
        (void)canvas, (void)origin, (void)offset, (void)i;
    }
    virtual void Draw(ICanvas* canvas, const POINT* origin, int flags, int i) = 0;
    // Destroys the overlay.
    virtual void Release() = 0;
    virtual int GetKind() = 0;
    virtual int GetMode() = 0;
    virtual int GetSubCount() { return 1; }

protected:
    virtual ~CAttachBase();
    // Asks the owner to remove this overlay (flow text or attached list). True when the
    // overlay was destroyed by the call: the caller returns at once and touches nothing.
    bool AskRemoval(CCreatureView* owner, bool flowText);

private:
    bool* m_pGone;  // set while the owner is asked: the destructor marks it
};

class CAttachObj : public CAttachBase {
public:
    explicit CAttachObj(CCreatureView* owner);

    // Reads the parameters (see AttachParams); FALSE for an interval of 0 or below, without an
    // owner, or without the animation.
    BOOL Create(const AttachParams& p);

    int GetDrawOrder(int i) override;
    void GetRect(RECT* out, int i) override;
    void SetMode(int mode) override { m_nMode = mode; }
    int GetMagicId() override { return m_nMagicId; }
    void ClearDirty(IDirtyRectList* list, int i) override;
    void Invalidate(ICanvas* canvas, const POINT* origin, const POINT* offset, int i) override;
    void Draw(ICanvas* canvas, const POINT* origin, int flags, int i) override;
    void Release() override { delete this; }
    int GetKind() override { return m_nKind; }
    int GetMode() override { return m_nMode; }

    // ITimerSink: the plain overlay shows its frames once, then asks to be removed.
    void OnTimer(DWORD id) override;

    int GetFrame() const { return m_nFrame; }
    int GetFrameCount() const { return m_nFrameCount; }
    CCreatureView* GetOwner() const { return m_pOwner; }
    int GetSoundChannel() const { return m_nSoundChannel; }
    POINT GetOffset() const { return POINT{m_nOffsetX, m_nOffsetY}; }

protected:
    ~CAttachObj() override;
    // The frame a sub-sprite shows (the plain overlay: the current frame).
    virtual int FrameOf(int i) { return i == 0 ? m_nFrame : -1; }
    bool ValidSub(int i) { return i >= 0 && i < GetSubCount() && i < ATTACH_MAX_SUBS; }

    int m_nMagicId;
    int m_nKind;
    int m_nMode;
    int m_nFrame;
    int m_nFrameCount;
    int m_nOffsetX, m_nOffsetY;
    int m_nDrawOrders[ATTACH_MAX_SUBS];
    int m_nBaseDrawOrder;
    int m_nAnchorX, m_nAnchorY;
    CAni* m_pAni;
    CCreatureView* m_pOwner;
    bool m_bDrawn[ATTACH_MAX_SUBS];
    int m_nLastFrame[ATTACH_MAX_SUBS];
    RECT m_rcLast[ATTACH_MAX_SUBS];
    int m_nSoundId, m_nSoundLoop, m_nSoundChannel;
};

// The looping overlay: an intro up to the loop start, the loop (LoopTime passes, or until the
// view finishes it with SetMode(2)), an outro to the last frame; up to 5 phase-shifted copies.
class CAttachLoopObj : public CAttachObj {
public:
    explicit CAttachLoopObj(CCreatureView* owner);

    // size must hold the 68-byte parameters. Loop frames are 1-based in the record; a loop
    // start below 1 or not before the loop end plays the whole animation; a loop end past the
    // last frame becomes the last frame.
    BOOL Create(const void* record, int size);

    int GetDrawOrder(int i) override;
    int GetSubCount() override { return m_nCopies; }
    void OnTimer(DWORD id) override;

    int GetLoopPasses() const { return m_nLoopPasses; }
    int GetLoopStart() const { return m_nLoopStart; }
    int GetLoopEnd() const { return m_nLoopEnd; }
    int GetHideFrom() const { return m_nHideFrom; }
    int GetHideTo() const { return m_nHideTo; }
    int GetCopyFrame(int i) { return FrameOf(i); }

protected:
    ~CAttachLoopObj() override {}
    int FrameOf(int i) override { return (i >= 0 && i < m_nCopies) ? m_nCopyFrames[i] : -1; }
    void ComputeCopies();

    int m_nLoopPasses;
    int m_nLoopStart, m_nLoopEnd;
    int m_nCopies;
    int m_nHideFrom, m_nHideTo;
    int m_nCopyFrames[ATTACH_MAX_SUBS];
    int m_nComputedFor;
};

#endif
