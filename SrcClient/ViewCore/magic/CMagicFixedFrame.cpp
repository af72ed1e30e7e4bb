/*
 * Pins a sprite to the one frame its record names and sets that frame again on each tick until its
 * life ends.
 */
#include "CMagicFixedFrame.h"

#include <string.h>

BOOL CMagicFixedFrame::OnCreateItem(const void* record, int length) {
    if (!record || length < int(sizeof(MagicFixedFrameRecord))) return FALSE;
    MagicFixedFrameRecord r;
    memcpy(&r, record, sizeof r);
    if (!CMagicLife::OnCreateItem(record, length)) return FALSE;
    if (r.frame < 0 || r.frame >= m_Frames.count) return FALSE;
    m_nFixedFrame = r.frame;
    m_Frames.frame = r.frame;  // what every draw and measure shows
    return TRUE;
}

void CMagicFixedFrame::OnTimer(DWORD) {
    if (LifeEnded(m_ptTile.x, m_ptTile.y)) return;
    // Frame 0 stands in should the animation hold too few frames by now.
    m_Frames.frame = m_nFixedFrame < m_Frames.count ? m_nFixedFrame : 0;
}
