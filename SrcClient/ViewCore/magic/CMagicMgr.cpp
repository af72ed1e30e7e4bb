#include "CMagicMgr.h"

#include "CCreatureView.h"

CMagicMgr::~CMagicMgr() { SetOwner(nullptr); }

void CMagicMgr::SetOwner(CCreatureView* owner) {
    if (owner == m_pOwner) return;
    if (m_pOwner) m_pOwner->RemoveMagicMgr(this);
    m_pOwner = owner;
    if (owner) owner->AddMagicMgr(this);
}
