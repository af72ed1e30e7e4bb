// CMagicMgrGeneral: a run sprite on the target, optionally looping, then an explode sprite,
// both CMagicLoop sprites on the target's tile (the live target's current tile when each one
// starts, else the block's target tile).
//
//   - Create (MagicGeneralParams): loads the sprites it has records for (a run sprite with a
//     loop time above 0 loops); with the delayed-start flag it starts after GetDelay ms, else
//     at once. With neither sprite it releases its hits and destroys itself inside Create
//     (which still answers 1: the caller must not touch it afterwards). A refused block or
//     sprite answers 0, with every sprite it made released and cleared.
//   - Hits are released at the start, unless once-attack: then when the run sprite has ended
//     and the explode sprite starts (without an explode sprite the destruction plays them).
//     With once-attack, the first hit added ends the run loop.
//   - The loop ends at the loop time (timer 3), at Stop (can-control only; before the start
//     Stop destroys the manager), or at a once-attack hit; the run sprite then plays to its
//     end. 5000 ms after the last sprite ended the manager destroys itself (timer 10).
//   - A sprite that cannot be placed or started (PlayMagicSprite) is let go and counts as
//     ended at once, so the manager still ends.
//   - Destruction releases every sprite still held (unhooked first) and kills its timers.
//
// Timers: 1 "ViewCore!!CMagicMgrGeneral::Create", 3 "ViewCore!!CMagicMgrGeneral::OnTimer",
// 10 "ViewCore!!CMagicMgrGeneral::OnPlayDone".
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICMGRGENERAL_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICMGRGENERAL_H

#include "CMagicHooks.h"
#include "CMagicLoop.h"
#include "CMagicMgr.h"
#include "ITimerAxis.h"
#include "MagicMgrSprites.h"

class CMagicMgrGeneral : public CMagicMgr, public ITimerSink {
public:
    CMagicMgrGeneral();
    ~CMagicMgrGeneral() override;

    int Create(const void* params, int size) override;
    void OnPlayDone(CMagic* sprite, int tileX, int tileY) override;
    void Play() override;
    void Stop() override;
    BOOL NeedStop() override;
    void AddHit(CCreatureView* target, int type, int value) override;
    // 1: the start; 3: the loop time is over; any other id: the self-destruction.
    void OnTimer(DWORD id) override;

    CMagicLoop* GetRunSprite() const { return m_pRun; }
    CMagicLoop* GetExplodeSprite() const { return m_pExplode; }
    int GetLoopTime() const { return m_nLoopTime; }
    int IsOnceAttack() const { return m_bOnceAttack; }

private:
    // The run loop ends: the run sprite, if still held, plays on to its end.
    void EndLoop();
    // Releases the hits and starts the explode sprite at the target's tile.
    void StartExplode();
    // The run sprite has ended (or could not play): the explode sprite follows, if any.
    void RunEnded();
    // The last sprite has ended (or could not play): the manager goes 5000 ms later.
    void ExplodeEnded();

    CMagicHooks m_Hooks;
    CMagicLoop* m_pRun;      // owned until it ends; null when none or finished
    CMagicLoop* m_pExplode;  // owned until it ends
    POINT m_ptTarget;        // the block's target tile
    int m_nLoopTime;
    int m_bLoopCtrl;         // the NeedStop answer
    int m_bCanCtrl;
    int m_bOnceAttack;
};

#endif
