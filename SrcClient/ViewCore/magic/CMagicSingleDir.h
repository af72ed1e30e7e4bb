// CMagicSingleDir: a projectile. Its animation holds nDir bands of FramesPerDir frames (band
// b for the directions b * 32 / nDir ..); the sprite shows the band of its current direction
// (0..31, a float) and moves on its frame timer through the map view, carrying a pixel
// offset within its tile.
//
//   - Straight flight (a flight length above 0 in the record): every tick it moves one step
//     of 3 x 15 pixels x frame interval / speed divisor in its direction; after flight length
//     x speed divisor / frame interval moves it tells its listener OnPlayDone at its tile and
//     destroys itself.
//   - Homing (flight length 0 or below): it steers towards its target tile (the target view's
//     tile while the view lives; the pointer is watched), turning faster at every step, until
//     it stands on that tile; then it tells its listener OnPlayDone at the target tile and
//     destroys itself. After 100 steps it gives up the same way and writes a system-log line.
//
// A step that would cross into another tile moves the map item there; when the map view
// refuses the move the sprite keeps its tile and offset, so the map and the sprite agree.
// The frame interval is 25 ms (magic 476: the record's Delay).
//
// Load (OnCreateItem, a MagicSingleDirRecord): the record must be whole, the picture
// present, nDir 1..32, FramesPerDir and the speed divisor at least 1, the frame interval at
// least 1, the direction 0..32, and all nDir bands inside the animation; else the load is
// refused.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICSINGLEDIR_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICSINGLEDIR_H

#include "CMagic.h"
#include "MagicSpriteRecords.h"

class CCreatureView;

#define MAGIC_SINGLEDIR_INTERVAL 25     // ms per step
#define MAGIC_SINGLEDIR_OWN_DELAY_ID 476 // the projectile that keeps its record's Delay
#define MAGIC_SINGLEDIR_MAX_STEPS 100   // homing steps before it gives up
#define MAGIC_SINGLEDIR_PLACE_STEPS 4   // steps taken at once when placed

class CMagicSingleDir : public CMagic {
public:
    CMagicSingleDir();
    ~CMagicSingleDir() override;

    BOOL OnCreateItem(const void* record, int length) override;
    // The base placement; once placed, up to 4 raw steps towards the target tile.
    int AddToMap(const POINT* tile) override;
    BOOL AddToTimerAxis() override;
    void OnTimer(DWORD id) override;
    void Draw(ICanvas* canvas, const POINT* point, int flags) override;
    RECT GetRect() override;
    IBitmap* GetFrameBitmap() override;
    void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) override;

    // The frame drawn: the band's base + the frame within the band.
    int GetDrawnFrame() const { return m_nFrameBase + m_Frames.frame; }
    POINT GetPixelOffset() const { return POINT{m_nPixelX, m_nPixelY}; }
    POINT GetTargetTile() const { return m_ptTarget; }
    float GetDir() const { return m_fDir; }
    float GetTurnStep() const { return m_fTurnStep; }
    int GetSteps() const { return m_nSteps; }
    int GetFlightLength() const { return m_nFlightLength; }
    CCreatureView* GetTargetView() const { return m_pTarget; }

private:
    // The direction as an index 0..31.
    int DirIndex() const;
    void UpdateFrameBase();
    // The next frame of the band.
    void AdvanceFrame();
    // Moves by (sx, sy) pixels; FALSE (nothing changed) when the map view refuses the move.
    bool Step(int sx, int sy);
    // The scaled step of a tick in the current direction.
    void FlightStep();
    // Tells the listener at the tile and destroys the sprite.
    void Finish(int tileX, int tileY);

    int m_nSteps;
    int m_nFramesPerDir;
    int m_nFrameBase;
    int m_nPixelX, m_nPixelY;
    float m_fDir;
    float m_fTurnStep;
    int m_nDirsPerBand;
    int m_nBands;
    POINT m_ptTarget;
    CCreatureView* m_pTarget;  // watched
    int m_nSpeedDivisor;
    int m_nFlightLength;
    bool m_bStraight;  // the record asked for a straight flight
};

#endif
