// CMagicDir8 and CMagicDir32: sprites whose animation holds one band of frames per facing
// (8 or 32 directions, FramesPerDir frames each). The sprite cycles the band of its direction
// and lives Life ticks (0 or below: until it is released); at the end it tells its listener
// OnPlayDone at (0, 0) and destroys itself.
//
// Load (OnCreateItem, a MagicDirRecord of 56 bytes): the record must be whole, its picture
// present, FramesPerDir at least 1, the direction 0..7 (CMagicDir32: 0..31), and the band of
// that direction inside the animation; anything else refuses the load.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICDIR8_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICDIR8_H

#include "CMagic.h"
#include "MagicSpriteRecords.h"

// Draw layers of the banded sprites by their offset's height.
#define MAGIC_DIR_LAYER_ABOVE 1000  // offset y below 0
#define MAGIC_DIR_LAYER_BELOW 10

class CMagicDir8 : public CMagicLife {
public:
    CMagicDir8() : m_nFramesPerDir(0), m_nFirstFrame(0), m_nEndFrame(0) {}

    BOOL OnCreateItem(const void* record, int length) override;
    int GetDrawLayer() override { return m_nOffsetY < 0 ? MAGIC_DIR_LAYER_ABOVE : MAGIC_DIR_LAYER_BELOW; }
    void OnTimer(DWORD id) override;

    int GetFramesPerDir() const { return m_nFramesPerDir; }
    int GetFirstFrame() const { return m_nFirstFrame; }
    int GetEndFrame() const { return m_nEndFrame; }

protected:
    // The directions of the animation's bands.
    virtual int DirCount() const { return 8; }

    int m_nFramesPerDir;
    int m_nFirstFrame;  // first frame of the band
    int m_nEndFrame;    // one past its last frame
};

class CMagicDir32 : public CMagicDir8 {
protected:
    int DirCount() const override { return 32; }
};

#endif
