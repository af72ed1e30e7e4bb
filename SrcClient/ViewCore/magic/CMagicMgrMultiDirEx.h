// CMagicMgrMultiDirEx: 20 homing projectiles (CMagicSingleDir) onto random tiles of the N x N
// area around the target tile (origin = target - N / 2 per axis, N 1..10), two at the start
// and two per interval, each starting on a random direction. Where a projectile lands its
// explode sprite (CMagicLoop, when the block names an explode record) plays. The hits are
// released from the 12th landing on. 5000 ms after the 20th explode sprite ended (without
// explode sprites: after the 20th landing) the manager destroys itself.
//
// Create makes all sprites at once and answers 0 (releasing what it made) when one does not
// load, for N outside 1..10, an interval below 1, no run record, or a target tile on which
// magic may not land (IsTileMagicBlocked not 1). A projectile that cannot be placed or
// started when its turn comes is released and counts as landed without an explode.
//
// The sprites are the manager's until they start; a started sprite plays on by itself. The
// manager's destruction releases the sprites that never started and unhooks itself from
// those still playing.
//
// Timers: 1 start (GetDelay ms), 2 the next two projectiles (interval), 10 self-destruction.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICMGRMULTIDIREX_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICMGRMULTIDIREX_H

#include "CMagicHooks.h"
#include "CMagicMgr.h"
#include "ITimerAxis.h"
#include "MagicCreate.h"  // the parameter blocks

#include <stddef.h>
#include <stdint.h>

class CMagicLoop;
class CMagicSingleDir;

#define MAGIC_MULTIDIR_COUNT 20
#define MAGIC_MULTIDIR_MAX_WIDTH 10
#define MAGIC_MULTIDIR_PER_LAUNCH 2
#define MAGIC_MULTIDIR_RELEASE_AFTER 11  // landings before the hits are released

class CMagicMgrMultiDirEx : public CMagicMgr, public ITimerSink {
public:
    // The parameter block: the area's centre tile, its side N (1..10), the interval between
    // launches (ms, at least 1), the projectile record (as MagicSingleDirRecord), the explode
    // sprites' loop record (as MagicLoopRecord) or null.
    typedef MagicMultiDirExParams Params;

    CMagicMgrMultiDirEx();
    ~CMagicMgrMultiDirEx() override;

    int Create(const void* params, int size) override;
    void OnPlayDone(CMagic* sprite, int tileX, int tileY) override;
    void Play() override;
    void OnTimer(DWORD id) override;

    int GetLandedCount() const { return m_nLanded; }
    int GetNextIndex() const { return m_nNext; }
    int GetExplodeDoneCount() const { return m_nExplodeDone; }
    POINT GetOrigin() const { return m_ptOrigin; }
    int GetWidth() const { return m_nWidth; }
    // Projectile i while the manager holds it (null once it landed).
    CMagicSingleDir* GetProjectile(int i) const;

private:
    void Start();
    // Places and starts projectile i; one that cannot fly lands at once.
    void Launch(int i);
    void LaunchNext();
    // Projectile i is gone: counted, hits from the 12th on; its explode sprite plays at the
    // tile when it can (explode false: it goes unplayed).
    void Landed(int i, int tileX, int tileY, bool explode);
    void ExplodeEnded(int i);
    void ReleaseSprites();

    CMagicSingleDir* m_pProjectiles[MAGIC_MULTIDIR_COUNT];
    CMagicLoop* m_pExplodes[MAGIC_MULTIDIR_COUNT];
    bool m_bLaunched[MAGIC_MULTIDIR_COUNT];
    bool m_bExploding[MAGIC_MULTIDIR_COUNT];
    bool m_bHasExplodes;
    POINT m_ptOrigin;
    int m_nWidth;
    int m_nInterval;
    int m_nLanded;
    int m_nNext;
    int m_nExplodeDone;
    CMagicHooks m_Hooks;
};


#endif
