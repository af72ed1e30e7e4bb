/*
 * Keeps the list of sprites a manager listens to and relays their calls to it, dropping a sprite
 * from the list once it has played out.
 */
#include "CMagicHooks.h"

#include <algorithm>

void CMagicHooks::Hook(CMagic* sprite) {
    if (!sprite) return;
    if (!IsHooked(sprite)) m_Sprites.push_back(sprite);
    sprite->SetListener(this);
}

void CMagicHooks::Unhook(CMagic* sprite) {
    auto it = std::find(m_Sprites.begin(), m_Sprites.end(), sprite);
    if (it == m_Sprites.end()) return;
    m_Sprites.erase(it);
    // A listener set by someone else in the meantime stays in place.
    if (sprite->GetListener() == this) sprite->SetListener(nullptr);
}

void CMagicHooks::UnhookAll() {
    std::vector<CMagic*> sprites;
    sprites.swap(m_Sprites);
    for (CMagic* sprite : sprites)
        if (sprite->GetListener() == this) sprite->SetListener(nullptr);
}

bool CMagicHooks::IsHooked(const CMagic* sprite) const {
    return std::find(m_Sprites.begin(), m_Sprites.end(), sprite) != m_Sprites.end();
}

void CMagicHooks::OnPlayDone(CMagic* sprite, int tileX, int tileY) {
    auto it = std::find(m_Sprites.begin(), m_Sprites.end(), sprite);
    // Erased before the call goes on: the manager may destroy the hooks, and this list with them,
    // inside it.
    if (it != m_Sprites.end()) m_Sprites.erase(it);
    if (m_pTarget) m_pTarget->OnPlayDone(sprite, tileX, tileY);  // may destroy the hooks
}

void CMagicHooks::OnMagicHit(CMagic* sprite) {
    if (m_pTarget) m_pTarget->OnMagicHit(sprite);
}
