// The showers: managers that spawn one thing per interval around a place, from their start
// for a total time or until they are stopped.
//
// CMagicMgrShower is what both have in common. Timer 1 (GetDelay ms after Create) or Play
// starts it: the hits are released at once, the spawn timer (2) runs every interval, a total
// time above 0 sets timer 3, and the first spawn happens at once. Timer 3 stops it; Stop
// kills timers 1, 2 and 3 and destroys the manager 5000 ms later (timer 10). Once stopped,
// its start does nothing: a shower stopped before its start never spawns, and its Stop
// releases the hits that wait (they play then, not at the destruction). A shower without a
// total time is endless until its owner stops it (NeedStop). The subclass spawns (Spawn);
// a spawn that cannot be made stops the spawning (timer 2), not the manager.
//
// CMagicMgrMultiUnit: falling units (CMagicRain, from the 60-byte step record the block
// names) on random tiles of the N x N area around the target tile (origin = target - N / 2
// per axis, N 1..20; the target tile is first brought into MAGIC_TILE_RANGE, where the
// arithmetic stays defined). A tick whose tile is off the map, or already holds a magic sprite
// (item class 10), spawns nothing. The units are not the manager's: they get no listener, play
// on and end by themselves, also after the manager is gone.
//
// CMagicMgrWanJian: copies of the caster in attack poses (CStaticObjActEx) springing up on a
// random tile of the 5 x 5 square around the caster's tile, never on one of its corners (a
// corner pick stands on the centre). Only while the owner lives. The caster's facing is taken
// at Create.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICMGRSHOWER_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICMGRSHOWER_H

#include "CMagicMgr.h"
#include "ITimerAxis.h"
#include "MagicCreate.h"  // the parameter blocks
#include "MagicSpriteRecords.h"

#include <stddef.h>
#include <stdint.h>

#define MAGIC_MULTIUNIT_MAX_WIDTH 20
#define MAGIC_WANJIAN_SPREAD 5  // the side of the square the copies stand in

class CMagicMgrShower : public CMagicMgr, public ITimerSink {
public:
    ~CMagicMgrShower() override;

    void Play() override;
    void Stop() override;
    BOOL NeedStop() override;
    void OnTimer(DWORD id) override;
    // The subclasses' units report nothing they need.
    void OnPlayDone(CMagic*, int, int) override {}

    bool IsStopped() const { return m_bStopped != 0; }
    int GetInterval() const { return m_nInterval; }
    int GetTotalTime() const { return m_nTotalTime; }

protected:
    // The debug names of the timers set in Create, in the start or spawn, and in Stop.
    CMagicMgrShower(const char* createName, const char* timerName, const char* stopName);
    // Timer 1, due GetDelay ms from now.
    void SetStartTimer();
    void Start();
    // One spawn; false: no more spawns (timer 2 is killed).
    virtual bool Spawn() = 0;

    int m_nTotalTime;  // ms; 0 or below: until stopped
    int m_nInterval;   // ms, at least 1
    int m_bStopped;

private:
    void SpawnOnce();

    const char* m_pszCreateName;
    const char* m_pszTimerName;
    const char* m_pszStopName;
};

class CMagicMgrMultiUnit : public CMagicMgrShower {
public:
    // The parameter block: the area's centre tile, its side N (1..20), the interval between
    // spawns (ms, at least 1), the total time (ms; 0 or below: until stopped), the units' step
    // record (as MagicRainRecord).
    typedef MagicMultiUnitParams Params;

    CMagicMgrMultiUnit();

    int Create(const void* params, int size) override;

    POINT GetOrigin() const { return m_ptOrigin; }
    int GetWidth() const { return m_nWidth; }

protected:
    bool Spawn() override;

private:
    MagicRainRecord m_Unit;
    POINT m_ptOrigin;
    int m_nWidth;
};

class CMagicMgrWanJian : public CMagicMgrShower {
public:
    // The parameter block: the caster's tile, the interval between copies (ms, at least 1),
    // the total time (ms; 0 or below: until stopped).
    typedef MagicWanJianParams Params;

    CMagicMgrWanJian();

    int Create(const void* params, int size) override;

    int GetFacing() const { return m_nFacing; }
    POINT GetTile() const { return m_ptTile; }

protected:
    bool Spawn() override;

private:
    int m_nFacing;
    POINT m_ptTile;
};

static_assert(sizeof(EffectStepInfo) == sizeof(MagicRainRecord), "a unit's step record is the rain's");

// Whether a map cell holds an item of a class (MapCell's items: the one item, or a list).
struct MapCell;
bool MapCellHoldsClass(const MapCell* cell, int classId);

#endif
