/*
 * Plays an animation as intro, repeated loop and outro, and adds a form that falls meanwhile.
 * CMagicPhased::OnTimer advances the frame, and m_nPhase decides which bound ends the current
 * stretch. CMagicRain runs a second timer that changes the offset alone, so fall and animation go
 * on independently until EnterOutro stops the fall and reports the hit. A listener may destroy the
 * sprite during a notification, so those results are passed back and the code returns without
 * touching members.
 */
#include "CMagicRain.h"

#include "ViewCoreState.h"
#include "platform_ext.h"

#include <limits.h>
#include <string.h>

// ---- CMagicPhased ---------------------------------------------------------------------------

BOOL CMagicPhased::LoadPhased(const void* record, int length) {
    // CMagicLife's loop form: the magic record, Life and the loop frames stored 0-based.
    if (!CreateLoop(record, length)) return FALSE;
    // With 10 frames, a loop start of 3 and a loop end of 6 pass, and the loop shows frames 3, 4
    // and 5. These bounds also keep the frame inside the animation while looping.
    if (m_nLoopStart < 0 || m_nLoopStart >= m_nLoopEnd || m_nLoopEnd >= m_Frames.count) return FALSE;
    m_nPhase = MAGIC_PHASE_INTRO;
    return TRUE;
}

BOOL CMagicPhased::OnCreateItem(const void* record, int length) {
    if (!record || length < int(sizeof(MagicPhasedRecord))) return FALSE;
    return LoadPhased(record, length);
}

void CMagicPhased::OnTimer(DWORD) {
    FrameCounter& f = m_Frames;
    switch (m_nPhase) {
    case MAGIC_PHASE_INTRO:
        if (++f.frame >= m_nLoopStart) m_nPhase = MAGIC_PHASE_LOOP;
        break;
    case MAGIC_PHASE_LOOP: {
        if (++f.frame < m_nLoopEnd) break;
        // One more run of the loop; the outro follows once the runs and the frames after the
        // loop make up Life.
        f.frame = m_nLoopStart;
        if (m_nTicks < INT_MAX) ++m_nTicks;
        // With 10 frames and a loop end of 6, three frames follow the loop. A Life of 5 then
        // enters the outro after 2 runs; a Life of -1 gives -4, which the first run already meets.
        const long long after = (long long)f.count - m_nLoopEnd - 1;
        if (m_nTicks >= (long long)m_nLife - after) {
            m_nPhase = MAGIC_PHASE_OUTRO;
            // On false the sprite is gone, so even the frame check after the switch must not run.
            if (!EnterOutro()) return;
        }
        break;
    }
    default:
        if (++f.frame >= f.count) {
            f.frame = f.count > 0 ? f.count - 1 : 0;  // drawn until it goes: still in the animation
            if (NotifyPlayDone()) Release();
            return;
        }
        break;
    }
    if (f.frame >= f.count) f.frame = f.count > 0 ? f.count - 1 : 0;
}

// ---- CMagicRain -----------------------------------------------------------------------------

CMagicRain::CMagicRain()
    : m_nFallX(0), m_nFallY(0), m_nDriftX(0), m_nDriftY(0), m_bFalling(false), m_nFallSteps(0), m_nStartX(0),
      m_nStartY(0) {}

// The timer is killed directly: a virtual KillTimers called from a base destructor would no longer
// reach this class.
CMagicRain::~CMagicRain() { ViewCoreKillTimer(MAGIC_RAIN_TIMER_FALL, this); }

BOOL CMagicRain::OnCreateItem(const void* record, int length) {
    if (!record || length < int(sizeof(MagicRainRecord))) return FALSE;
    if (!LoadPhased(record, length)) return FALSE;
    MagicRainRecord r;
    memcpy(&r, record, sizeof r);
    if (r.drift) {
        m_nDriftX = CrtRand() % 60 - 30;
        m_nDriftY = CrtRand() % 60 - 30;
    } else {
        m_nDriftX = m_nDriftY = 0;
    }
    m_nFallX = r.fallX;
    m_nFallY = r.fallY;
    m_nStartX = m_nOffsetX;
    m_nStartY = m_nOffsetY;
    m_bFalling = true;
    m_nFallSteps = 0;
    return TRUE;
}

BOOL CMagicRain::AddToTimerAxis() {
    // Fall divides by the interval, so neither timer is set without a positive one.
    if (m_Frames.interval < 1) return FALSE;
    ViewCoreSetTimer(MAGIC_TIMER_FRAME, this, DWORD(m_Frames.interval), "ViewCore!!CMagicRain::AddToTimerAxis");
    ViewCoreSetTimer(MAGIC_RAIN_TIMER_FALL, this, MAGIC_RAIN_FALL_MS, "ViewCore!!CMagicRain::AddToTimerAxis");
    return TRUE;
}

BOOL CMagicRain::KillTimers() {
    ViewCoreKillTimer(MAGIC_RAIN_TIMER_FALL, this);
    return CMagicPhased::KillTimers();
}

bool CMagicRain::EnterOutro() {
    // The first frame after the loop; a loop that ends on the last frame stays on it.
    m_Frames.frame = m_nLoopEnd + 1 < m_Frames.count ? m_nLoopEnd + 1 : m_Frames.count - 1;
    m_bFalling = false;
    return NotifyMagicHit();
}

void CMagicRain::OnTimer(DWORD id) {
    if (id == MAGIC_RAIN_TIMER_FALL) {
        Fall();
        return;
    }
    CMagicPhased::OnTimer(id);
}

namespace {

int Clamped(long long v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v)); }

}  // namespace

void CMagicRain::Fall() {
    if (!m_bFalling || m_Frames.interval < 1) return;
    if (m_nFallSteps < INT_MAX) ++m_nFallSteps;
    const long long steps = (long long)MAGIC_RAIN_FALL_MS * m_nFallSteps;
    // Computed from the start offset at each tick, so rounding does not add up. With fall y 20,
    // interval 50 and start -100, step 1 gives -98 and step 50 gives 0; step 51 gives 2, which is
    // cut to 0 and ends the fall.
    m_nOffsetX = Clamped((long long)m_nFallX * steps / m_Frames.interval + m_nStartX);
    m_nOffsetY = Clamped((long long)m_nFallY * steps / m_Frames.interval + m_nStartY);
    if (m_nOffsetY > 0) {
        m_nOffsetY = 0;
        m_bFalling = false;
    }
}

void CMagicRain::Draw(ICanvas* canvas, const POINT* point, int flags) {
    if (!point) return;
    POINT at = {point->x + m_nDriftX, point->y + m_nDriftY};
    CMagicPhased::Draw(canvas, &at, flags);
}

RECT CMagicRain::GetRect() {
    RECT r = CMagicPhased::GetRect();
    // An empty rectangle stays where it is; any other must move by the same drift as Draw, or it
    // would not cover the drawn picture.
    if (r.right > r.left || r.bottom > r.top) {
        r.left += m_nDriftX;
        r.right += m_nDriftX;
        r.top += m_nDriftY;
        r.bottom += m_nDriftY;
    }
    return r;
}
