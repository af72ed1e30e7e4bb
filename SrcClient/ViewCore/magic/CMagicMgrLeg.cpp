#include "CMagicMgrLeg.h"

CMagicMgrLeg::~CMagicMgrLeg() {
    if (m_pSprite) m_Hooks.Unhook(m_pSprite);  // it ends by itself
    m_pSprite = nullptr;
}

int CMagicMgrLeg::Create(const void* params, int size) {
    MagicLegParams block;
    if (!ReadMagicBlock(params, size, &block) || !block.pRecord) return 0;
    if (block.pRecord->life.nLife < 1) return 0;  // nothing would ever end the footprint
    CMagicFixedFrame* sprite = new CMagicFixedFrame();
    if (!sprite->OnCreateItem(block.pRecord, int(sizeof(MagicFixedFrameRecord))) ||
        !StartMagicSprite(sprite, POINT{block.nOwnerTileX, block.nOwnerTileY})) {
        sprite->Release();  // also takes it off the map and stops its timer
        return 0;
    }
    m_pSprite = sprite;
    m_Hooks.Hook(sprite);
    return 1;
}

void CMagicMgrLeg::OnPlayDone(CMagic* sprite, int tileX, int tileY) {
    (void)tileX;
    (void)tileY;
    if (!m_pSprite || sprite != m_pSprite) return;
    m_pSprite = nullptr;
    delete this;
}
