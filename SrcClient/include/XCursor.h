// A mouse cursor of the window library (Panelry.dll): a picture drawn at a position. The
// cursor's tip (the point that clicks) lies at tipX, tipY within the picture, so the picture's
// top-left corner is drawn at (x - tipX, y - tipY).
//
// The host's cursor drawer reads the rectangle the picture covers from the position, the
// picture's size and the hot spot: the hot spot is the tip's offset from the picture's centre
// (tipX - width / 2, tipY - height / 2, halves rounded toward zero), so that
//   left = x - (width / 2 + 1) - hot spot x,  right = left + width + 2
// (and the same for top and bottom) holds the drawn picture with a margin of one pixel.
//
// Moves and draws happen under the host's render lock, on the main thread or the cursor
// thread. Operations are declared in slot order; the slot numbers in the comments are the
// ones the host's cursor drawer names. Reserved slots answer 0.
#ifndef CLIENT_INCLUDE_XCURSOR_H
#define CLIENT_INCLUDE_XCURSOR_H

#include "PanelryApi.h"
#include "XImage.h"

class PANELRY_API XCursor {
public:
    // A cursor at (0, 0) without a picture.
    XCursor();
    // A cursor showing the picture (not owned) with its tip at (tipX, tipY).
    XCursor(XImage* image, int tipX, int tipY);
    virtual ~XCursor();
    XCursor(const XCursor&) = delete;
    XCursor& operator=(const XCursor&) = delete;

    // 0: the picture (not owned; null: none) and its tip.
    virtual void SetImage(XImage* image, int tipX, int tipY);
    // 1
    virtual POINT GetTip();
    // 2-3: a hidden cursor draws nothing.
    virtual void Show(BOOL show);
    virtual BOOL IsVisible();
    // 4-5: the position.
    virtual int GetX();
    virtual int GetY();
    virtual int Reserved6();
    virtual int Reserved7();
    // 8: the position and the picture's size: (x, y, x + width, y + height); (x, y, x, y)
    // without a picture.
    virtual void GetRect(RECT* out);
    virtual int Reserved9();
    virtual int Reserved10();
    virtual int Reserved11();
    virtual int Reserved12();
    // 13: the hot spot: the tip's offset from the picture's centre; (0, 0) without a picture.
    virtual POINT GetHotSpot();
    virtual int Reserved14();
    virtual int Reserved15();
    virtual int Reserved16();
    virtual int Reserved17();
    // 18: the picture, or null.
    virtual XImage* GetImage();
    virtual int Reserved19();
    virtual int Reserved20();
    // 21: draws the picture at the position onto the canvas (nothing when hidden or without a
    // picture or a surface).
    virtual void Draw(ICanvas* canvas);
    virtual int Reserved22();
    // 23: moves the cursor.
    virtual void MoveTo(int x, int y);

    // The library's arrow (a built-in picture, tip at its top-left corner).
    static XImage* GetArrowImage();

private:
    XImage* m_pImage;
    int m_nTipX;
    int m_nTipY;
    int m_nX;
    int m_nY;
    BOOL m_bVisible;
};

#endif
