// CMagicMgrMultiUnitSingleTile: N falling units (CMagicRain, from the 60-byte step record the
// block names) on one tile, one per interval. The tile is the live target's, re-aimed at the
// start and before every unit. The hits are shown one per landed unit, and the last unit
// shows what is left; 5000 ms after the N-th unit ended the manager destroys itself.
//
// Create makes all N units at once (N 1..1000, the interval at least 1: below it is taken as
// 1). Of the first 50 units each must load, or Create releases what it made and answers 0;
// from the 51st on, a unit that does not load is released and left out, and N becomes the
// number of units made. A unit that cannot be placed or started when its turn comes is
// released and counts as landed and ended.
//
// The units are the manager's until they start; a started unit plays on by itself. The
// manager's destruction releases the units that never started and unhooks itself from those
// still playing.
//
// Timers: 1 start (GetDelay ms), 2 the next unit (interval), 10 self-destruction.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICMGRMULTIUNITSINGLETILE_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICMGRMULTIUNITSINGLETILE_H

#include "CMagicHooks.h"
#include "CMagicMgr.h"
#include "ITimerAxis.h"
#include "MagicCreate.h"  // the parameter blocks

#include <stddef.h>
#include <stdint.h>

class CMagicRain;

#define MAGIC_SINGLETILE_MAX_UNITS 1000
#define MAGIC_SINGLETILE_REQUIRED_UNITS 50  // units that must load

class CMagicMgrMultiUnitSingleTile : public CMagicMgr, public ITimerSink {
public:
    // The parameter block: the tile when there is no live target, the interval between units
    // (ms), the count N (1..1000), the units' step record (as MagicRainRecord).
    typedef MagicMultiUnitSingleTileParams Params;

    CMagicMgrMultiUnitSingleTile();
    ~CMagicMgrMultiUnitSingleTile() override;

    int Create(const void* params, int size) override;
    void OnMagicHit(CMagic* sprite) override;
    void OnPlayDone(CMagic* sprite, int tileX, int tileY) override;
    void Play() override;
    void OnTimer(DWORD id) override;

    int GetCount() const { return m_nCount; }
    int GetLandedCount() const { return m_nLanded; }
    int GetDoneCount() const { return m_nDone; }
    int GetInterval() const { return m_nInterval; }
    POINT GetTile() const { return m_ptTile; }

private:
    void Start();
    void Aim();
    // Places and starts unit i; a unit that cannot play is released and counted as done.
    void Launch(int i);
    // A unit landed (OnMagicHit's count and hits).
    void Landed();
    // A unit ended: forgotten, counted, and at N the end is set.
    void Ended(int i);
    void ReleaseUnits();

    CMagicRain** m_pUnits;  // N entries; null once a unit is gone
    bool* m_pStarted;
    POINT m_ptTile;
    int m_nCount;
    int m_nNext;
    int m_nDone;
    int m_nInterval;
    int m_nLanded;
    CMagicHooks m_Hooks;
};


#endif
