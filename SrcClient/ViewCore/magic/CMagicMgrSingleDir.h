// CMagicMgrSingleDir: one projectile (CMagicSingleDir) from the caster to the target, then an
// optional explode sprite (CMagicLoop) where it landed.
//
//   - Create (MagicSingleDirParams): completes a copy of the projectile record (its first
//     direction from the owner tile's screen point plus the owner's pixel offset towards the
//     target tile's, turn step 32) and loads the sprites. Magic 476 shows every hit at once
//     from creation on and starts after 50 ms; the others after GetDelay ms (or at Play). A
//     refused block or sprite answers 0 with every sprite it made released and cleared.
//   - At the start the projectile is placed at its start tile and flies; when it arrives the
//     hits are released, then the explode sprite starts at the arrival tile. 5000 ms after the
//     last sprite ended the manager destroys itself (timer 10). A projectile that cannot be
//     placed or started lands at once where it stands, without its explode; an explode that
//     cannot is skipped (PlayMagicSprite).
//   - Destruction kills its timers; a sprite still playing plays on without a listener, one
//     never started is released.
//
// Timers: 1 "ViewCore!!CMagicMgrSingleDir::Create", 10 "ViewCore!!CMagicMgrSingleDir::OnPlayDone".
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICMGRSINGLEDIR_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICMGRSINGLEDIR_H

#include "CMagicHooks.h"
#include "CMagicLoop.h"
#include "CMagicMgr.h"
#include "CMagicSingleDir.h"
#include "ITimerAxis.h"
#include "MagicMgrSprites.h"

#define MAGICMGR_OWN_DELAY_START 50  // ms before magic 476 starts

class CMagicMgrSingleDir : public CMagicMgr, public ITimerSink {
public:
    CMagicMgrSingleDir();
    ~CMagicMgrSingleDir() override;

    int Create(const void* params, int size) override;
    void OnPlayDone(CMagic* sprite, int tileX, int tileY) override;
    void Play() override;
    // 1: the start; any other id: the self-destruction.
    void OnTimer(DWORD id) override;

    CMagicSingleDir* GetRunSprite() const { return m_pRun; }
    CMagicLoop* GetExplodeSprite() const { return m_pExplode; }

private:
    // The last sprite has ended (or could not play): the hits are released and the manager
    // goes 5000 ms later.
    void Ended();

    CMagicHooks m_Hooks;
    CMagicSingleDir* m_pRun;  // held until it arrives
    CMagicLoop* m_pExplode;   // held until it ends
    bool m_bExplodeStarted;
};

#endif
