// The desktop of the window library (Panelry.dll): one per process (XDesktop::GetInstance).
// It holds the canvas the library draws the next frame into, the current cursor, the windows
// the user-interface module shows (in drawing order, first drawn first) with the tooltip
// window, and the independent chat style with its two flags.
//
// The game window's windows are drawn by Render onto the canvas set with SetCanvas; the
// windows of the independent chat popup (XWindow::IsIndependent) by Draw onto the popup's
// canvas. The tooltip goes with the popup while the mouse is in it, else with the game
// window. All operations run on the main thread, except GetCurrentCursor, which the cursor
// thread calls too. Operations are declared in slot order; the slot numbers in the comments
// are the ones the host names. Reserved slots answer 0.
#ifndef CLIENT_INCLUDE_XDESKTOP_H
#define CLIENT_INCLUDE_XDESKTOP_H

#include "PanelryApi.h"
#include "XCursor.h"
#include "XWindow.h"

class PANELRY_API XDesktop {
public:
    static XDesktop* GetInstance();

    // 0-1: the canvas of the next frame (not owned; null: none).
    virtual void SetCanvas(ICanvas* canvas) = 0;
    virtual ICanvas* GetCanvas() = 0;
    // 2-3: the cursor the host draws: the one set (not owned), or the library's arrow. Null
    // restores the arrow. A cursor set must live until another one is set.
    virtual XCursor* GetCurrentCursor() = 0;
    virtual void SetCurrentCursor(XCursor* cursor) = 0;
    // 4: the attached window of the id (the last attached when several share it), or null.
    virtual XWindow* FindWnd(int id) = 0;
    // 5: attaches the window (not owned) at the end of the drawing order; an attached window
    // moves to the end. FALSE for null.
    virtual BOOL AttachWnd(XWindow* window) = 0;
    // 6: detaches the window; FALSE when it was not attached.
    virtual BOOL DetachWnd(XWindow* window) = 0;
    // 7-8: the tooltip window (not owned, not in the drawing order; null: none).
    virtual void SetTooltip(XWindow* window) = 0;
    virtual XWindow* GetTooltip() = 0;
    // 9-10: the independent chat style.
    virtual void SetIndependentStyle(BOOL on) = 0;
    virtual BOOL GetIndependentStyle() = 0;
    // 11-12: the mouse is over the independent chat popup.
    virtual void SetInIndependentChat(BOOL in) = 0;
    virtual BOOL IsInIndependentChat() = 0;
    // 13-14: the attached windows in drawing order.
    virtual int GetWndCount() = 0;
    virtual XWindow* GetWndAt(int index) = 0;
    // 15: draws the visible windows of the game window onto the canvas set with SetCanvas
    // (nothing without one), then the tooltip when it is visible and the mouse is not in the
    // popup.
    virtual void Render() = 0;
    // 16: the visible attached window on top at the point, or null (hidden ones skipped;
    // popup windows only when popup is TRUE, else only the game window's).
    virtual XWindow* WndFromPoint(int x, int y, BOOL popup) = 0;
    // 17: detaches every window, forgets the tooltip, the canvas and the cursor set, and
    // clears the style and its flags.
    virtual void Reset() = 0;
    virtual int Reserved18() = 0;
    virtual int Reserved19() = 0;
    virtual int Reserved20() = 0;
    virtual int Reserved21() = 0;
    virtual int Reserved22() = 0;
    virtual int Reserved23() = 0;
    virtual int Reserved24() = 0;
    virtual int Reserved25() = 0;
    virtual int Reserved26() = 0;
    virtual int Reserved27() = 0;
    virtual int Reserved28() = 0;
    virtual int Reserved29() = 0;
    virtual int Reserved30() = 0;
    virtual int Reserved31() = 0;
    virtual int Reserved32() = 0;
    virtual int Reserved33() = 0;
    virtual int Reserved34() = 0;
    virtual int Reserved35() = 0;
    virtual int Reserved36() = 0;
    virtual int Reserved37() = 0;
    virtual int Reserved38() = 0;
    virtual int Reserved39() = 0;
    virtual int Reserved40() = 0;
    virtual int Reserved41() = 0;
    virtual int Reserved42() = 0;
    virtual int Reserved43() = 0;
    virtual int Reserved44() = 0;
    virtual int Reserved45() = 0;
    virtual int Reserved46() = 0;
    virtual int Reserved47() = 0;
    virtual int Reserved48() = 0;
    virtual int Reserved49() = 0;
    virtual int Reserved50() = 0;
    virtual int Reserved51() = 0;
    virtual int Reserved52() = 0;
    // 53: draws the visible windows of the independent chat popup onto the canvas, then the
    // tooltip when it is visible and the mouse is in the popup.
    virtual void Draw(ICanvas* canvas) = 0;

protected:
    XDesktop() {}
    ~XDesktop() {}
};

#endif
