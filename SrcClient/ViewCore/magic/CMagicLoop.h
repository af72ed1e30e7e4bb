// CMagicLoop: a sprite that plays its animation once, or loops while its manager keeps it
// looping. Looping, it repeats the frames loop start .. loop end - 1 (0-based) when it can
// loop, else the whole animation. Not looping, it plays on to the end of the animation, tells
// its listener OnPlayDone at its tile and destroys itself.
//
// Load (OnCreateItem, a MagicLoopRecord of 44 bytes): the record must be whole and the
// picture present, else the load is refused. The loop frames (1-based in the record) make
// no loop when the start is below 0, the end is 0 or below, the start is not below the end,
// or the end lies past the animation's last frame.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICLOOP_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICLOOP_H

#include "CMagic.h"
#include "MagicSpriteRecords.h"

class CMagicLoop : public CMagic {
public:
    CMagicLoop() : m_nLoopStart(0), m_nLoopEnd(0), m_bCanLoop(true), m_bLooping(false) {}

    BOOL OnCreateItem(const void* record, int length) override;
    void OnTimer(DWORD id) override;

    // 1: keep looping; 0: play on to the end.
    void SetLooping(int looping) { m_bLooping = looping != 0; }
    bool IsLooping() const { return m_bLooping; }
    bool CanLoop() const { return m_bCanLoop; }
    int GetLoopStart() const { return m_nLoopStart; }
    int GetLoopEnd() const { return m_nLoopEnd; }

private:
    int m_nLoopStart;  // 0-based
    int m_nLoopEnd;
    bool m_bCanLoop;
    bool m_bLooping;
};

#endif
