/*
 * Holds the module, timer and drawing work that the previews share. Derived classes fill the
 * picture ids and the key; GetModule then takes each group when a draw asks for it and copies its
 * action bytes, from which GetAnimIndex finds the sequence to draw. The key's state, direction and
 * frame are shared by all modules, so one timer moves the whole figure. Groups are held until
 * Reset, which gives them back under their stored keys.
 */
#include "CPreView.h"

#include "BodyPartModule.h"
#include "CAniGroup.h"
#include "CPicCache.h"
#include "CViewResources.h"
#include "ViewCoreState.h"

#include <string.h>

namespace {

// The modules a loaded picture gives the frame count from.
bool CountsFrames(int module) { return module == 0 || module == 6 || module == 28; }

const int kReferenceModules[] = {0, 6, 28, -1};

}  // namespace

// The group pointers are cleared here because ClearCommon leaves them alone, and Reset would take
// stray values for held groups.
CPreView::CPreView() {
    memset(m_pModules, 0, sizeof m_pModules);
    ClearCommon();
}

CPreView::~CPreView() { CPreView::Reset(); }

// Wipes the keys that Reset releases by, so held groups must be given back before this runs.
void CPreView::ClearCommon() {
    memset(m_nModuleKeys, 0, sizeof m_nModuleKeys);
    memset(m_nModulePics, 0, sizeof m_nModulePics);
    memset(m_nModuleVariants, 0, sizeof m_nModuleVariants);
    memset(m_nModuleAlphas, 0, sizeof m_nModuleAlphas);
    memset(m_ActionTables, 0, sizeof m_ActionTables);
    memset(m_nActionTableSizes, 0, sizeof m_nActionTableSizes);
    memset(&m_Key, 0, sizeof m_Key);
    m_Key.nDir = PREVIEW_DEFAULT_DIR;
    m_nFrameDelay = 0;
}

void CPreView::Reset() {
    for (int i = 0; i < VIEW_MODULES; ++i) {
        CAniGroup* group = m_pModules[i];
        m_pModules[i] = nullptr;
        // The key the group was taken under goes back, whatever the picture id says now.
        if (group) g_ViewResources.ReleasePic(m_nModuleKeys[i] + PIC_KEY_BODYPART);
    }
    ClearCommon();
    StopFrameTimer();
}

int CPreView::ActionOf(int state) const { return (state >= 0 && state < VIEW_STATES) ? state : -1; }

const int* CPreView::ReferenceModules() const { return kReferenceModules; }

CAniGroup* CPreView::GetModule(int i) {
    if (unsigned(i) >= VIEW_MODULES) return nullptr;
    if (m_pModules[i]) return m_pModules[i];
    const int picture = m_nModulePics[i];
    if (!picture) return nullptr;
    CAniGroup* group = g_ViewResources.GetBodyPartPic(picture);
    if (!group) return nullptr;
    // Pointer and key are stored before the steps that can fail, so Reset still gives the group
    // back after a null answer from below. DrawRow relies on this too, as it reads the pointer and
    // not the answer.
    m_pModules[i] = group;
    m_nModuleKeys[i] = picture;
    const BYTE* table = nullptr;
    int size = 0;
    if (!PrepareBodyPart(group, picture, m_nModuleVariants[i], &m_Palettes[i], &table, &size)) return nullptr;
    // Per-action data has 23 entries: the presence bytes beyond them are not kept.
    if (size > VIEW_STATES) size = VIEW_STATES;
    if (size < 0) size = 0;
    memcpy(m_ActionTables[i], table, size_t(size));
    // A size of 0 makes GetAnimIndex answer -1, so the module is held but not drawn.
    m_nActionTableSizes[i] = size;
    if (CountsFrames(i)) {
        // Needs the action bytes copied above, since GetAnimIndex reads them; the count is that of
        // the current state and direction.
        const int sequence = GetAnimIndex(i);
        if (sequence < 0) return nullptr;
        m_Key.nFrameCount = group->GetFrameCount(sequence);
    }
    return group;
}

int CPreView::GetAnimIndex(int i) {
    if (unsigned(i) >= VIEW_MODULES || !m_nActionTableSizes[i]) return -1;
    return BodyPartSequence(m_ActionTables[i], m_nActionTableSizes[i], ActionOf(m_Key.nState), m_Key.nDir);
}

void CPreView::StopFrameTimer() { ViewCoreKillTimer(PREVIEW_TIMER_FRAME, this); }

void CPreView::StartFrameTimer(const char* timerName) {
    StopFrameTimer();
    // A delay of 0 or less leaves the timer off, and the picture then stands still.
    if (m_nFrameDelay >= 1) ViewCoreSetTimer(PREVIEW_TIMER_FRAME, this, DWORD(m_nFrameDelay), timerName);
}

void CPreView::ChangeState(int state, const char* timerName) {
    if (state < 0 || state >= VIEW_STATES || state == m_Key.nState) return;
    m_Key.nState = state;
    // The new state plays from its first frame.
    m_Key.nFrame = 0;
    int reference = -1;
    // Looks only at modules already held; a state change loads no picture itself.
    for (const int* m = ReferenceModules(); *m >= 0; ++m)
        if (m_pModules[*m]) {
            reference = *m;
            break;
        }
    // With no reference module held, the new state and frame 0 are kept while the count, delay and
    // timer stay as they were. GetModule sets the count when it later loads module 0, 6 or 28.
    if (reference < 0) return;
    const int sequence = GetAnimIndex(reference);
    if (sequence < 0) return;
    m_Key.nFrameCount = m_pModules[reference]->GetFrameCount(sequence);
    m_nFrameDelay = g_ViewResources.GetActionDelay(m_Key.nCreatureType, ActionOf(state));
    StartFrameTimer(timerName);
}

// The caller keeps m below VIEW_MODULES. False means that nothing was drawn, either for want of a
// group or of the action. A module alpha of 128 is passed on as 128, but as 0 when the flags are
// 7.
bool CPreView::DrawModule(ICanvas* canvas, int m, int x, int y, int flags) {
    CAniGroup* group = m_pModules[m];
    const int s = GetAnimIndex(m);
    if (!group || s < 0) return false;
    const BYTE alpha = (m_nModuleAlphas[m] && flags != 7) ? m_nModuleAlphas[m] : 0;
    DrawBodyPartFrame(group, canvas, x, y, s, m_Key.nFrame, flags, alpha, m_Palettes[m].GetPalette(0), nullptr);
    return true;
}

void CPreView::DrawRow(ICanvas* canvas, int x, int y, int flags, int rowState, bool companions) {
    if (!canvas) return;
    // Only this copy takes rowState, which may be a remapped action. The modules still draw from
    // m_Key, whose state goes through ActionOf in GetAnimIndex; writing rowState there would remap
    // it twice.
    AnimKey key = m_Key;
    key.nState = rowState;
    BYTE row[VIEW_ROW_CAP];
    const int n = ReadFrameSortRow(key, row);
    for (int k = 0; k < n; ++k) {
        const int m = row[k];
        if (m >= VIEW_MODULES) continue;
        // A module that holds its picture but lacks the action leaves its companion undrawn
        // too (on the first draw as on every later one).
        GetModule(m);
        // Skips the companion only when the module is held but could not be drawn. A module
        // without a picture still lets its companion through: with companions on, entry 6 without
        // a picture goes on to module 7.
        if (m_pModules[m] && !DrawModule(canvas, m, x, y, flags)) continue;
        if (!companions || m + 1 >= VIEW_MODULES) continue;
        GetModule(m + 1);
        DrawModule(canvas, m + 1, x, y, flags);
    }
}
