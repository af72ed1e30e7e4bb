// Titles: parsing the colour markers (GBK text, numbers past the colour list), the effect
// makers, stacking, and the four effects drawn on a real canvas, the animated ones on the
// manual clock.
#include "CTitleEffectFactory.h"
#include "NameLineSupport.h"
#include "ShellTestSupport.h"
#include "ViewObjectsTestSupport.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>

using namespace namelinetest;

namespace {

const WORD kBack = 0x1082;

// Ten colours, entry i = (20 i + 10, 200 - 10 i, 5 i).
std::vector<demogen::ColorDef> TenColours() {
    std::vector<demogen::ColorDef> colours;
    for (int i = 0; i < 10; ++i) colours.push_back({20 * i + 10, 200 - 10 * i, 5 * i});
    return colours;
}
WORD Entry(int i) { return Rgb565FromRgb(20 * i + 10, 200 - 10 * i, 5 * i); }

class Titles : public objtest::ObjectsTest {
protected:
    void SetUp() override {
        objtest::ObjectsTest::SetUp();
        if (HasFatalFailure()) return;
        m_fonts.Make();
        ASSERT_TRUE(m_fonts.Bold() && m_fonts.Bold()->IsBuiltIn());
        m_canvas->Fill(kBack);
    }
    void TearDown() override {
        m_factory.reset();
        m_fonts.Drop();
        objtest::ObjectsTest::TearDown();
    }
    bool OpenColours(const std::vector<demogen::ColorDef>& colours) {
        objtest::Layout layout;
        layout.data.colors = colours;
        const bool opened = Open(layout);
        m_baseTimers = LiveTimers();
        return opened;
    }
    struct Seg {
        std::string text;
        WORD colour;
    };
    static std::vector<Seg> Parse(const char* text) {
        TitleSegments segments;
        CTitleEffectFactory::ParseTitle(text, &segments);
        std::vector<Seg> out;
        for (const TitleSegment& s : segments) out.push_back({s.text, s.colour});
        return out;
    }

    // The timers that are not the titles'.
    int TitleTimers() { return LiveTimers() - m_baseTimers; }

    HostFonts m_fonts;
    int m_baseTimers = 0;
    std::unique_ptr<CTitleEffectFactory> m_factory{new CTitleEffectFactory()};
};

// The colour markers: "#<digits><one character>" picks an entry and is not shown; a "#" not so
// followed is a character; numbers past the list (or too large to count) take entry 0.
TEST_F(Titles, ParsingColourMarkers) {
    ASSERT_TRUE(OpenColours(TenColours()));
    const std::string longNumber = "#" + std::string(1000, '9') + "xA";
    struct Case {
        std::string text;
        std::vector<Seg> segments;
    };
    const std::vector<Case> cases = {
        {"#2#AB", {{"A", Entry(2)}, {"B", Entry(2)}}},
        {"#12", {{"#", Entry(0)}, {"1", Entry(0)}, {"2", Entry(0)}}},
        {"X#5", {{"X", Entry(0)}, {"#", Entry(0)}, {"5", Entry(0)}}},
        {"#999xA", {{"A", Entry(0)}}},
        {"#4294967297xA", {{"A", Entry(0)}}},  // 2^32 + 1 overflows: past the end
        {longNumber, {{"A", Entry(0)}}},
        {"#3宋A", {{"A", Entry(3)}}},           // the character after the digits is a pair
        {"宋#1x体", {{"宋", Entry(0)}, {"体", Entry(1)}}},
        {"a#b#9", {{"a", Entry(0)}, {"#", Entry(0)}, {"b", Entry(0)}, {"#", Entry(0)}, {"9", Entry(0)}}},
        {"#1x#7yZ#0-Q", {{"Z", Entry(7)}, {"Q", Entry(0)}}},
        {"#1x", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::vector<Seg> got = Parse(c.text.c_str());
        ASSERT_EQ(c.segments.size(), got.size()) << c.text.substr(0, 40);
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(c.segments[i].text, got[i].text) << c.text.substr(0, 40) << " #" << i;
            EXPECT_EQ(c.segments[i].colour, got[i].colour) << c.text.substr(0, 40) << " #" << i;
        }
    }
    EXPECT_TRUE(Parse(nullptr).empty());
}

// A lead byte just before the terminator is a character by itself; nothing after the
// terminator is read (the text sits in a buffer of exactly its size).
TEST_F(Titles, ATrailingLeadByteStandsAlone) {
    ASSERT_TRUE(OpenColours(TenColours()));
    struct Case {
        const char* bytes;
        std::vector<std::string> segments;
    };
    const std::vector<Case> cases = {
        {"AB\x81", {"A", "B", "\x81"}},
        {"\x81", {"\x81"}},
        {"#3\x81", {}},  // a marker and the character after it
        {"#\x81", {"#", "\x81"}},
    };
    for (const Case& c : cases) {
        const size_t n = strlen(c.bytes) + 1;
        std::unique_ptr<char[]> text(new char[n]);
        memcpy(text.get(), c.bytes, n);
        std::vector<std::string> texts;
        for (const Seg& s : Parse(text.get())) texts.push_back(s.text);
        EXPECT_EQ(c.segments, texts) << n;
        m_factory->AddTitle(text.get(), TITLE_EFFECT_RUNNING);
    }
    EXPECT_EQ(3, m_factory->GetTitleCount());
    const POINT at = {400, 300};
    m_factory->Draw(m_canvas, &at);
    Tick(200);
}

// Without colours every character is white.
TEST_F(Titles, AnEmptyColourListDrawsWhite) {
    ASSERT_TRUE(OpenColours({}));
    const std::vector<Seg> got = Parse("#3xA#0yB");
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(0xFFFF, got[0].colour);
    EXPECT_EQ(0xFFFF, got[1].colour);
}

// AddTitle refuses texts without characters; the effect makers, and the plain effect for an
// unknown id with its log line.
TEST_F(Titles, AddTitleAndEffectMakers) {
    ASSERT_TRUE(OpenColours(TenColours()));
    EXPECT_FALSE(m_factory->AddTitle(nullptr, 0));
    EXPECT_FALSE(m_factory->AddTitle("", 0));
    EXPECT_FALSE(m_factory->AddTitle("#1x#2y", 2));  // markers only: no timer is left behind
    EXPECT_EQ(0, m_factory->GetTitleCount());
    EXPECT_EQ(0, TitleTimers());
    shelltest::Trace().Clear();
    struct Case {
        int id;
        bool logs;
        int kind;  // the effect made
    } const cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 2}, {3, false, 3}, {4, true, 0}, {-1, true, 0}};
    for (const Case& c : cases) {
        shelltest::Trace().Clear();
        ITitleEffect* effect = m_factory->CreateTitleEffect(c.id);
        ASSERT_NE(nullptr, effect) << c.id;
        const int kind = dynamic_cast<CTitleEffect3*>(effect)   ? 3
                         : dynamic_cast<CTitleEffect2*>(effect) ? 2
                         : dynamic_cast<CTitleEffect1*>(effect) ? 1
                                                                 : 0;
        EXPECT_EQ(c.kind, kind) << c.id;
        const std::vector<std::string> lines = shelltest::Trace().Lines();
        if (c.logs) {
            ASSERT_EQ(1u, lines.size()) << c.id;
            EXPECT_EQ("ERROR: CTitleEffectFactory::CreateTitleEffect(" + std::to_string(c.id) +
                          "), unsupport effect ID",
                      lines[0]);
        } else {
            EXPECT_TRUE(lines.empty()) << c.id;
        }
        effect->Release();
    }
    // An unknown id adds a plain title.
    EXPECT_TRUE(m_factory->AddTitle("Hi", 9));
    ASSERT_EQ(1, m_factory->GetTitleCount());
    EXPECT_NE(nullptr, dynamic_cast<CTitleEffect*>(m_factory->GetEffect(0)));
    EXPECT_EQ(nullptr, dynamic_cast<CTitleEffect2*>(m_factory->GetEffect(0)));
    // Without the host's font nothing can be measured: the title is not added.
    g_Global.m_pBoldFont = nullptr;
    EXPECT_FALSE(m_factory->AddTitle("Hi", 3));
    EXPECT_EQ(1, m_factory->GetTitleCount());
    EXPECT_EQ(0, TitleTimers());
    g_Global.m_pBoldFont = m_fonts.Bold();
}

// Measuring: each segment's width in the effect's font (bold for 0, 2, 3, normal for the
// boxed one), their sum and the font's height; titles stacked upwards, the first lowest.
TEST_F(Titles, MeasuringAndStacking) {
    ASSERT_TRUE(OpenColours(TenColours()));
    ASSERT_TRUE(m_factory->AddTitle("#1xAb宋", TITLE_EFFECT_NORMAL));
    ASSERT_TRUE(m_factory->AddTitle("#2xCd", TITLE_EFFECT_BOXED));
    ITitleEffect* plain = m_factory->GetEffect(0);
    ITitleEffect* boxed = m_factory->GetEffect(1);
    EXPECT_EQ(7 + 7 + 13, plain->GetWidth());
    EXPECT_EQ(12, plain->GetHeight());
    EXPECT_EQ(6 + 6, boxed->GetWidth());
    const TitleSegments& segments = *m_factory->GetSegments(0);
    ASSERT_EQ(3u, segments.size());
    EXPECT_EQ(13, segments[2].width);
    const POINT at = {400, 300};
    m_factory->Draw(m_canvas, &at);
    // The plain title: rows 287..298, from x 400 - 13.
    const Extent first = Find(m_canvas, Entry(1));
    ASSERT_TRUE(first.Found());
    EXPECT_GE(first.left, 400 - 27 / 2);
    EXPECT_LT(first.right, 400 - 27 / 2 + 27);
    EXPECT_GE(first.top, 287);
    EXPECT_LE(first.bottom, 298);
    // The boxed one above it: the box from (x - 1, y - 1) to (x + width, point y - 1), the
    // point being 12 pixels higher.
    const int x = 400 - 6, y = 288 - 12 - 1;
    const WORD box = m_canvas->GetPixel(x - 1, y - 1);
    EXPECT_NE(kBack, box);
    EXPECT_EQ(box, m_canvas->GetPixel(x + 11, 288 - 2));
    EXPECT_EQ(kBack, m_canvas->GetPixel(x - 2, y));
    EXPECT_EQ(kBack, m_canvas->GetPixel(x + 12, y));
    EXPECT_EQ(kBack, m_canvas->GetPixel(x, y - 2));
    EXPECT_NE(box, m_canvas->GetPixel(x, 288 - 1));  // the row of the plain title's point: not boxed
    const Extent second = Find(m_canvas, Entry(2));
    ASSERT_TRUE(second.Found());
    EXPECT_GE(second.top, y);
    EXPECT_LT(second.bottom, 288 - 1);
    EXPECT_GE(second.left, x);
    EXPECT_LT(second.right, x + 12);
    // Clearing releases them.
    m_factory->Clear();
    EXPECT_EQ(0, m_factory->GetTitleCount());
}

// Typing: 3 characters type in over 4 ticks of 200 ms (0 to 3 shown), then wipe out from the
// left over 4 more, and start again.
TEST_F(Titles, TypingTimeline) {
    ASSERT_TRUE(OpenColours(TenColours()));
    ASSERT_TRUE(m_factory->AddTitle("#1xABC", TITLE_EFFECT_TYPING));
    CTitleEffect2* typing = dynamic_cast<CTitleEffect2*>(m_factory->GetEffect(0));
    ASSERT_NE(nullptr, typing);
    const std::vector<Timer> timers = TimersOf(typing);
    ASSERT_EQ(1u, timers.size());
    EXPECT_EQ(0u, timers[0].id);
    EXPECT_EQ(200u, timers[0].interval);
    EXPECT_EQ("ViewCore!!CTitleEffect2::Create", timers[0].name);
    struct Step {
        int phase, shown;
        int firstDrawn, lastDrawn;  // characters drawn (-1: none)
    } const steps[] = {{0, 0, -1, -1}, {0, 1, 0, 0}, {0, 2, 0, 1}, {0, 3, 0, 2}, {2, 0, 0, 2},
                       {2, 1, 1, 2},   {2, 2, 2, 2}, {2, 3, -1, -1}, {0, 0, -1, -1}, {0, 1, 0, 0}};
    const POINT at = {400, 300};
    const int x0 = 400 - 21 / 2;
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.phase, typing->GetPhase());
        EXPECT_EQ(s.shown, typing->GetShownCount());
        m_canvas->Fill(kBack);
        m_factory->Draw(m_canvas, &at);
        const Extent e = Find(m_canvas, Entry(1));
        if (s.firstDrawn < 0) {
            EXPECT_FALSE(e.Found());
        } else {
            ASSERT_TRUE(e.Found());
            EXPECT_GE(e.left, x0 + 7 * s.firstDrawn);
            EXPECT_LT(e.left, x0 + 7 * s.firstDrawn + 7);
            EXPECT_LT(e.right, x0 + 7 * (s.lastDrawn + 1));
            EXPECT_GE(e.right, x0 + 7 * s.lastDrawn);
        }
        Tick(199);
        EXPECT_EQ(s.shown, typing->GetShownCount()) << "not before 200 ms";
        Tick(1);
    }
    m_factory->Clear();
    EXPECT_EQ(0, TitleTimers());
}

// Running: the highlighted character in the inverted colour, moving on each tick and back to
// the first after the last.
TEST_F(Titles, RunningTimeline) {
    ASSERT_TRUE(OpenColours(TenColours()));
    ASSERT_TRUE(m_factory->AddTitle("#4xABC", TITLE_EFFECT_RUNNING));
    CTitleEffect3* running = dynamic_cast<CTitleEffect3*>(m_factory->GetEffect(0));
    ASSERT_NE(nullptr, running);
    const std::vector<Timer> timers = TimersOf(running);
    ASSERT_EQ(1u, timers.size());
    EXPECT_EQ(200u, timers[0].interval);
    EXPECT_EQ("ViewCore!!CTitleEffect3::Create", timers[0].name);
    const WORD inverted = WORD(Entry(4) ^ 0xFFFF);
    EXPECT_EQ(WORD(((Entry(4) >> 11) ^ 0x1F) << 11 | (((Entry(4) >> 5) & 0x3F) ^ 0x3F) << 5 | ((Entry(4) & 0x1F) ^ 0x1F)),
              InvertRgb565(Entry(4)));
    const POINT at = {400, 300};
    const int x0 = 400 - 21 / 2;
    for (int highlight : {0, 1, 2, 0, 1}) {
        SCOPED_TRACE(highlight);
        EXPECT_EQ(highlight, running->GetHighlight());
        m_canvas->Fill(kBack);
        m_factory->Draw(m_canvas, &at);
        const Extent hi = Find(m_canvas, inverted);
        ASSERT_TRUE(hi.Found());
        EXPECT_GE(hi.left, x0 + 7 * highlight);
        EXPECT_LT(hi.right, x0 + 7 * highlight + 7);
        const Extent rest = Find(m_canvas, Entry(4));
        ASSERT_TRUE(rest.Found());
        Tick(200);
    }
    // The factory's end releases the title and its timer.
    m_factory.reset();
    EXPECT_EQ(0, TitleTimers());
}

}  // namespace
