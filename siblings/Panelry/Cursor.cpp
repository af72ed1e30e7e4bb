// Cursors of the window library: XCursor and the built-in arrow.
#include "PanelryInternal.h"

#include "XCursor.h"

#include <mutex>

namespace panelry {
namespace {

// The arrow, tip at the top-left corner: 'X' black outline, 'o' white, ' ' not drawn.
const char* const kArrow[] = {
    "X          ",
    "XX         ",
    "XoX        ",
    "XooX       ",
    "XoooX      ",
    "XooooX     ",
    "XoooooX    ",
    "XooooooX   ",
    "XoooooooX  ",
    "XooooooooX ",
    "XoooooXXXXX",
    "XooXooX    ",
    "XoX XooX   ",
    "XX  XooX   ",
    "X    XooX  ",
    "     XooX  ",
    "      XooX ",
    "      XooX ",
    "       XX  ",
};
const int kArrowWidth = 11;
// Counted from the strings, so 19 rows now; adding or removing a row needs no other change. The
// width is not derived: MakeArrow reads kArrowWidth characters of each string, so no row may be
// shorter than that.
const int kArrowHeight = int(sizeof kArrow / sizeof kArrow[0]);

XImage* MakeArrow() {
    XImage* image = NewImage(kArrowWidth, kArrowHeight, true);
    if (!image) return nullptr;
    WORD* px = image->GetPixels();
    BYTE* mask = image->GetAlphaMask();
    for (int y = 0; y < kArrowHeight; ++y)
        for (int x = 0; x < kArrowWidth; ++x) {
            char c = kArrow[y][x];
            // The outline and the undrawn cells both get colour 0x0000; only the mask below tells
            // them apart.
            px[y * kArrowWidth + x] = c == 'o' ? 0xFFFF : 0x0000;
            mask[y * kArrowWidth + x] = c == ' ' ? 0 : 255;
        }
    return image;
}

}  // namespace
}  // namespace panelry

using namespace panelry;

XCursor::XCursor() : m_pImage(nullptr), m_nTipX(0), m_nTipY(0), m_nX(0), m_nY(0), m_bVisible(TRUE) {}

XCursor::XCursor(XImage* image, int tipX, int tipY)
    : m_pImage(image), m_nTipX(tipX), m_nTipY(tipY), m_nX(0), m_nY(0), m_bVisible(TRUE) {}

XCursor::~XCursor() {}

// The pointer is simply replaced: neither this nor the destructor deletes an image, so its
// lifetime is the caller's affair.
void XCursor::SetImage(XImage* image, int tipX, int tipY) {
    m_pImage = image;
    m_nTipX = tipX;
    m_nTipY = tipY;
}

POINT XCursor::GetTip() {
    POINT p;
    p.x = m_nTipX;
    p.y = m_nTipY;
    return p;
}

void XCursor::Show(BOOL show) { m_bVisible = show ? TRUE : FALSE; }
BOOL XCursor::IsVisible() { return m_bVisible; }
int XCursor::GetX() { return m_nX; }
int XCursor::GetY() { return m_nY; }
int XCursor::Reserved6() { return 0; }
int XCursor::Reserved7() { return 0; }

// The corner is the position given to MoveTo, with no tip subtracted. Without an image the
// rectangle is empty (right equals left, bottom equals top).
void XCursor::GetRect(RECT* out) {
    if (!out) return;
    out->left = m_nX;
    out->top = m_nY;
    out->right = m_nX + (m_pImage ? m_pImage->GetWidth() : 0);
    out->bottom = m_nY + (m_pImage ? m_pImage->GetHeight() : 0);
}

int XCursor::Reserved9() { return 0; }
int XCursor::Reserved10() { return 0; }
int XCursor::Reserved11() { return 0; }
int XCursor::Reserved12() { return 0; }

// The tip measured from the image's centre, not from its corner: the built-in 11 by 19 arrow with
// its tip at 0,0 gives 0 - 5 = -5 and 0 - 9 = -9. Without an image it is 0,0.
POINT XCursor::GetHotSpot() {
    POINT p;
    p.x = m_pImage ? m_nTipX - m_pImage->GetWidth() / 2 : 0;
    p.y = m_pImage ? m_nTipY - m_pImage->GetHeight() / 2 : 0;
    return p;
}

int XCursor::Reserved14() { return 0; }
int XCursor::Reserved15() { return 0; }
int XCursor::Reserved16() { return 0; }
int XCursor::Reserved17() { return 0; }
XImage* XCursor::GetImage() { return m_pImage; }
int XCursor::Reserved19() { return 0; }
int XCursor::Reserved20() { return 0; }

void XCursor::Draw(ICanvas* canvas) {
    if (!canvas || !m_pImage || !m_bVisible) return;
    // Shifts the image so that its tip lands on the position: at 100,50 with the tip at 3,2 the
    // image goes to 97,48. The draw is counted only when the image reports success.
    if (m_pImage->Draw(canvas, m_nX - m_nTipX, m_nY - m_nTipY)) CountCursorDraw();
}

int XCursor::Reserved22() { return 0; }

void XCursor::MoveTo(int x, int y) {
    m_nX = x;
    m_nY = y;
}

XImage* XCursor::GetArrowImage() {
    static std::once_flag once;
    static XImage* arrow = nullptr;
    // Built once even if several threads ask together, then shared by every caller. A failed build
    // is kept too: later calls answer null without trying again.
    std::call_once(once, [] { arrow = MakeArrow(); });
    return arrow;
}
