/*
 * Builds a monster's portrait from the shared view resources and plays it on the base class's
 * frame timer. CreatePreView only fills the base's picture, variant and alpha arrays, the anchor,
 * the type and the remap; the pictures themselves load later, when Draw runs the base's module
 * pass. ActionOf stands between the two classes: delays, sequences and frame-order rows are looked
 * up by its result, while the key keeps the unmapped state.
 */
#include "CMosterPerView.h"

#include "CGlobal.h"
#include "CViewResources.h"
#include "IConfigManager.h"
#include "LogPrintf.h"
#include "ViewCoreState.h"

#include <string.h>

namespace {

// The monster table's column that holds the creature type.
const int kMonsterTypeColumn = 5;

const int kReferenceModules[] = {0, 6, 2, 28, -1};

}  // namespace

CMosterPerView::CMosterPerView()
    : m_nAnchorX(MST_PREVIEW_NO_ANCHOR), m_nAnchorY(MST_PREVIEW_NO_ANCHOR), m_bHasRemap(false), m_nLoop(1) {
    memset(m_Remap, 0, sizeof m_Remap);
}

void CMosterPerView::Reset() {
    CPreView::Reset();
    m_nAnchorX = m_nAnchorY = MST_PREVIEW_NO_ANCHOR;
    memset(m_Remap, 0, sizeof m_Remap);
    m_bHasRemap = false;
}

// With a remap whose entry 3 is 7, state 3 shows action 7; without one it shows action 3.
int CMosterPerView::ActionOf(int state) const {
    if (state < 0 || state >= VIEW_STATES) return -1;
    return m_bHasRemap ? int(m_Remap[state]) : state;
}

const int* CMosterPerView::ReferenceModules() const { return kReferenceModules; }

void CMosterPerView::CreatePreView(int monsterId) {
    Reset();
    MonsterInfo info;
    memset(&info, 0, sizeof info);
    CGlobal* global = ViewCoreGlobal();
    if (global && global->m_pConfigManager) {
        if (const MonsterInfo* found = global->m_pConfigManager->GetMonsterInfo(monsterId)) info = *found;
    }
    if (!g_ViewResources.GetCreatureParts(monsterId, m_nModulePics, m_nModuleAlphas, m_nModuleVariants)) {
        LogPrintf("ERROR: CMonsterView-OnUpdata-SetModulePro");
        return;
    }
    CreatureRecordCopy record;
    if (!g_ViewResources.GetCreatureRecord(monsterId, &record)) return;
    int anchor[2] = {0, 0};
    // The anchor is looked up by the creature record's type, while the remap and the delay below
    // use the type from the monster table.
    g_ViewResources.GetCreatureAnchor(record.nCreatureType, anchor);
    m_nAnchorX = anchor[0];
    m_nAnchorY = anchor[1];
    m_Key.nCreatureType = info.Column(kMonsterTypeColumn);
    if (const short* remap = g_ViewResources.GetActionConfig(m_Key.nCreatureType)) {
        memcpy(m_Remap, remap, sizeof m_Remap);
        m_bHasRemap = true;
    }
    // Needs the type and remap set above, since ActionOf reads the remap; Reset has left the state
    // at 0.
    m_nFrameDelay = g_ViewResources.GetActionDelay(m_Key.nCreatureType, ActionOf(m_Key.nState));
    StartFrameTimer("ViewCore!!CMosterPerView::CreatePreView");
}

void CMosterPerView::SetState(int state) { ChangeState(state, "ViewCore!!CMosterPerView::SetState"); }

void CMosterPerView::Draw(ICanvas* canvas, const POINT* origin, int flags) {
    if (!canvas || !origin) return;
    DrawRow(canvas, int(origin->x) - m_nAnchorX, int(origin->y) - m_nAnchorY, flags, ActionOf(m_Key.nState), false);
}

void CMosterPerView::OnTimer(DWORD id) {
    if (id != PREVIEW_TIMER_FRAME) return;
    const int last = m_Key.nFrameCount - 1;
    // With 4 frames the index runs 0, 1, 2, 3 and then 0, or stays at 3 without the loop flag.
    // Before a picture has set the count, last is -1 and the index stays 0.
    if (m_Key.nFrame < last)
        ++m_Key.nFrame;
    else
        m_Key.nFrame = m_nLoop ? 0 : (last > 0 ? last : 0);
}
