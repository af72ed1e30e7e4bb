// CMagicMgrCommonAttack: a plain hit without a sprite. It takes the owner's be-hit sound for
// its hits, starts after GetDelay ms (or at Play), releases its hits at the start and destroys
// itself 5000 ms later. Create takes no block and answers 1.
//
// Timers: 1 the start ("ViewCore!!CMagicMgrCommonAttack::Create"), 10 the self-destruction
// ("ViewCore!!CMagicMgrCommonAttack::OnTimer").
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICMGRCOMMONATTACK_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICMGRCOMMONATTACK_H

#include "CMagicMgr.h"
#include "ITimerAxis.h"

class CMagicMgrCommonAttack : public CMagicMgr, public ITimerSink {
public:
    CMagicMgrCommonAttack() {}
    ~CMagicMgrCommonAttack() override;

    int Create(const void* params, int size) override;
    void Play() override;
    // 1: the start; any other id: the self-destruction.
    void OnTimer(DWORD id) override;
};

#endif
