/*
 * Loads a sprite with an optional loop band; each tick then repeats the band, cycles the whole
 * animation or plays on to the end, as the two loop flags decide.
 */
#include "CMagicLoop.h"

#include "RecordBounds.h"

#include <string.h>

BOOL CMagicLoop::OnCreateItem(const void* record, int length) {
    if (!record || length < int(sizeof(MagicLoopRecord))) return FALSE;
    MagicLoopRecord r;
    memcpy(&r, record, sizeof r);
    if (!LoadRecord(r.magic)) return FALSE;
    m_nLoopStart = RecordFrameIndex(r.loopStart) - 1;
    m_nLoopEnd = RecordFrameIndex(r.loopEnd) - 1;
    m_bCanLoop = !(m_nLoopStart < 0 || m_nLoopEnd <= 0 || m_nLoopStart >= m_nLoopEnd || m_nLoopEnd >= m_Frames.count);
    return TRUE;
}

void CMagicLoop::OnTimer(DWORD) {
    FrameCounter& f = m_Frames;
    if (m_bLooping && m_bCanLoop) {
        // With loop start 2 and loop end 5, frames 2, 3 and 4 repeat: stepping to 5 goes back to
        // 2.
        if (++f.frame >= m_nLoopEnd || f.frame >= f.count) f.frame = m_nLoopStart < f.count ? m_nLoopStart : 0;
        return;
    }
    if (m_bLooping) {
        f.Advance();
        return;
    }
    if (++f.frame >= f.count) {
        f.frame = f.count > 0 ? f.count - 1 : 0;  // drawn until it goes: still in the animation
        if (NotifyPlayDone()) Release();
    }
}
