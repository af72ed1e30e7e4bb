// CPreView: what the character preview (CActPreView) and the monster preview (CMosterPerView)
// share. A preview is a reduced creature view for the user interface: up to 32 body-part
// modules drawn in the creature type's frame order, one animation at a time, advanced by its
// own frame timer (timer 0) and drawn onto a canvas the caller gives. It has no map position,
// no commands and no state objects. The item class factory owns the previews and fronts their
// operations.
//
// Modules load on first use (drawing or a state change) from their picture ids and give their
// pictures back, under the key they were taken with, at Reset and destruction. Each module's
// palette takes its group's colours as its own source, so two previews of one picture each
// keep their colours. The action-presence bytes are copied at load (at most 23, one per
// action): nothing of a record file is kept.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CPREVIEW_H
#define CLIENT_VIEWCORE_CREATURE_CPREVIEW_H

#include "win32.h"

#include "CCreatureView.h"  // AnimKey and the module, state and row limits
#include "CPartPalette.h"
#include "ITimerAxis.h"

class CAniGroup;
struct ICanvas;

#define PREVIEW_TIMER_FRAME 0
#define PREVIEW_DEFAULT_DIR 4

class CPreView : public ITimerSink {
public:
    CPreView();
    virtual ~CPreView();

    CPreView(const CPreView&) = delete;
    CPreView& operator=(const CPreView&) = delete;

    // Gives every loaded picture back and empties the preview; the frame timer stops.
    virtual void Reset();

    // Module i's group, loaded on first use; null without a picture id, or when the picture,
    // its colour entry or its record is missing, or (modules 0, 6, 28) the picture lacks the
    // current action. Loading module 0, 6 or 28 sets the frame count.
    CAniGroup* GetModule(int i);
    // Module i's sequence for the current state, or -1 (no action table, the action absent).
    int GetAnimIndex(int i);

    const AnimKey& GetAnimKey() const { return m_Key; }
    int GetFrameDelay() const { return m_nFrameDelay; }
    int GetModulePicture(int i) const { return unsigned(i) < VIEW_MODULES ? m_nModulePics[i] : 0; }
    int GetModuleVariant(int i) const { return unsigned(i) < VIEW_MODULES ? m_nModuleVariants[i] : 0; }
    int GetModuleAlpha(int i) const { return unsigned(i) < VIEW_MODULES ? m_nModuleAlphas[i] : 0; }
    CAniGroup* LoadedModule(int i) const { return unsigned(i) < VIEW_MODULES ? m_pModules[i] : nullptr; }

protected:
    // The action a state shows (the monster preview remaps it); -1 for none.
    virtual int ActionOf(int state) const;
    // The modules asked for the frame count at a state change, in order, ended by -1.
    virtual const int* ReferenceModules() const;

    // The state step of both previews: a state outside 0..22 or the current one does nothing.
    // The new state starts at frame 0; its frame count comes from the first loaded reference
    // module; the frame timer restarts at the state's delay (debug name timerName).
    void ChangeState(int state, const char* timerName);
    // Timer 0 every frame delay ms when the delay is 1 or more (killed first either way).
    void StartFrameTimer(const char* timerName);
    void StopFrameTimer();
    // The module pass at (x, y): the row of the key with its state replaced by rowState; each
    // entry draws its module, and with companions the module after it. Module alpha applies
    // unless the flags are 7; palettes untinted; no emitters.
    void DrawRow(ICanvas* canvas, int x, int y, int flags, int rowState, bool companions);

    CAniGroup* m_pModules[VIEW_MODULES];
    int m_nModuleKeys[VIEW_MODULES];  // the picture id the loaded group was taken under
    int m_nModulePics[VIEW_MODULES];
    BYTE m_nModuleVariants[VIEW_MODULES];
    BYTE m_nModuleAlphas[VIEW_MODULES];
    CPartPalette m_Palettes[VIEW_MODULES];
    AnimKey m_Key;
    BYTE m_ActionTables[VIEW_MODULES][VIEW_STATES];
    int m_nActionTableSizes[VIEW_MODULES];  // 0: no table
    int m_nFrameDelay;

private:
    bool DrawModule(ICanvas* canvas, int m, int x, int y, int flags);
    void ClearCommon();
};

#endif
