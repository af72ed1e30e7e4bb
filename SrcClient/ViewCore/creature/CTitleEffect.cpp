/*
 * Measures a title's coloured characters once and then draws them in one of four styles, two of
 * them animated by a timer. Create stores each character's width in the caller's segments and the
 * totals in the effect, so Draw must get the same list that Create measured. The drawing styles
 * share Origin for placement and DrawRun for the text; the animated ones change just a counter and
 * a phase on each tick, and the next Draw turns these into pixels.
 */
#include "CTitleEffect.h"

#include "CGlobal.h"
#include "ICanvas.h"
#include "ITTFont.h"
#include "ViewCoreState.h"

namespace {

ITTFont* HostFont(bool bold) {
    CGlobal* global = ViewCoreGlobal();
    if (!global) return nullptr;
    return bold ? global->m_pBoldFont : global->m_pFont;
}

}  // namespace

// ---- plain ----------------------------------------------------------------------------------

CTitleEffect::CTitleEffect() : m_nWidth(0), m_nHeight(0), m_nCount(0) {}

ITTFont* CTitleEffect::Font() { return HostFont(true); }

bool CTitleEffect::Create(TitleSegments& segments) {
    ITTFont* font = Font();
    if (!font) return false;
    m_nHeight = font->GetHeight();
    m_nWidth = 0;
    for (TitleSegment& segment : segments) {
        segment.width = font->GetTextWidth(segment.text);
        m_nWidth += segment.width;
    }
    m_nCount = int(segments.size());
    return true;
}

// Stop runs while the object is still whole, so the virtual call reaches the derived class that
// owns the timer. The pointer is dead after this call.
void CTitleEffect::Release() {
    Stop();
    delete this;
}

// Width 40 and height 12 at point (100, 50) give (80, 37): the text covers rows 37 to 48. An odd
// width rounds down when halved.
POINT CTitleEffect::Origin(const POINT* point) const {
    POINT origin = {point->x - m_nWidth / 2, point->y - m_nHeight - 1};
    return origin;
}

int CTitleEffect::DrawRun(ICanvas* canvas, int x, int y, const TitleSegments& segments, size_t first, size_t end,
                          int highlight) {
    ITTFont* font = Font();
    if (end > segments.size()) end = segments.size();
    for (size_t i = first; i < end; ++i) {
        const TitleSegment& segment = segments[i];
        const WORD colour = int(i) == highlight ? InvertRgb565(segment.colour) : segment.colour;
        // Without a font nothing is drawn, but x still advances, so the answer stays the same.
        if (font) font->DrawString(canvas, x, y, segment.text, colour);
        x += segment.width;
    }
    return x;
}

void CTitleEffect::Draw(ICanvas* canvas, const POINT* point, const TitleSegments& segments) {
    if (!canvas || !point) return;
    const POINT origin = Origin(point);
    DrawRun(canvas, int(origin.x), int(origin.y), segments, 0, segments.size());
}

// ---- boxed ----------------------------------------------------------------------------------

ITTFont* CTitleEffect1::Font() { return HostFont(false); }

void CTitleEffect1::Draw(ICanvas* canvas, const POINT* point, const TitleSegments& segments) {
    if (!canvas || !point) return;
    const POINT origin = Origin(point);
    // Leaves one pixel left of and above the text. With width 40 and height 12 at (100, 50) the
    // box is {79, 36, 120, 49}. It is filled before the text, which would otherwise be tinted.
    const RECT box = {origin.x - 1, origin.y - 1, origin.x + m_nWidth, point->y - 1};
    canvas->FillRect(&box, Rgb565FromRgb(255, 255, 0), RASTER_FILL_BLEND, 150);
    DrawRun(canvas, int(origin.x), int(origin.y), segments, 0, segments.size());
}

// ---- typing ---------------------------------------------------------------------------------

CTitleEffect2::CTitleEffect2() : m_nShown(0), m_nPhase(TITLE_PHASE_TYPING) {}

CTitleEffect2::~CTitleEffect2() { ViewCoreKillTimer(TITLE_EFFECT_TIMER, this); }

bool CTitleEffect2::Create(TitleSegments& segments) {
    // The count must be known before the first tick, and a failed measure must leave no timer
    // running.
    if (!CTitleEffect::Create(segments)) return false;
    m_nShown = 0;
    m_nPhase = TITLE_PHASE_TYPING;
    ViewCoreSetTimer(TITLE_EFFECT_TIMER, this, TITLE_EFFECT_TICK_MS, "ViewCore!!CTitleEffect2::Create");
    return true;
}

void CTitleEffect2::Stop() { ViewCoreKillTimer(TITLE_EFFECT_TIMER, this); }

// With three characters the count goes 1, 2, 3, and the fourth tick changes the phase and restarts
// at 0. Wiping with 0 hidden still draws the full title, so it stands complete for two ticks;
// likewise it is blank for two.
void CTitleEffect2::OnTimer(DWORD) {
    if (++m_nShown <= m_nCount) return;
    m_nPhase = m_nPhase == TITLE_PHASE_TYPING ? TITLE_PHASE_WIPING : TITLE_PHASE_TYPING;
    m_nShown = 0;
}

void CTitleEffect2::Draw(ICanvas* canvas, const POINT* point, const TitleSegments& segments) {
    if (!canvas || !point) return;
    const POINT origin = Origin(point);
    const size_t shown = size_t(m_nShown) < segments.size() ? size_t(m_nShown) : segments.size();
    if (m_nPhase == TITLE_PHASE_TYPING) {
        DrawRun(canvas, int(origin.x), int(origin.y), segments, 0, shown);
        return;
    }
    int x = int(origin.x);
    // Steps over the wiped characters, so the remaining ones don't shift left.
    for (size_t i = 0; i < shown; ++i) x += segments[i].width;
    DrawRun(canvas, x, int(origin.y), segments, shown, segments.size());
}

// ---- running --------------------------------------------------------------------------------

CTitleEffect3::CTitleEffect3() : m_nHighlight(0) {}

CTitleEffect3::~CTitleEffect3() { ViewCoreKillTimer(TITLE_EFFECT_TIMER, this); }

bool CTitleEffect3::Create(TitleSegments& segments) {
    if (!CTitleEffect::Create(segments)) return false;
    m_nHighlight = 0;
    ViewCoreSetTimer(TITLE_EFFECT_TIMER, this, TITLE_EFFECT_TICK_MS, "ViewCore!!CTitleEffect3::Create");
    return true;
}

void CTitleEffect3::Stop() { ViewCoreKillTimer(TITLE_EFFECT_TIMER, this); }

void CTitleEffect3::OnTimer(DWORD) {
    // Three characters give 0, 1, 2, 0; a title of one character keeps its highlight at 0.
    if (++m_nHighlight >= m_nCount) m_nHighlight = 0;
}

void CTitleEffect3::Draw(ICanvas* canvas, const POINT* point, const TitleSegments& segments) {
    if (!canvas || !point) return;
    const POINT origin = Origin(point);
    DrawRun(canvas, int(origin.x), int(origin.y), segments, 0, segments.size(), m_nHighlight);
}
