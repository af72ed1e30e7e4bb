/*
 * Runs an animated portrait: the setters fill in its parts and type, CreatePreView starts the
 * frame timer, and the ticks step the frames until a played state falls back to standing.
 */
#include "CActPreView.h"

#include "CViewResources.h"

BOOL CActPreView::SetModule(int module, int pictureId, int colourVariant, int alpha) {
    // A negative module becomes a huge unsigned number, so one test rejects both ends.
    if (unsigned(module) >= VIEW_MODULES) return FALSE;
    m_nModulePics[module] = pictureId;
    m_nModuleVariants[module] = BYTE(colourVariant);
    m_nModuleAlphas[module] = BYTE(alpha);
    return TRUE;
}

void CActPreView::CreatePreView(int creatureType) {
    m_Key.nCreatureType = creatureType;
    m_nFrameDelay = g_ViewResources.GetActionDelay(creatureType, ActionOf(m_Key.nState));
    StartFrameTimer("ViewCore!!CActPreView::CreatePreView");
}

void CActPreView::SetState(int state) { ChangeState(state, "ViewCore!!CActPreView::SetState"); }

void CActPreView::Draw(ICanvas* canvas, const POINT* origin, int flags) {
    if (!canvas || !origin) return;
    DrawRow(canvas, int(origin->x), int(origin->y), flags, m_Key.nState, true);
}

void CActPreView::OnTimer(DWORD id) {
    if (id != PREVIEW_TIMER_FRAME) return;
    // A frame count of 0 (no counting module loaded yet) keeps the frame at 0.
    if (++m_Key.nFrame < m_Key.nFrameCount) return;
    m_Key.nFrame = 0;
    // With 4 frames the ticks show 1, 2, 3 and then 0.
    if (m_Key.nState != STATE_STAND) SetState(STATE_STAND);
}
