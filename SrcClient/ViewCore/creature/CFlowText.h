// Floating texts of creature views: a rising number (damage, healing) drawn with the glyph
// sprites (GlyphSprites.h), and a small floating picture (CFlowTextPic) that follows the flow
// arc. Both are overlays (CAttachBase) owned and listed by their view.
//
// Start: the texts of one view start at least 200 ms apart. A text created too soon after the
// one before waits on timer 0 and is not drawn until it starts; the gap is taken signed on the
// timer axis's clock, so a clock that wrapped or a view time far ahead does not hold a text
// back for ever (a gap of -1000 ms or less starts it at once).
//
// Rising: timer 1 every tick interval; the number rises 2 pixels a tick, then 1, then stands
// and fades; after 84 ticks it asks its owner to remove it (inside that tick; it touches
// nothing of itself afterwards). A text without an owner to remove it stops its timers.
//
// Digits are those of the value's unsigned magnitude (-2147483648 shows 2147483648).
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CFLOWTEXT_H
#define CLIENT_VIEWCORE_CREATURE_CFLOWTEXT_H

#include "CAttachObj.h"

#include <stdint.h>

#define FLOW_TEXT_MAX_DIGITS 32
#define FLOW_TEXT_TIMER_WAIT 0
#define FLOW_TEXT_TIMER_TICK 1
#define FLOW_TEXT_SPACING_MS 200
#define FLOW_TEXT_LATE_START_MS 180
#define FLOW_TEXT_FIRST_TICK 6
#define FLOW_TEXT_LAST_TICK 90
#define FLOW_TEXT_TYPES 6
#define FLOW_TEXT_STYLES 5
#define FLOW_ARC_ENTRIES 90

// The flow text parameters (8 little-endian 32-bit integers).
struct FlowTextParams {
    int32_t x, y;        // map pixels
    int32_t interval;    // tick interval in ms, above 0
    int32_t unused1, unused2;
    int32_t value;
    int32_t type;        // 0..5
    int32_t style;       // 0..4
};
static_assert(sizeof(FlowTextParams) == 32, "the flow text parameters are 8 integers");
// The floating picture's: the flow text parameters, then the picture code and variant.
struct FlowTextPicParams {
    FlowTextParams text;
    int32_t code;
    int32_t variant;
};
static_assert(sizeof(FlowTextPicParams) == 40, "the floating picture parameters are 10 integers");

// The flow arc, entries 1..90 (entry 0 unused), built by BuildFlowArc at the library's start.
extern float g_FlowArcX[FLOW_ARC_ENTRIES + 1];
extern float g_FlowArcY[FLOW_ARC_ENTRIES + 1];
// Builds the arc tables; TRUE.
BOOL BuildFlowArc();

class CFlowText : public CAttachBase {
public:
    explicit CFlowText(CCreatureView* owner);

    // size: at least the 32-byte parameters. FALSE without an owner, for an interval of 0 or
    // below, or for a type outside 0..5 or a style outside 0..4.
    BOOL Create(const void* record, int size);

    int GetDrawOrder(int i) override { return (void)i, 0; }
    void SetMode(int mode) override { (void)mode; }
    int GetMagicId() override { return 0; }
    void Draw(ICanvas* canvas, const POINT* origin, int flags, int i) override;
    void Release() override { delete this; }
    int GetKind() override { return m_nType; }
    int GetMode() override { return 0; }

    void OnTimer(DWORD id) override;

    bool IsStarted() const { return m_bStarted; }
    POINT GetPosition() const { return POINT{m_nX, m_nY}; }
    int GetRise() const { return m_nRise; }
    int GetTickCount() const { return m_nTicks; }
    BYTE GetAlpha() const { return m_nAlpha; }
    int GetDigitCount() const { return m_nDigits; }
    int GetDigit(int i) const { return (i >= 0 && i < m_nDigits) ? m_Digits[i] : -1; }
    int GetStyle() const { return m_nStyle; }
    CCreatureView* GetOwner() const { return m_pOwner; }

protected:
    ~CFlowText() override;
    // The common part of Create (params already size-checked).
    BOOL CreateFrom(const FlowTextParams& p);
    // Timer 0 or at once: timer 1 runs from now on.
    void Start();
    // One tick of timer 1; true when the text was removed (destroyed) in it.
    virtual bool Tick();

    int m_nStartX, m_nStartY;
    int m_nX, m_nY;
    int m_nType;
    int m_nRise;
    CCreatureView* m_pOwner;
    float m_fRiseStep;
    int m_nTicks;
    BYTE m_nAlpha;
    int m_nSizePhase;
    int m_nStyle;
    int m_nSignGlyph;
    int m_nInterval;
    bool m_bStarted;
    int m_nDigits;
    BYTE m_Digits[FLOW_TEXT_MAX_DIGITS];
};

class CFlowTextPic : public CFlowText {
public:
    explicit CFlowTextPic(CCreatureView* owner) : CFlowText(owner), m_nCode(0xFFFF), m_nVariant(0), m_bHeld(false) {}

    // size must be 40 (FlowTextPicParams).
    BOOL Create(const void* record, int size);
    void Draw(ICanvas* canvas, const POINT* origin, int flags, int i) override;

    int GetCode() const { return m_nCode; }
    int GetVariant() const { return m_nVariant; }

protected:
    // Lets go of the key it holds in the picture sprites' cache.
    ~CFlowTextPic() override;
    bool Tick() override;

    int m_nCode;
    int m_nVariant;
    bool m_bHeld;  // holds its key in g_FlowPicCache (from a successful Create on)
};

#endif
