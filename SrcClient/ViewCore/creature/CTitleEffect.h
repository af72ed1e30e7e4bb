// Title effects: how a title (a short text of coloured characters above a creature view) is
// measured and drawn. A title is a list of segments, one character each, and one effect that
// the title owns; the effect keeps what it measured and, for the animated kinds, a 200 ms timer
// that moves the animation on.
//
//   id 0  CTitleEffect   plain: every character in its colour (bold font)
//   id 1  CTitleEffect1  boxed: a translucent yellow box behind the text (normal font)
//   id 2  CTitleEffect2  typing: types in one character per tick, stands complete, wipes out
//                        from the left, and starts again (bold font)
//   id 3  CTitleEffect3  running: one character at a time drawn in the inverted colour, the
//                        highlight moving on each tick (bold font)
//
// Fonts are the host's (CGlobal's m_pFont and m_pBoldFont); without the font an effect cannot
// measure, and Create answers false. A title is drawn centred on the point's x with its bottom
// one pixel above the point's y.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CTITLEEFFECT_H
#define CLIENT_VIEWCORE_CREATURE_CTITLEEFFECT_H

#include "win32.h"

#include "ITimerAxis.h"

#include <vector>

struct ICanvas;
struct ITTFont;

#define TITLE_EFFECT_NORMAL 0
#define TITLE_EFFECT_BOXED 1
#define TITLE_EFFECT_TYPING 2
#define TITLE_EFFECT_RUNNING 3
#define TITLE_EFFECT_COUNT 4

#define TITLE_EFFECT_TIMER 0
#define TITLE_EFFECT_TICK_MS 200

// The typing effect's phases.
#define TITLE_PHASE_TYPING 0
#define TITLE_PHASE_WIPING 2

// One character of a title: its bytes (one, or a lead and a trail byte) and a terminator, its
// colour (RGB565) and its width in pixels (set by the effect's Create).
struct TitleSegment {
    char text[3];
    WORD colour;
    int width;
};
typedef std::vector<TitleSegment> TitleSegments;

struct ITitleEffect {
    // Measures the segments (each one's width, the total width, the height) and starts the
    // effect's timer; false when it cannot measure.
    virtual bool Create(TitleSegments& segments) = 0;
    // Stops the timer.
    virtual void Stop() = 0;
    virtual void Draw(ICanvas* canvas, const POINT* point, const TitleSegments& segments) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // Stop, then destroy.
    virtual void Release() = 0;

protected:
    virtual ~ITitleEffect() {}
};

// The plain effect, and the measuring every effect shares.
class CTitleEffect : public ITitleEffect {
public:
    CTitleEffect();
    bool Create(TitleSegments& segments) override;
    void Stop() override {}
    void Draw(ICanvas* canvas, const POINT* point, const TitleSegments& segments) override;
    int GetWidth() override { return m_nWidth; }
    int GetHeight() override { return m_nHeight; }
    void Release() override;

    int GetSegmentCount() const { return m_nCount; }

protected:
    ~CTitleEffect() override {}
    // The font the effect measures and draws with (null without a host or font).
    virtual ITTFont* Font();
    // The text's top-left corner for a point.
    POINT Origin(const POINT* point) const;
    // Draws segments [first, end) from x on, each in its colour (the one at highlight, when not
    // -1, in the inverted colour); answers the x after the last.
    int DrawRun(ICanvas* canvas, int x, int y, const TitleSegments& segments, size_t first, size_t end,
                int highlight = -1);

    int m_nWidth;
    int m_nHeight;
    int m_nCount;
};

// Boxed: the translucent yellow box, then the text, in the normal font.
class CTitleEffect1 : public CTitleEffect {
public:
    void Draw(ICanvas* canvas, const POINT* point, const TitleSegments& segments) override;

protected:
    ~CTitleEffect1() override {}
    ITTFont* Font() override;
};

// Typing: the first shown-count characters while typing; while wiping, the characters after
// the first shown-count ones (still in their places).
class CTitleEffect2 : public CTitleEffect, public ITimerSink {
public:
    CTitleEffect2();
    bool Create(TitleSegments& segments) override;
    void Stop() override;
    void Draw(ICanvas* canvas, const POINT* point, const TitleSegments& segments) override;
    void OnTimer(DWORD id) override;

    int GetShownCount() const { return m_nShown; }
    int GetPhase() const { return m_nPhase; }

protected:
    ~CTitleEffect2() override;

private:
    int m_nShown;
    int m_nPhase;
};

// Running: the highlighted character in the inverted colour, moving on each tick.
class CTitleEffect3 : public CTitleEffect, public ITimerSink {
public:
    CTitleEffect3();
    bool Create(TitleSegments& segments) override;
    void Stop() override;
    void Draw(ICanvas* canvas, const POINT* point, const TitleSegments& segments) override;
    void OnTimer(DWORD id) override;

    int GetHighlight() const { return m_nHighlight; }

protected:
    ~CTitleEffect3() override;

private:
    int m_nHighlight;
};

// The inverted colour of the running effect: each RGB565 field replaced by its maximum minus
// its value.
inline WORD InvertRgb565(WORD colour) { return WORD(colour ^ 0xFFFF); }

#endif
