// CMagicPhased: a sprite in three phases, on its frame timer: the intro plays up to the loop
// start, the loop (loop start .. loop end - 1) repeats, and once it has run Life times less
// the frames after the loop, the outro plays on to the end of the animation; then the
// listener is told OnPlayDone at the sprite's tile and the sprite destroys itself. A Life of
// -1 (or any Life the outro already covers) plays the loop once.
//
// CMagicRain: the phased sprite that falls. Beside the frame timer (0) a fall timer (1, every
// 5 ms) moves its offset from where it was loaded by (fall x, fall y) pixels per frame
// interval until the offset's y reaches 0 (its anchor height). Entering the outro it jumps to
// the first frame after the loop, stops falling and tells its listener OnMagicHit: the
// moment the unit strikes. With the drift flag it is drawn shifted by a random drift of
// -30..29 pixels on each axis, fixed at load.
//
// Load: CMagicPhased takes a MagicPhasedRecord (48 bytes), CMagicRain a MagicRainRecord (60
// bytes); the record must be whole, the picture present, and the loop frames (1-based in the
// record) must satisfy 0 <= start < end < frame count (0-based); else the load is refused.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICRAIN_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICRAIN_H

#include "CMagic.h"
#include "MagicSpriteRecords.h"

#define MAGIC_RAIN_TIMER_FALL 1
#define MAGIC_RAIN_FALL_MS 5

#define MAGIC_PHASE_INTRO 0
#define MAGIC_PHASE_LOOP 1
#define MAGIC_PHASE_OUTRO 2

class CMagicPhased : public CMagicLife {
public:
    CMagicPhased() : m_nPhase(MAGIC_PHASE_INTRO) {
        m_nLoopStart = -1;
        m_nLoopEnd = -1;
    }

    BOOL OnCreateItem(const void* record, int length) override;
    void OnTimer(DWORD id) override;

    int GetPhase() const { return m_nPhase; }

protected:
    // Loads the phased part of a record at least MagicPhasedRecord long (the caller checked).
    BOOL LoadPhased(const void* record, int length);
    // The outro begins; FALSE when the sprite was destroyed meanwhile.
    virtual bool EnterOutro() { return true; }

    int m_nPhase;
};

class CMagicRain : public CMagicPhased {
public:
    CMagicRain();
    ~CMagicRain() override;

    BOOL OnCreateItem(const void* record, int length) override;
    BOOL AddToTimerAxis() override;
    BOOL KillTimers() override;
    void OnTimer(DWORD id) override;
    void Draw(ICanvas* canvas, const POINT* point, int flags) override;
    RECT GetRect() override;

    bool IsFalling() const { return m_bFalling; }
    int GetOffsetX() const { return m_nOffsetX; }
    int GetOffsetY() const { return m_nOffsetY; }
    int GetDriftX() const { return m_nDriftX; }
    int GetDriftY() const { return m_nDriftY; }

protected:
    bool EnterOutro() override;

private:
    void Fall();

    int m_nFallX, m_nFallY;
    int m_nDriftX, m_nDriftY;
    bool m_bFalling;
    int m_nFallSteps;
    int m_nStartX, m_nStartY;
};

#endif
