// A window of the window library's desktop (Panelry.dll): an id, a rectangle in the
// coordinates of the canvas it is drawn on, visibility, a background transparency, traits
// and an optional parent. The user-interface module derives its windows from it and draws
// them in OnDraw; the base draws its background colour when one is set. Windows are made
// and used on the main thread. Operations are declared in slot order.
#ifndef CLIENT_INCLUDE_XWINDOW_H
#define CLIENT_INCLUDE_XWINDOW_H

#include "PanelryApi.h"
#include "win32.h"

struct ICanvas;

// Traits. A window of the independent chat popup (the trait on it or on a parent) is drawn by
// XDesktop::Draw onto the popup's canvas, not with the game window's windows.
#define XWND_TRAIT_INDEPENDENT 0x400

// The longest chain of parents a window may have.
#define XWND_MAX_DEPTH 32

class PANELRY_API XWindow {
public:
    // A hidden window of the id with an empty rectangle, no background, transparency 0.
    explicit XWindow(int id);
    // Leaves the desktop (and the desktop's tooltip slot) and its children's parent slot.
    virtual ~XWindow();
    XWindow(const XWindow&) = delete;
    XWindow& operator=(const XWindow&) = delete;

    // 0
    virtual int GetID();
    // 1-2: the rectangle: left, top, right, bottom (right and bottom outside).
    virtual void GetWndRect(RECT* out);
    virtual void MoveWnd(const RECT* rect);
    // 3-4
    virtual void Show(BOOL show);
    virtual BOOL IsVisible();
    // 5-6: the background's transparency: 0 opaque .. 255 invisible (clamped).
    virtual void SetAlpha(int alpha);
    virtual int GetAlpha();
    // 7-8: sets (on nonzero) or clears the trait bits; the traits now.
    virtual void SetWndTraits(DWORD traits, BOOL on);
    virtual DWORD GetWndTraits();
    // 9: the background colour (RGB565); off: no background.
    virtual void SetBackground(WORD colour, BOOL on);
    // 10-11: the parent (not owned; null: none). FALSE when it would make a cycle or a chain
    // longer than XWND_MAX_DEPTH.
    virtual BOOL SetParent(XWindow* parent);
    virtual XWindow* GetParent();
    // 12: TRUE when the window or a parent has XWND_TRAIT_INDEPENDENT.
    virtual BOOL IsIndependent();
    // 13: TRUE when the point lies inside the rectangle.
    virtual BOOL HitTest(int x, int y);
    // 14: draws the window (called by the desktop for a visible window): the background at
    // its transparency.
    virtual void OnDraw(ICanvas* canvas);

private:
    int m_nID;
    RECT m_rcWnd;
    BOOL m_bVisible;
    int m_nAlpha;
    DWORD m_dwTraits;
    WORD m_wBackground;
    BOOL m_bBackground;
    XWindow* m_pParent;
};

#endif
