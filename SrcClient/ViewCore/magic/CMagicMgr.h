// CMagicMgr: the base of the magic managers that play a skill's sprites on a creature view.
// A manager acts for one owner view: SetOwner lists it on the view and takes it off the
// previous one, so the view can stop its managers when it is destroyed (walking a copy of its
// list: a manager may destroy itself in Stop). A manager's destruction takes it off its owner.
//
// PENDING(CMagicMgr): the hit queue and the sprites of the magic managers; this base holds
// only the owner link and the stop protocol the creature views use.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICMGR_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICMGR_H

#include "win32.h"

class CCreatureView;

class CMagicMgr {
public:
    CMagicMgr() : m_pOwner(nullptr) {}
    virtual ~CMagicMgr();
    CMagicMgr(const CMagicMgr&) = delete;
    CMagicMgr& operator=(const CMagicMgr&) = delete;

    // Whether the manager must be stopped when its owner goes (the base: no).
    virtual BOOL NeedStop() { return FALSE; }
    // Stops what the manager plays; it may destroy the manager.
    virtual void Stop() {}
    // The view the manager acts for (null: none).
    virtual void SetOwner(CCreatureView* owner);
    CCreatureView* GetOwner() const { return m_pOwner; }

protected:
    CCreatureView* m_pOwner;
};

#endif
