/*
 * Loads a sprite confined to the frames of one direction, then steps through that band on each
 * tick until its life ends.
 */
#include "CMagicDir8.h"

#include <string.h>

BOOL CMagicDir8::OnCreateItem(const void* record, int length) {
    if (!record || length < int(sizeof(MagicDirRecord))) return FALSE;
    MagicDirRecord r;
    memcpy(&r, record, sizeof r);
    if (!CMagicLife::OnCreateItem(record, length)) return FALSE;
    if (r.framesPerDir < 1 || r.dir < 0 || r.dir >= DirCount()) return FALSE;
    // The band must lie in the animation (64-bit: the product of two record values).
    const long long first = (long long)r.framesPerDir * r.dir;
    // With 10 frames per direction and direction 3, first is 30 and the band needs frames 30 to
    // 39, so a count of 39 is refused.
    if (first + r.framesPerDir > m_Frames.count) return FALSE;
    m_nFramesPerDir = r.framesPerDir;
    m_nFirstFrame = int(first);
    m_nEndFrame = int(first) + r.framesPerDir;
    m_Frames.frame = m_nFirstFrame;
    return TRUE;
}

void CMagicDir8::OnTimer(DWORD) {
    if (LifeEnded(0, 0)) return;
    if (++m_Frames.frame >= m_nEndFrame || m_Frames.frame < m_nFirstFrame) m_Frames.frame = m_nFirstFrame;
}
