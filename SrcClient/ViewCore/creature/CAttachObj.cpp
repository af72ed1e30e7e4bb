/*
 * Plays animated overlays attached to a creature view, either as one run through the frames or as
 * a loop shown in several copies at staggered frames. Create takes the animation, starts the frame
 * timer and the sound, and each timer tick then moves the frame on. The drawing methods turn a
 * copy's index into its current frame and place it by offset and anchor. After the last frame the
 * object asks its owner to remove it, which may destroy it inside that call, so its members are
 * off limits once AskRemoval returns true.
 */
#include "CAttachObj.h"

#include "CAni.h"
#include "CCreatureView.h"
#include "CPicCache.h"
#include "ViewCoreState.h"
#include "ViewHelpers.h"

#include <string.h>

namespace {

void EmptyRect(RECT* r) { r->left = r->top = r->right = r->bottom = 0; }

void MoveRect(RECT* r, LONG dx, LONG dy) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// ---- CAttachBase ---------------------------------------------------------------------------

CAttachBase::~CAttachBase() {
    // The flag lives on the stack of a running AskRemoval, so it can still be read after the
    // object is gone.
    if (m_pGone) *m_pGone = true;
}

// Returns true when the owner destroyed this object during the call. From then on only locals may
// be read, which is why the earlier flag pointer is saved in one first.
bool CAttachBase::AskRemoval(CCreatureView* owner, bool flowText) {
    if (!owner) return false;
    bool gone = false;
    bool* outer = m_pGone;
    m_pGone = &gone;
    if (flowText)
        owner->RemoveFlowText(this);
    else
        owner->RemoveAttachObj(this);
    if (gone) {
        // A nested call passes the news outwards, since the destructor could mark only the
        // innermost flag.
        if (outer) *outer = true;
        return true;
    }
    m_pGone = outer;
    return false;
}

// ---- CAttachObj ----------------------------------------------------------------------------

CAttachObj::CAttachObj(CCreatureView* owner)
    : m_nMagicId(0),
      m_nKind(-1),
      m_nMode(ATTACH_MODE_INTRO),
      m_nFrame(0),
      m_nFrameCount(0),
      m_nOffsetX(0),
      m_nOffsetY(0),
      m_nBaseDrawOrder(0),
      m_nAnchorX(0),
      m_nAnchorY(0),
      m_pAni(nullptr),
      m_pOwner(owner),
      m_nSoundId(0),
      m_nSoundLoop(0),
      m_nSoundChannel(SOUND_NO_CHANNEL) {
    for (int i = 0; i < ATTACH_MAX_SUBS; ++i) {
        m_nDrawOrders[i] = 0;
        m_bDrawn[i] = false;
        m_nLastFrame[i] = -1;
        EmptyRect(&m_rcLast[i]);
    }
    // The view gets the address of this member, so the destructor has to withdraw it before the
    // memory goes.
    if (m_pOwner) m_pOwner->WatchView(&m_pOwner);
}

CAttachObj::~CAttachObj() {
    if (m_pOwner) m_pOwner->UnwatchView(&m_pOwner);
    if (m_pAni) {
        // Runs only if Create got the animation, so a failed load gives nothing back.
        g_ViewResources.ReleasePic(m_nMagicId + PIC_KEY_MAGIC);
        m_pAni = nullptr;
    }
    ViewCoreKillTimer(ATTACH_TIMER_FRAME, this);
    StopSound(&m_nSoundChannel);
}

// Refuses a delay of zero or less, a missing owner, or a second call once an animation is held. If
// the animation cannot be had, it fails before any timer or sound starts.
BOOL CAttachObj::Create(const AttachParams& p) {
    const ActionEffectInfo& e = p.effect;
    if (e.nDelay <= 0 || !m_pOwner || m_pAni) return FALSE;
    m_nMagicId = e.nMagicId;
    m_nAnchorX = e.nAnchorX;
    m_nAnchorY = e.nAnchorY;
    m_nOffsetX = e.nOffsetX;
    m_nOffsetY = e.nOffsetY;
    m_nKind = e.nCallerValue;
    m_nSoundId = e.nSoundId;
    m_nSoundLoop = e.bSoundLoop;
    m_nBaseDrawOrder = e.nDrawOrder;
    for (int i = 0; i < ATTACH_MAX_SUBS; ++i) m_nDrawOrders[i] = e.nDrawOrder;
    if (e.bAddCrtHeight) m_nOffsetY += m_pOwner->GetHeadHeight();
    m_pAni = m_nMagicId > 0 ? g_ViewResources.GetMagicPic(m_nMagicId) : nullptr;
    if (!m_pAni) return FALSE;
    m_nFrameCount = m_pAni->GetFrameCount();
    ViewCoreSetTimer(ATTACH_TIMER_FRAME, this, DWORD(e.nDelay), "ViewCore!!CAttachObj::Create");
    m_nMode = ATTACH_MODE_INTRO;
    m_nSoundChannel = PlaySound(m_pOwner->GetTilePos(), m_nSoundId, m_nSoundLoop);
    return TRUE;
}

int CAttachObj::GetDrawOrder(int i) { return ValidSub(i) ? m_nDrawOrders[i] : 0; }

// The rectangle is relative to the view's own point: frame offset 12, offset 5 and anchor 20 give
// left -3, and a width of 40 gives right 37. It stays empty for a bad index or frame.
void CAttachObj::GetRect(RECT* out, int i) {
    if (!out) return;
    EmptyRect(out);
    const int frame = ValidSub(i) ? FrameOf(i) : -1;
    if (!m_pAni || frame < 0 || frame >= m_nFrameCount) return;
    int fx = 0, fy = 0;
    m_pAni->GetFrameOffset(frame, &fx, &fy);
    out->left = fx + m_nOffsetX - m_nAnchorX;
    out->top = fy + m_nOffsetY - m_nAnchorY;
    out->right = out->left + m_pAni->GetFrameWidth(frame);
    out->bottom = out->top + m_pAni->GetFrameHeight(frame);
}

void CAttachObj::Draw(ICanvas* canvas, const POINT* origin, int flags, int i) {
    if (!canvas || !origin || !m_pAni || !ValidSub(i)) return;
    const int frame = FrameOf(i);
    if (frame < 0 || frame >= m_nFrameCount) return;
    int fx = 0, fy = 0;
    m_pAni->GetFrameOffset(frame, &fx, &fy);
    // Must place the frame by the same sum as GetRect, or the invalidated area would not match the
    // picture.
    m_pAni->DrawFrame(canvas, int(origin->x) + fx + m_nOffsetX - m_nAnchorX,
                      int(origin->y) + fy + m_nOffsetY - m_nAnchorY, frame, flags, nullptr);
}

// Rectangles are remembered before the origin is subtracted: left -3 with offset 300 is kept as
// 297, and origin 250 makes it 47 on the canvas. A change of origin alone therefore invalidates
// nothing here.
void CAttachObj::Invalidate(ICanvas* canvas, const POINT* origin, const POINT* offset, int i) {
    if (!canvas || !origin || !offset || !ValidSub(i)) return;
    RECT r;
    GetRect(&r, i);
    MoveRect(&r, offset->x, offset->y);
    const int frame = FrameOf(i);
    if (m_bDrawn[i] && frame == m_nLastFrame[i] && SameRect(r, m_rcLast[i])) return;
    // The previous place is invalidated too, otherwise a moved or smaller frame would leave
    // remains behind.
    if (m_bDrawn[i]) {
        RECT old = m_rcLast[i];
        MoveRect(&old, -origin->x, -origin->y);
        canvas->Invalidate(&old);
    }
    if (!m_pAni) return;
    m_rcLast[i] = r;
    RECT now = r;
    MoveRect(&now, -origin->x, -origin->y);
    canvas->Invalidate(&now);
    m_nLastFrame[i] = frame;
    m_bDrawn[i] = true;
}

void CAttachObj::ClearDirty(IDirtyRectList* list, int i) {
    if (!list || !ValidSub(i) || !m_bDrawn[i]) return;
    list->AddDirtyRect(&m_rcLast[i]);
    // Makes the next Invalidate mark the copy again even if neither frame nor place has changed.
    m_bDrawn[i] = false;
}

void CAttachObj::OnTimer(DWORD) {
    ++m_nFrame;
    if (m_nFrame < m_nFrameCount) return;
    if (AskRemoval(m_pOwner, false)) return;  // released by its owner: nothing of it is left
    // Not listed anywhere: it stays on its last frame and stops.
    m_nFrame = m_nFrameCount > 0 ? m_nFrameCount - 1 : 0;
    ViewCoreKillTimer(ATTACH_TIMER_FRAME, this);
}

// ---- CAttachLoopObj ------------------------------------------------------------------------

CAttachLoopObj::CAttachLoopObj(CCreatureView* owner)
    : CAttachObj(owner),
      m_nLoopPasses(0),
      m_nLoopStart(0),
      m_nLoopEnd(0),
      m_nCopies(1),
      m_nHideFrom(0),
      m_nHideTo(0),
      m_nComputedFor(-1) {
    for (int i = 0; i < ATTACH_MAX_SUBS; ++i) m_nCopyFrames[i] = 0;
}

BOOL CAttachLoopObj::Create(const void* record, int size) {
    if (!record || size < ATTACH_PARAMS_SIZE) return FALSE;
    AttachParams p;
    memcpy(&p, record, sizeof p);
    m_nLoopPasses = p.effect.nLoopTime;
    // The record counts loop frames from 1, the code from 0.
    m_nLoopStart = p.effect.nLoopStartIndex - 1;
    m_nLoopEnd = p.effect.nLoopEndIndex - 1;
    // Keeps the copy arrays in bounds and the division in ComputeCopies away from zero.
    m_nCopies = p.nLoopNum < 1 ? 1 : (p.nLoopNum > ATTACH_MAX_SUBS ? ATTACH_MAX_SUBS : p.nLoopNum);
    m_nHideFrom = p.nNoShowBegin;
    m_nHideTo = p.nNoShowEnd;
    if (!CAttachObj::Create(p)) return FALSE;
    // The loop frames against the animation's frames, now that their count is known.
    const int last = m_nFrameCount - 1;
    if (m_nLoopEnd > last) m_nLoopEnd = last;
    // An unusable range becomes the whole animation: with 10 frames, start 5 and end 5 turn into 0
    // to 9.
    if (m_nLoopStart < 0 || m_nLoopStart >= m_nLoopEnd) {
        m_nLoopStart = 0;
        m_nLoopEnd = last;
    }
    m_nComputedFor = -1;
    ComputeCopies();
    return TRUE;
}

int CAttachLoopObj::GetDrawOrder(int i) { return (i >= 0 && i < m_nCopies) ? m_nDrawOrders[i] : 0; }

// Restores the draw orders on each call, because hiding a copy sets its order to 0. The hide range
// excludes its end, so 2 to 5 hides frames 2, 3 and 4.
void CAttachLoopObj::ComputeCopies() {
    for (int i = 0; i < m_nCopies; ++i) m_nDrawOrders[i] = m_nBaseDrawOrder;
    if (m_nFrame != m_nComputedFor) {
        const int n = m_nFrameCount > 1 ? m_nFrameCount : 1;
        // With 10 frames and 3 copies the step is 3.5, so at frame 8 the copies show 8, 1 and 5.
        const float step = float(n / m_nCopies) + 0.5f;
        for (int i = 0; i < m_nCopies; ++i) m_nCopyFrames[i] = (m_nFrame + int(float(i) * step)) % n;
        m_nComputedFor = m_nFrame;
    }
    // A copy in the hide range is left out for this tick.
    for (int i = 0; i < m_nCopies; ++i)
        if (m_nCopyFrames[i] >= m_nHideFrom && m_nCopyFrames[i] < m_nHideTo) m_nDrawOrders[i] = 0;
}

// A pass is counted when a tick finds the start frame, before advancing. With start 2, end 5 and 2
// passes the frames run 0 1 2 3 4 2 3 4 5 and on to the last. A pass count of 0 never leaves the
// loop.
void CAttachLoopObj::OnTimer(DWORD) {
    if (m_nLoopPasses > 0 && m_nFrame == m_nLoopStart) {
        --m_nLoopPasses;
        if (m_nLoopPasses == 0) m_nMode = ATTACH_MODE_OUTRO;
    }
    if (m_nMode == ATTACH_MODE_INTRO) {
        ++m_nFrame;
        if (m_nFrame >= m_nLoopStart) m_nMode = ATTACH_MODE_LOOP;
    } else if (m_nMode == ATTACH_MODE_LOOP) {
        ++m_nFrame;
        if (m_nFrame >= m_nLoopEnd) m_nFrame = m_nLoopStart;
    } else {
        ++m_nFrame;
        if (m_nFrame >= m_nFrameCount) {
            if (AskRemoval(m_pOwner, false)) return;  // released by its owner inside this call
            m_nFrame = m_nFrameCount > 0 ? m_nFrameCount - 1 : 0;
            ViewCoreKillTimer(ATTACH_TIMER_FRAME, this);
        }
    }
    ComputeCopies();
}
