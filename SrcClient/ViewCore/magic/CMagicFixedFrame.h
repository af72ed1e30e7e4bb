// CMagicFixedFrame: a sprite that shows one frame of its animation for Life ticks of its
// frame timer (0 or below: until it is released), then tells its listener OnPlayDone at its
// tile and destroys itself. Draw layer 3.
//
// Load (OnCreateItem, a MagicFixedFrameRecord of 44 bytes): the record must be whole, the
// picture present and the frame inside the animation; else the load is refused.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICFIXEDFRAME_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICFIXEDFRAME_H

#include "CMagic.h"
#include "MagicSpriteRecords.h"

class CMagicFixedFrame : public CMagicLife {
public:
    CMagicFixedFrame() : m_nFixedFrame(0) {}

    BOOL OnCreateItem(const void* record, int length) override;
    int GetDrawLayer() override { return MAGIC_LAYER_LOW; }
    // Counts Life; the frame stays.
    void OnTimer(DWORD id) override;

    int GetFixedFrame() const { return m_nFixedFrame; }

private:
    int m_nFixedFrame;
};

#endif
