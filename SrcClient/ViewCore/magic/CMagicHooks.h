// CMagicHooks: the listener side of a manager's sprites. A manager hooks each sprite it
// plays through one CMagicHooks member: the hooks become the sprite's listener and pass
// every call on to the manager. A sprite tells OnPlayDone exactly once, and always before
// it goes (when it ends, or when it is released), so the hooks forget it then; whatever is
// still hooked is alive. When the manager goes, the hooks' destruction (or UnhookAll) takes
// them off every sprite still hooked, so no sprite keeps a listener that is gone.
//
// A hooked sprite must not be given another listener except through the hooks. A manager
// that releases a sprite it holds unhooks it first, so that the release (which tells a
// listener still set) does not call back into the manager. The manager may destroy itself,
// and so the hooks, inside a call they pass on: they touch nothing of themselves afterwards.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICHOOKS_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICHOOKS_H

#include "CMagic.h"

#include <vector>

class CMagicHooks final : public IMagicListener {
public:
    // The listener the calls go on to (the manager), not owned; may be null (calls go nowhere).
    explicit CMagicHooks(IMagicListener* target) : m_pTarget(target) {}
    ~CMagicHooks() { UnhookAll(); }
    CMagicHooks(const CMagicHooks&) = delete;
    CMagicHooks& operator=(const CMagicHooks&) = delete;

    // Becomes the sprite's listener (idempotent; null is ignored).
    void Hook(CMagic* sprite);
    // Takes the hooks off one sprite (when hooked) and forgets it.
    void Unhook(CMagic* sprite);
    // Takes the hooks off every sprite still hooked.
    void UnhookAll();
    bool IsHooked(const CMagic* sprite) const;
    int Count() const { return int(m_Sprites.size()); }

    // IMagicListener: forgets the sprite (it has cleared its listener), then passes it on.
    void OnPlayDone(CMagic* sprite, int tileX, int tileY) override;
    void OnMagicHit(CMagic* sprite) override;

private:
    IMagicListener* m_pTarget;
    std::vector<CMagic*> m_Sprites;
};

#endif
