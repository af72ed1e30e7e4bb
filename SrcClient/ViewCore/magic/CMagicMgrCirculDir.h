// CMagicMgrCirculDir: n banded sprites (CMagicDir8) around the caster, one per facing, centred
// on the caster's facing (n = 5 at facing 0: directions 6, 7, 0, 1, 2). CMagicMgrCirculDirAim:
// the same with CMagicDir32 sprites that all face the target tile on 32 directions.
//
//   - Create (MagicCirculDirParams): needs the record and a live owner; n from 1 to
//     MAGICMGR_CIRCUL_MAX and a record Life of at least 1 (a sprite without a Life never
//     ends, and the manager with it). A sprite that cannot be loaded releases every one made
//     and answers 0. With the real-time flag the sprites show at once; else at the start.
//   - The start (timer 1 after GetDelay ms, or Play) releases the hits. When all n sprites
//     ended the manager destroys itself 5000 ms later (timer 10); a sprite that cannot be
//     placed or started is let go and counts as ended (PlayMagicSprite).
//   - Destruction kills its timers and frees the array; a sprite still playing plays on
//     without a listener, one never started is released.
//
// Timers: 1 "ViewCore!!CMagicMgrCirculDir::Create", 10 "ViewCore!!CMagicMgrCirculDir::OnPlayDone"
// (the aimed variant too).
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICMGRCIRCULDIR_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICMGRCIRCULDIR_H

#include "CMagicDir8.h"
#include "CMagicHooks.h"
#include "CMagicMgr.h"
#include "ITimerAxis.h"
#include "MagicMgrSprites.h"

#define MAGICMGR_CIRCUL_MAX 64  // sprites of one fan at most

class CMagicMgrCirculDir : public CMagicMgr, public ITimerSink {
public:
    CMagicMgrCirculDir();
    ~CMagicMgrCirculDir() override;

    int Create(const void* params, int size) override;
    void OnPlayDone(CMagic* sprite, int tileX, int tileY) override;
    void Play() override;
    // 1: the start; any other id: the self-destruction.
    void OnTimer(DWORD id) override;

    int GetCount() const { return m_nCount; }
    int GetDoneCount() const { return m_nDone; }
    // Sprite i while it is held (null once it ended).
    CMagicDir8* GetSprite(int i) const { return (i >= 0 && i < m_nCount) ? m_ppSprites[i] : nullptr; }

    // The direction of sprite i of n around facing c (0..7): c - n / 2 + i, wrapped into 0..7.
    static int FanDir(int facing, int n, int i);

protected:
    // Loads the n sprites from the block's record; dir(i) gives each one's direction.
    template <class Sprite, class DirOf>
    int CreateFan(const MagicCirculDirParams& block, DirOf dirOf);

private:
    void StartSprites();
    // One more sprite has ended (or could not play); after the n-th, timer 10.
    void SpriteDone();

    CMagicHooks m_Hooks;
    CMagicDir8** m_ppSprites;  // the array owned; each sprite until it ends
    int m_nCount;
    int m_nDone;
    POINT m_ptTile;
    int m_bRealTime;
    bool m_bSpritesStarted;
};

class CMagicMgrCirculDirAim : public CMagicMgrCirculDir {
public:
    int Create(const void* params, int size) override;
};

#endif
