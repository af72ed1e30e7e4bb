// The creature view's name line: the tag commands, the line itself (tags, prefix and name,
// star) and the health bar.
//
// Every text a command stores is formatted into its field and cut there on a character
// boundary (TextCut.h); a null text counts as empty.
#include "CCreatureView.h"

#include "CGlobal.h"
#include "ICanvas.h"
#include "INamePlate.h"
#include "ITTFont.h"
#include "TextCut.h"
#include "ViewCoreState.h"

namespace {

// Command arguments arrive as plain integers that carry a pointer. The result is never null, so
// the commands can test the first character straight away.
const char* TextArg(INT_PTR a) {
    const char* text = reinterpret_cast<const char*>(a);
    return text ? text : "";
}

// Null until the global object exists; DrawNameLine then draws nothing, badges included.
ITTFont* BoldFont() {
    CGlobal* global = ViewCoreGlobal();
    return global ? global->m_pBoldFont : nullptr;
}

ITTFont* NormalFont() {
    CGlobal* global = ViewCoreGlobal();
    return global ? global->m_pFont : nullptr;
}

// Draws a piece of the line at x and answers the x after it (the font answers the width it
// advanced, which is the width it measures).
int DrawPiece(ITTFont* font, ICanvas* canvas, int x, int y, const char* text, WORD colour) {
    return x + font->DrawString(canvas, x, y, text, colour);
}

}  // namespace

// ---- commands ----------------------------------------------------------------------------------

int CCreatureView::cmdSetNameTag1(INT_PTR a, INT_PTR) {
    const char* text = TextArg(a);
    // An empty text only drops the flag. The stored text stays, and GetNameTag still answers it.
    if (!*text) {
        m_bNameTag1 = 0;
        return 1;
    }
    FormatCut(m_szNameTag1, VIEW_TAG_CAP, nullptr, "[%s] ", text);
    m_bNameTag1 = 1;
    // Tags 1 and 3 share one place in the line, so setting either hides the other.
    m_bNameTag3 = 0;
    return 1;
}

// Leaves the other tags' flags alone; whether tag 2 gives way to tag 3 is decided when the line is
// drawn.
int CCreatureView::cmdSetNameTag2(INT_PTR a, INT_PTR) {
    const char* text = TextArg(a);
    if (!*text) {
        m_bNameTag2 = 0;
        return 1;
    }
    FormatCut(m_szNameTag2, VIEW_TAG_CAP, nullptr, "【%s】", text);
    m_bNameTag2 = 1;
    return 1;
}

int CCreatureView::cmdSetNameTag3(INT_PTR a, INT_PTR) {
    const char* text = TextArg(a);
    if (!*text) {
        m_bNameTag3 = 0;
        m_bNameTag1 = 1;  // tag 1 comes back, set or not (an empty one draws nothing)
        return 1;
    }
    FormatCut(m_szNameTag3, VIEW_TAG_CAP, nullptr, "【%s】", text);
    m_bNameTag3 = 1;
    m_bNameTag1 = 0;
    return 1;
}

int CCreatureView::cmdGetNameTag3(INT_PTR a, INT_PTR) {
    int* out = reinterpret_cast<int*>(a);
    if (!out) return 0;
    *out = m_bNameTag3;
    return 1;
}

// The text alone decides between clearing and setting, so b may be null when the text is empty.
// Text "A" with {3, 1, 1} stores "☆A3", shown in the odd selector's colour.
int CCreatureView::cmdSetStarTag(INT_PTR a, INT_PTR b) {
    const char* text = TextArg(a);
    if (!*text) {
        m_szStarTag[0] = '\0';
        m_bStarTag = 0;
        return 1;
    }
    // {number, colour selector, shown}: without them there is nothing to show.
    const int* values = reinterpret_cast<const int*>(b);
    // Returns before any field is written, so an earlier star tag stays as it was.
    if (!values) return 0;
    FormatCut(m_szStarTag, VIEW_TAG_CAP, nullptr, "☆%s%d", text, values[0]);
    m_nStarColor = values[1];
    m_bStarTag = values[2];
    return 1;
}

int CCreatureView::cmdSetIconTitle(INT_PTR a, INT_PTR b) {
    const char* text = TextArg(a);
    if (*text)
        FormatCut(m_szIconTitle, VIEW_TITLE_TEXT_CAP, nullptr, "[%s]", text);
    else
        m_szIconTitle[0] = '\0';
    // Stored even when the text is empty, so clearing the title still replaces the value.
    m_nIconValue = b;
    return 1;
}

int CCreatureView::cmdSetTopText(INT_PTR a, INT_PTR) {
    const char* text = TextArg(a);
    if (*text)
        FormatCut(m_szTopText, VIEW_TITLE_TEXT_CAP, nullptr, "%s", text);
    else
        m_szTopText[0] = '\0';
    return 1;
}

// Answers the view's own buffer, shown or not; the next command for that tag overwrites it.
// IsNameTagShown tells whether the flag is set.
const char* CCreatureView::GetNameTag(int tag) const {
    switch (tag) {
    case 1: return m_szNameTag1;
    case 2: return m_szNameTag2;
    case 3: return m_szNameTag3;
    default: return nullptr;
    }
}

int CCreatureView::IsNameTagShown(int tag) const {
    switch (tag) {
    case 1: return m_bNameTag1;
    case 2: return m_bNameTag2;
    case 3: return m_bNameTag3;
    default: return 0;
    }
}

// ---- the line ----------------------------------------------------------------------------------

void CCreatureView::DrawNameLine(ICanvas* canvas, const POINT* point) {
    if (!m_bShowName || !canvas || !point) return;
    ITTFont* font = BoldFont();
    if (!font) return;
    char line[VIEW_LINE_TEXT_CAP];
    FormatCut(line, VIEW_LINE_TEXT_CAP, nullptr, "%s%s", m_szNamePrefix, m_szName);
    // Tag 3 suppresses tag 2 without clearing its flag, so tag 2 comes back once tag 3 is cleared.
    const bool tag2 = m_bNameTag2 && !m_bNameTag3;
    // The whole line is measured before anything is drawn, because the start x depends on the
    // total. The conditions here must match those of the drawing below, or the line goes off
    // centre.
    int width = font->GetTextWidth(line);
    if (tag2) width += font->GetTextWidth(m_szNameTag2);
    if (m_bNameTag1)
        width += font->GetTextWidth(m_szNameTag1);
    else if (m_bNameTag3)
        width += font->GetTextWidth(m_szNameTag3);
    if (m_bStarTag) width += font->GetTextWidth(m_szStarTag);

    // Centres the line on the point: x 200 and width 90 start it at 155.
    int x = int(point->x) - width / 2;
    // Lifts the line by the font height and one more pixel: y 100 and height 12 give 87.
    const int y = int(point->y) - font->GetHeight() - 1;
    if (tag2) x = DrawPiece(font, canvas, x, y, m_szNameTag2, Rgb565FromRgb(255, 128, 64));
    if (m_bNameTag1)
        x = DrawPiece(font, canvas, x, y, m_szNameTag1, Rgb565FromRgb(255, 215, 0));
    else if (m_bNameTag3 && m_szNameTag3[0])
        x = DrawPiece(font, canvas, x, y, m_szNameTag3, Rgb565FromRgb(126, 251, 117));
    x = DrawPiece(font, canvas, x, y, line, m_wNameColor);
    if (m_bStarTag) {
        // Only the lowest bit of the selector counts, so 1 and 3 give the same colour.
        const WORD star = (m_nStarColor & 1) ? Rgb565FromRgb(128, 128, 255) : Rgb565FromRgb(250, 190, 0);
        x = DrawPiece(font, canvas, x, y, m_szStarTag, star);
    }
    // The badges follow the last piece drawn. Their width is not part of the centring, so they
    // never shift the name.
    const POINT after = {x, y};
    DrawBadges(canvas, &after);
}

void CCreatureView::DrawNamePlate(ICanvas* canvas, const POINT* point) {
    INamePlate* plate = static_cast<INamePlate*>(m_pNamePlate);
    if (!plate || !canvas || !point) return;
    plate->Draw(canvas, point, m_szName, m_wNameColor, NormalFont());
}

// ---- the health bar ----------------------------------------------------------------------------

void CCreatureView::DrawHpBar(ICanvas* canvas, const RECT* rect, int percent) {
    if (!canvas || !rect) return;
    if (percent < 0) percent = 0;
    if (percent > 100) percent = 100;
    WORD rows[3];
    // Both limits are inclusive: 20 is still red, 21 to 60 yellow, 61 and up green.
    if (percent <= 20) {
        rows[0] = Rgb565FromRgb(247, 0, 0), rows[1] = Rgb565FromRgb(150, 0, 0), rows[2] = Rgb565FromRgb(105, 0, 0);
    } else if (percent <= 60) {
        rows[0] = Rgb565FromRgb(247, 247, 0), rows[1] = Rgb565FromRgb(150, 150, 0);
        rows[2] = Rgb565FromRgb(105, 105, 0);
    } else {
        rows[0] = Rgb565FromRgb(0, 247, 0), rows[1] = Rgb565FromRgb(0, 150, 0), rows[2] = Rgb565FromRgb(0, 105, 0);
    }
    const int l = int(rect->left), t = int(rect->top), r = int(rect->right), b = int(rect->bottom);
    const WORD black = 0, grey = Rgb565FromRgb(50, 50, 50);
    canvas->DrawLine(l + 1, t, r, t, black);
    canvas->DrawLine(r, t + 1, r, b, black);
    canvas->DrawLine(l + 1, b, r, b, black);
    canvas->DrawLine(l, t + 1, l, b, black);
    // The corners come after the lines, so they end up grey even where a line's end covers them.
    canvas->SetPixel(l, t, grey);
    canvas->SetPixel(r, t, grey);
    canvas->SetPixel(l, b, grey);
    canvas->SetPixel(r, b, grey);
    // At zero the frame stays and only the fill is left out.
    if (percent < 1) return;
    const int left = l + 1, top = t + 1;
    // The fill does not follow the rectangle's width: 50 percent is 20 pixels in any frame, and 1
    // or 2 percent truncate to none.
    const int right = left + percent * 2 / 5;  // percent / 2.5, truncated: 40 pixels when full
    // Three rows, each one pixel high, from the brightest shade at the top to the darkest.
    for (int i = 0; i < 3; ++i) {
        const RECT row = {left, top + i, right, top + i + 1};
        canvas->FillRect(&row, rows[i], RASTER_FILL_COPY, 255);
    }
}
