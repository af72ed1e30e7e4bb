/*
 * Runs the numbers and small pictures that float over a creature view, from their parameter record
 * to their removal. Creation checks the record, splits the value into digits and reserves a start
 * time in the owner view, which queues its texts. Start then swaps the wait timer for the tick
 * timer; ticks move the text and draws only read the result. The picture variant replaces the tick
 * and the draw, takes its path from the shared arc tables, which must be built first, and holds
 * its sprite's cache key.
 */
#include "CFlowText.h"

#include "CCreatureView.h"
#include "CFlowPicMagic.h"
#include "CMagic.h"
#include "GlyphSprites.h"
#include "IMapView.h"
#include "ViewCoreState.h"

#include <math.h>
#include <string.h>

BOOL BuildFlowArc() {
    // The first rise: x from the smaller root of x^2 + 15x + 6 = 0, 0.3 a step.
    float x = (-15.0f - sqrtf(201.0f)) / 2.0f;
    for (int i = 1; i <= 54; ++i) {
        x += 0.3f;
        g_FlowArcX[i] = x;
        g_FlowArcY[i] = -(x * x + 15.0f * x + 6.0f);
    }
    // The second, smaller rise from where the first ended, 0.4 a step.
    float d = -15.0f;
    // With d running from -14.6 to -0.6, x goes on 0.4 past entry 54 and the curve joins without a
    // jump.
    for (int i = 55; i <= FLOW_ARC_ENTRIES; ++i) {
        d += 0.4f;
        g_FlowArcX[i] = g_FlowArcX[54] + 15.0f + d;
        g_FlowArcY[i] = g_FlowArcY[54] - (d * d + 15.0f * d);
    }
    return TRUE;
}

// ---- CFlowText -----------------------------------------------------------------------------

CFlowText::CFlowText(CCreatureView* owner)
    : m_nStartX(0),
      m_nStartY(0),
      m_nX(0),
      m_nY(0),
      m_nType(0),
      m_nRise(0),
      m_pOwner(owner),
      m_fRiseStep(0),
      m_nTicks(0),
      m_nAlpha(0),
      m_nSizePhase(0),
      m_nStyle(0),
      m_nSignGlyph(11),
      m_nInterval(0),
      m_bStarted(false),
      m_nDigits(0) {
    memset(m_Digits, 0, sizeof m_Digits);
    // The view gets the address of the pointer itself, so the destructor must hand back the same
    // address before this memory goes.
    if (m_pOwner) m_pOwner->WatchView(&m_pOwner);
}

CFlowText::~CFlowText() {
    if (m_pOwner) m_pOwner->UnwatchView(&m_pOwner);
    ViewCoreKillTimer(FLOW_TEXT_TIMER_WAIT, this);
    ViewCoreKillTimer(FLOW_TEXT_TIMER_TICK, this);
}

BOOL CFlowText::Create(const void* record, int size) {
    if (!record || size < int(sizeof(FlowTextParams))) return FALSE;
    FlowTextParams p;
    memcpy(&p, record, sizeof p);
    return CreateFrom(p);
}

BOOL CFlowText::CreateFrom(const FlowTextParams& p) {
    ITimerAxis* axis = ViewCoreTimerAxis();
    // Every refusal comes before the first field is written, so a failed call leaves the text as
    // it was. The unsigned casts below refuse negative values too.
    if (!m_pOwner || !axis || p.interval <= 0 || m_bStarted) return FALSE;
    if (unsigned(p.type) >= FLOW_TEXT_TYPES || unsigned(p.style) >= FLOW_TEXT_STYLES) return FALSE;
    m_nStartX = m_nX = p.x;
    m_nStartY = m_nY = p.y;
    m_nType = p.type;
    m_nStyle = p.style;
    m_nSignGlyph = m_nStyle == 4 ? 10 : 11;
    m_fRiseStep = 3.0f;
    m_nTicks = FLOW_TEXT_FIRST_TICK;
    m_nAlpha = 0;
    m_nRise = 0;
    m_nInterval = p.interval;
    // The digits of the magnitude, most significant first.
    uint32_t magnitude = p.value < 0 ? 0u - uint32_t(p.value) : uint32_t(p.value);
    BYTE reversed[FLOW_TEXT_MAX_DIGITS];
    int n = 0;
    // The body runs at least once, so 0 gives one digit; a 32-bit magnitude has at most ten, well
    // within the buffer.
    do {
        reversed[n++] = BYTE(magnitude % 10);
        magnitude /= 10;
    } while (magnitude && n < FLOW_TEXT_MAX_DIGITS);
    m_nDigits = n;
    for (int i = 0; i < n; ++i) m_Digits[i] = reversed[n - 1 - i];

    DWORD t = axis->GetTime();
    // Types 1 and 5 enter the spacing as if created 180 ms later, and that shifted time is what
    // the view records when they start at once.
    if (m_nType == 1 || m_nType == 5) t += FLOW_TEXT_LATE_START_MS;
    const DWORD prev = m_pOwner->GetFlowTextTime();
    const int gap = int(int32_t(t - prev));
    if (gap <= -1000 || gap >= FLOW_TEXT_SPACING_MS) {
        m_pOwner->SetFlowTextTime(t);
        Start();
    } else {
        // The reserved start is stored, not the current time, so further texts queue behind it.
        // With prev 1000 and t 1050 the gap is 50: this text waits 150 ms and the view records
        // 1200; another at 1060 has gap -140 and waits 340 ms.
        m_pOwner->SetFlowTextTime(prev + FLOW_TEXT_SPACING_MS);
        ViewCoreSetTimer(FLOW_TEXT_TIMER_WAIT, this, DWORD(FLOW_TEXT_SPACING_MS - gap), "ViewCore!!CFlowText::Create");
    }
    return TRUE;
}

void CFlowText::Start() {
    m_bStarted = true;
    // Killing the wait timer makes it fire once only.
    ViewCoreKillTimer(FLOW_TEXT_TIMER_WAIT, this);
    ViewCoreSetTimer(FLOW_TEXT_TIMER_TICK, this, DWORD(m_nInterval), "ViewCore!!CFlowText::OnTimer");
}

void CFlowText::OnTimer(DWORD id) {
    if (id == FLOW_TEXT_TIMER_WAIT) {
        Start();
        return;
    }
    if (id == FLOW_TEXT_TIMER_TICK) Tick();  // the text may be gone afterwards
}

bool CFlowText::Tick() {
    ++m_nTicks;
    m_fRiseStep -= 0.035f;
    // Truncation gives 2 pixels for 28 ticks, 1 for the next 29, then 0: 85 pixels in all.
    const int whole = int(m_fRiseStep);
    if (whole > 0) m_nRise += whole;
    m_nY = m_nStartY - m_nRise;
    // The byte wraps from 0 to 253 on the first tick and is down to 4 on the 84th, so it does not
    // wrap again before the end.
    m_nAlpha = BYTE(m_nAlpha - 3);
    if (m_nTicks < FLOW_TEXT_LAST_TICK) return false;
    if (AskRemoval(m_pOwner, true)) return true;
    // Nobody removed it: it stands where it is.
    ViewCoreKillTimer(FLOW_TEXT_TIMER_TICK, this);
    return false;
}

void CFlowText::Draw(ICanvas* canvas, const POINT* origin, int flags, int i) {
    (void)origin, (void)i;
    IMapView* map = ViewCoreMapView();
    if (!m_bStarted || !canvas || !map) return;
    const int x = m_nX - map->GetViewOriginX();
    const int y = m_nY - map->GetViewOriginY();
    const GlyphSprites& g = g_GlyphSprites;
    const int frame = m_nSizePhase;
    // A size phase outside the width tables borrows the widths of entry 0.
    const int w = (frame >= 0 && frame < GLYPH_HALF_WIDTH_FRAMES) ? frame : 0;
    const int hA = g.halfWidthDigitsA[w], sA = g.halfWidthSignsA[w];
    const int hB = g.halfWidthDigitsB[w], sB = g.halfWidthSignsB[w];
    const int hP = g.halfWidthPrefix[w];
    const int k = m_nDigits;
    const BYTE alpha = m_nAlpha;
    // A sprite that could not be made draws nothing; the layout goes on all the same.
    auto draw = [&](CItemObj* sprite, int at) {
        if (sprite) static_cast<CMagic*>(sprite)->DrawFrameAt(canvas, at, y, frame, flags, alpha);
    };
    switch (m_nType) {
    case 0: {
        // Each glyph advances half its width before and after its place, which centres the row on
        // x. With x 100, hA 5, sA 4 and two digits, the sign goes to 90 and the digits to 99 and
        // 109.
        int x0 = x - hA * k;
        draw(g.setA[m_nSignGlyph][m_nStyle], x0);
        x0 += sA;
        for (int d = 0; d < k; ++d) {
            x0 += hA;
            draw(g.setA[m_Digits[d]][m_nStyle], x0);
            x0 += hA;
        }
        break;
    }
    case 1:
    case 5: {
        int x0 = x - sB - hB * k;
        draw(m_nType == 1 ? g.prefix[m_nStyle] : g.altPrefix[m_nStyle], x0);
        x0 += hP + sB;
        draw(g.setB[m_nSignGlyph][m_nStyle], x0);
        x0 += sB;
        for (int d = 0; d < k; ++d) {
            x0 += hB;
            draw(g.setB[m_Digits[d]][m_nStyle], x0);
            x0 += hB;
        }
        break;
    }
    case 2:
        draw(g.prefix[6], x);
        break;
    case 3:
        draw(g.prefix[5], x);
        break;
    case 4:
        draw(g.prefix[7], x);
        break;
    default:
        break;
    }
}

// ---- CFlowTextPic --------------------------------------------------------------------------

BOOL CFlowTextPic::Create(const void* record, int size) {
    if (!record || size != int(sizeof(FlowTextPicParams))) return FALSE;
    FlowTextPicParams p;
    memcpy(&p, record, sizeof p);
    // The old key must be let go before code and variant are overwritten, since Unhold needs the
    // key that was held.
    if (m_bHeld) g_FlowPicCache.Unhold(m_nCode, m_nVariant);
    m_bHeld = false;
    m_nCode = p.code;
    m_nVariant = p.variant;
    if (!CreateFrom(p.text)) return FALSE;
    g_FlowPicCache.Hold(m_nCode, m_nVariant);  // its sprite stays while the picture lives
    m_bHeld = true;
    return TRUE;
}

CFlowTextPic::~CFlowTextPic() {
    if (m_bHeld) g_FlowPicCache.Unhold(m_nCode, m_nVariant);
}

bool CFlowTextPic::Tick() {
    // The count starts at 6, so the first tick uses arc entry 7 and the 84th, with i at 89, uses
    // entry 90 and asks for removal.
    const int i = m_nTicks;
    if (i >= 0 && i < FLOW_ARC_ENTRIES) {
        m_nX = int(float(m_nStartX) + g_FlowArcX[i + 1]);
        m_nY = int(float(m_nStartY) - g_FlowArcY[i + 1]);
    }
    ++m_nTicks;
    if (i < FLOW_ARC_ENTRIES - 1) return false;
    if (AskRemoval(m_pOwner, true)) return true;
    ViewCoreKillTimer(FLOW_TEXT_TIMER_TICK, this);
    return false;
}

void CFlowTextPic::Draw(ICanvas* canvas, const POINT* origin, int flags, int i) {
    (void)origin, (void)i;
    IMapView* map = ViewCoreMapView();
    if (!m_bStarted || !canvas || !map) return;
    CFlowPicMagic* sprite = g_FlowPicCache.Get(m_nCode, m_nVariant);
    if (!sprite) return;
    sprite->DrawFrameAt(canvas, m_nX - map->GetViewOriginX(), m_nY - map->GetViewOriginY(), 0, flags, 0);
}
