// CMagicMgrLeg: a footprint, one still frame (CMagicFixedFrame) at the owner's tile. It lives
// exactly as long as its sprite: Create places and starts the sprite, and the sprite's end
// destroys the manager. It sets no timers and carries no hits (they play at its destruction).
//
// Create (MagicLegParams) needs the record with a Life of at least 1 (a footprint without one
// would never go); a sprite that cannot be loaded, placed or started is taken off the map and
// released, and Create answers 0. Destruction lets a sprite still showing play on alone.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICMGRLEG_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICMGRLEG_H

#include "CMagicFixedFrame.h"
#include "CMagicHooks.h"
#include "CMagicMgr.h"
#include "MagicMgrSprites.h"

class CMagicMgrLeg : public CMagicMgr {
public:
    CMagicMgrLeg() : m_Hooks(this), m_pSprite(nullptr) {}
    ~CMagicMgrLeg() override;

    int Create(const void* params, int size) override;
    void OnPlayDone(CMagic* sprite, int tileX, int tileY) override;

    CMagicFixedFrame* GetSprite() const { return m_pSprite; }

private:
    CMagicHooks m_Hooks;
    CMagicFixedFrame* m_pSprite;  // held while it shows
};

#endif
