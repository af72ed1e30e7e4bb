// The creature view's name line: the tag commands and their fields (cut on a character
// boundary), the line's layout and colours on a real canvas, and the health bar.
#include "CreatureViewHarness.h"
#include "NameLineSupport.h"

#include "CTitleEffectFactory.h"
#include "TextCut.h"
#include "test_paths.h"

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

using namespace namelinetest;

namespace creaturetest {
namespace {

const WORD kBack = 0x1082;  // the background the tests draw on
const WORD kOrange = Rgb565FromRgb(255, 128, 64);
const WORD kGold = Rgb565FromRgb(255, 215, 0);
const WORD kGreen = Rgb565FromRgb(126, 251, 117);
const WORD kLightBlue = Rgb565FromRgb(128, 128, 255);
const WORD kStarGold = Rgb565FromRgb(250, 190, 0);
const WORD kNameColour = 0x07FF;

// A view whose badges record where the line ended, with a prefix the test sets.
class NameView : public TestView {
public:
    std::vector<POINT> badges;
    void DrawBadges(ICanvas*, const POINT* point) override { badges.push_back(*point); }
    void SetPrefix(const char* prefix) { CopyCut(m_szNamePrefix, VIEW_TAG_CAP, prefix); }
};

std::string Repeat(const char* piece, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}

class NameLine : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        m_fonts.Make();
        ASSERT_NE(nullptr, m_fonts.Bold());
        ASSERT_TRUE(m_fonts.Bold()->IsBuiltIn());
        m_view = new NameView();
        m_canvas->Fill(kBack);
    }
    void TearDown() override {
        if (m_view) m_view->Release();
        m_fonts.Drop();
        CreatureViewTest::TearDown();
    }
    void SetName(const char* name) { ASSERT_EQ(1, m_view->OnCommand(1, 3, INT_PTR(name))); }
    int Width(const char* text) { return m_fonts.Bold()->GetTextWidth(text); }
    void Draw(POINT at) {
        m_canvas->Fill(kBack);
        m_view->badges.clear();
        m_view->DrawNameLine(m_canvas, &at);
    }
    // Where a piece of the given colour stands: within [x, x + width) and the line's rows.
    void ExpectPiece(WORD colour, int x, int width, int top, const char* what) {
        const Extent e = Find(m_canvas, colour);
        ASSERT_TRUE(e.Found()) << what;
        EXPECT_GE(e.left, x) << what;
        EXPECT_LT(e.right, x + width) << what;
        EXPECT_GE(e.top, top) << what;
        EXPECT_LT(e.bottom, top + 12) << what;
    }

    HostFonts m_fonts;
    NameView* m_view = nullptr;
};

// Each command's stored text: formatted into its field, cut on a character boundary when it is
// longer (37 bytes for tags and star, 38 for the icon title and the top text), a null text as
// empty.
TEST_F(NameLine, CommandsStoreTheirTextsCutOnACharacterBoundary) {
    const std::string song20 = Repeat("宋", 20);         // 40 bytes
    const std::string aSong20 = "a" + Repeat("宋", 20);  // a pair across every even limit
    struct Case {
        int command;
        std::string text;
        int tag;  // 1..3 tag, 4 star, 5 icon title, 6 top text
        std::string expected;
    };
    const std::vector<Case> cases = {
        {29, "Guild", 1, "[Guild] "},
        {29, song20, 1, "[" + Repeat("宋", 18)},          // 37 bytes exactly
        {29, aSong20, 1, "[a" + Repeat("宋", 17)},        // 36: the next pair would end at 38
        {30, "Hero", 2, "【Hero】"},
        {30, song20, 2, "【" + Repeat("宋", 17)},         // 36 bytes
        {31, "Team", 3, "【Team】"},
        {31, aSong20, 3, "【a" + Repeat("宋", 17)},       // 37 bytes
        {43, "Icon", 5, "[Icon]"},
        {43, song20, 5, "[" + Repeat("宋", 18)},          // 37: the next pair would end at 39
        {43, aSong20, 5, "[a" + Repeat("宋", 18)},        // 38 bytes exactly
        {44, "Top", 6, "Top"},
        {44, song20, 6, Repeat("宋", 19)},                // 38 bytes
        {44, aSong20, 6, "a" + Repeat("宋", 18)},         // 37 bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(1, m_view->OnCommand(c.command, INT_PTR(c.text.c_str()), 0)) << c.command;
        const char* stored = c.tag <= 3 ? m_view->GetNameTag(c.tag)
                           : c.tag == 5 ? m_view->GetIconTitle()
                                        : m_view->GetTopText();
        EXPECT_EQ(c.expected, stored) << c.command << " " << c.text;
        const int length = int(strlen(stored));
        EXPECT_EQ(length, GbkBoundary(stored, length)) << "ends inside a character: " << c.command;
    }
    // The star: "☆%s%d" of the text and the number, the selector and shown flag kept.
    const int star[3] = {12345, 3, 1};
    EXPECT_EQ(1, m_view->OnCommand(36, INT_PTR("Star"), INT_PTR(star)));
    EXPECT_STREQ("☆Star12345", m_view->GetStarTag());
    EXPECT_EQ(3, m_view->GetStarColorSelector());
    EXPECT_EQ(1, m_view->IsStarTagShown());
    EXPECT_EQ(1, m_view->OnCommand(36, INT_PTR(aSong20.c_str()), INT_PTR(star)));
    EXPECT_EQ("☆a" + Repeat("宋", 17), m_view->GetStarTag());  // the number is cut off too
    // The icon value is kept with or without a text.
    EXPECT_EQ(1, m_view->OnCommand(43, 0, 0x1234));
    EXPECT_STREQ("", m_view->GetIconTitle());
    EXPECT_EQ(0x1234, m_view->GetIconValue());
    // Null texts are empty texts.
    EXPECT_EQ(1, m_view->OnCommand(44, 0, 0));
    EXPECT_STREQ("", m_view->GetTopText());
    EXPECT_EQ(1, m_view->OnCommand(36, 0, INT_PTR(star)));
    EXPECT_STREQ("", m_view->GetStarTag());
    EXPECT_EQ(0, m_view->IsStarTagShown());
    for (int command : {29, 30, 31}) EXPECT_EQ(1, m_view->OnCommand(command, 0, 0)) << command;
    EXPECT_EQ(0, m_view->IsNameTagShown(2));
    EXPECT_EQ(0, m_view->IsNameTagShown(3));
    EXPECT_EQ(1, m_view->IsNameTagShown(1));  // clearing tag 3 shows tag 1 again
    // Without their pointers: the star's numbers and tag 3's out int are refused.
    EXPECT_EQ(0, m_view->OnCommand(36, INT_PTR("Star"), 0));
    EXPECT_STREQ("", m_view->GetStarTag());
    EXPECT_EQ(0, m_view->OnCommand(32, 0, 0));
}

// A text whose last byte is a lead byte (held in a buffer of exactly its size) is read to its
// terminator and no further.
TEST_F(NameLine, ATrailingLeadByteIsReadNoFurther) {
    std::unique_ptr<char[]> text(new char[3]);
    memcpy(text.get(), "x\x81", 3);
    for (int command : {29, 30, 31, 43, 44}) EXPECT_EQ(1, m_view->OnCommand(command, INT_PTR(text.get()), 0));
    EXPECT_STREQ("x\x81", m_view->GetTopText());
    EXPECT_STREQ("[x\x81]", m_view->GetIconTitle());
    SetName(text.get());
    Draw(POINT{400, 300});
    EXPECT_EQ(1u, m_view->badges.size());
}

// Tags 1 to 3: setting tag 3 hides tag 1, clearing it shows tag 1 again; tag 3 answers through
// command 32.
TEST_F(NameLine, TagThreeAndTagOneTakeTurns) {
    int shown = -1;
    EXPECT_EQ(1, m_view->OnCommand(32, INT_PTR(&shown), 0));
    EXPECT_EQ(0, shown);
    EXPECT_EQ(1, m_view->OnCommand(29, INT_PTR("One"), 0));
    EXPECT_EQ(1, m_view->IsNameTagShown(1));
    EXPECT_EQ(1, m_view->OnCommand(31, INT_PTR("Three"), 0));
    EXPECT_EQ(0, m_view->IsNameTagShown(1));
    EXPECT_EQ(1, m_view->OnCommand(32, INT_PTR(&shown), 0));
    EXPECT_EQ(1, shown);
    EXPECT_EQ(1, m_view->OnCommand(29, INT_PTR("Again"), 0));  // tag 1 hides tag 3
    EXPECT_EQ(0, m_view->IsNameTagShown(3));
    EXPECT_EQ(1, m_view->OnCommand(29, INT_PTR(""), 0));
    EXPECT_EQ(0, m_view->IsNameTagShown(1));
    EXPECT_STREQ("[Again] ", m_view->GetNameTag(1));  // hidden, the text kept
}

// The line: tag 2 in orange, tag 1 in gold, prefix and name in the name colour, the star in
// light blue for an odd selector; centred on the point, its top a font height and one pixel
// above it; the badges after its end.
TEST_F(NameLine, LayoutAndColoursOfEveryPiece) {
    SetName("Name");
    m_view->SetPrefix("Pre");
    WORD colour = kNameColour;
    ASSERT_EQ(1, m_view->OnCommand(1, 5, INT_PTR(&colour)));
    ASSERT_EQ(1, m_view->OnCommand(30, INT_PTR("T2"), 0));
    ASSERT_EQ(1, m_view->OnCommand(29, INT_PTR("T1"), 0));
    const int star[3] = {7, 3, 1};
    ASSERT_EQ(1, m_view->OnCommand(36, INT_PTR("S"), INT_PTR(star)));
    const int w2 = Width("【T2】"), w1 = Width("[T1] "), wName = Width("PreName"), wStar = Width("☆S7");
    EXPECT_EQ(2 * 13 + 2 * 7, w2);
    EXPECT_EQ(5 * 7, w1);
    const int total = w2 + w1 + wName + wStar;
    const POINT at = {400, 300};
    Draw(at);
    const int x0 = 400 - total / 2, top = 300 - 12 - 1;
    ExpectPiece(kOrange, x0, w2, top, "tag 2");
    ExpectPiece(kGold, x0 + w2, w1, top, "tag 1");
    ExpectPiece(kNameColour, x0 + w2 + w1, wName, top, "name");
    ExpectPiece(kLightBlue, x0 + w2 + w1 + wName, wStar, top, "star");
    EXPECT_FALSE(Find(m_canvas, kGreen).Found());
    ASSERT_EQ(1u, m_view->badges.size());
    EXPECT_EQ(x0 + total, m_view->badges[0].x);
    EXPECT_EQ(top, m_view->badges[0].y);
    // Nothing at all without the show-name flag.
    int off = 0;
    ASSERT_EQ(1, m_view->OnCommand(1, 4, INT_PTR(&off)));
    Draw(at);
    EXPECT_EQ(0, CountDrawn(m_canvas, kBack));
    EXPECT_TRUE(m_view->badges.empty());
}

// Tag 3 (green) stands in tag 1's place and keeps tag 2 away; cleared, tag 1 comes back even if
// it was never set, and an empty tag 1 draws nothing.
TEST_F(NameLine, TagThreeHidesTagsOneAndTwo) {
    SetName("N");
    ASSERT_EQ(1, m_view->OnCommand(30, INT_PTR("T2"), 0));
    ASSERT_EQ(1, m_view->OnCommand(31, INT_PTR("T3"), 0));
    const int w3 = Width("【T3】"), wName = Width("N");
    Draw(POINT{400, 300});
    const int x0 = 400 - (w3 + wName) / 2;
    ExpectPiece(kGreen, x0, w3, 287, "tag 3");
    ExpectPiece(0xFFFF, x0 + w3, wName, 287, "name");
    EXPECT_FALSE(Find(m_canvas, kOrange).Found()) << "tag 2 is not drawn while tag 3 is shown";
    ASSERT_EQ(1, m_view->OnCommand(31, INT_PTR(""), 0));
    EXPECT_EQ(1, m_view->IsNameTagShown(1));
    EXPECT_STREQ("", m_view->GetNameTag(1));
    const int w2 = Width("【T2】");
    Draw(POINT{400, 300});
    const int x1 = 400 - (w2 + wName) / 2;
    ExpectPiece(kOrange, x1, w2, 287, "tag 2 again");
    ExpectPiece(0xFFFF, x1 + w2, wName, 287, "name after an empty tag 1");
    EXPECT_FALSE(Find(m_canvas, kGold).Found());
    EXPECT_FALSE(Find(m_canvas, kGreen).Found());
}

// The star: light blue for an odd selector, gold for an even one; hidden when its shown flag
// is 0.
TEST_F(NameLine, StarColourBySelector) {
    SetName("N");
    struct Case {
        int selector, shown;
        WORD colour;
    } const cases[] = {{3, 1, kLightBlue}, {4, 1, kStarGold}, {1, 0, kLightBlue}};
    for (const Case& c : cases) {
        const int star[3] = {1, c.selector, c.shown};
        ASSERT_EQ(1, m_view->OnCommand(36, INT_PTR("S"), INT_PTR(star)));
        Draw(POINT{400, 300});
        const int wName = Width("N"), wStar = c.shown ? Width("☆S1") : 0;
        const int x0 = 400 - (wName + wStar) / 2;
        ExpectPiece(0xFFFF, x0, wName, 287, "name");
        if (c.shown)
            ExpectPiece(c.colour, x0 + wName, wStar, 287, "star");
        else
            EXPECT_FALSE(Find(m_canvas, c.colour).Found()) << c.selector;
        EXPECT_EQ(x0 + wName + wStar, m_view->badges.at(0).x) << c.selector;
    }
}

// Prefix and name make at most 62 bytes on the line, cut on a character boundary.
TEST_F(NameLine, PrefixAndNameAreCutToTheLine) {
    // 37 + 34 bytes: "a" and 30 pairs (61 bytes) fit in 62; the 31st pair would end at 63.
    const std::string prefix = "a" + Repeat("宋", 18);  // 37 bytes
    const std::string name = Repeat("体", 17);          // 34 bytes (the name keeps 35)
    m_view->SetPrefix(prefix.c_str());
    SetName(name.c_str());
    EXPECT_EQ(prefix, m_view->GetNamePrefix());
    char line[VIEW_LINE_TEXT_CAP];
    FormatCut(line, sizeof line, nullptr, "%s%s", prefix.c_str(), name.c_str());
    EXPECT_EQ(61, int(strlen(line)));
    const int width = Width(line);
    EXPECT_EQ(7 + 30 * 13, width);
    Draw(POINT{400, 300});
    const Extent e = Find(m_canvas, 0xFFFF);
    ASSERT_TRUE(e.Found());
    EXPECT_GE(e.left, 400 - width / 2);
    EXPECT_LT(e.right, 400 - width / 2 + width);
    EXPECT_EQ(400 - width / 2 + width, m_view->badges.at(0).x);
}

// The health bar: the black frame with grey corners, and three rows of the percent's colours
// from the left, percent / 2.5 pixels long; the percent counts within 0..100.
TEST_F(NameLine, HpBarFrameRowsAndClamping) {
    const RECT bar = {100, 200, 141, 204};  // (x - 20, y, x + 21, y + 4) at x = 120
    const WORD red[3] = {Rgb565FromRgb(247, 0, 0), Rgb565FromRgb(150, 0, 0), Rgb565FromRgb(105, 0, 0)};
    const WORD yellow[3] = {Rgb565FromRgb(247, 247, 0), Rgb565FromRgb(150, 150, 0), Rgb565FromRgb(105, 105, 0)};
    const WORD green[3] = {Rgb565FromRgb(0, 247, 0), Rgb565FromRgb(0, 150, 0), Rgb565FromRgb(0, 105, 0)};
    const WORD grey = Rgb565FromRgb(50, 50, 50);
    struct Case {
        int percent;
        int length;
        const WORD* rows;
    } const cases[] = {{-5, 0, red},    {0, 0, red},     {2, 0, red},      {3, 1, red},   {20, 8, red},
                       {21, 8, yellow}, {50, 20, yellow}, {60, 24, yellow}, {61, 24, green},
                       {100, 40, green}, {150, 40, green}, {0x7FFFFFFF, 40, green}};
    for (const Case& c : cases) {
        m_canvas->Fill(kBack);
        CCreatureView::DrawHpBar(m_canvas, &bar, c.percent);
        SCOPED_TRACE(c.percent);
        // The frame.
        for (int x = 101; x < 141; ++x) {
            EXPECT_EQ(0, m_canvas->GetPixel(x, 200)) << x;
            EXPECT_EQ(0, m_canvas->GetPixel(x, 204)) << x;
        }
        for (int y = 201; y < 204; ++y) {
            EXPECT_EQ(0, m_canvas->GetPixel(100, y)) << y;
            EXPECT_EQ(0, m_canvas->GetPixel(141, y)) << y;
        }
        for (POINT p : {POINT{100, 200}, POINT{141, 200}, POINT{100, 204}, POINT{141, 204}})
            EXPECT_EQ(grey, m_canvas->GetPixel(int(p.x), int(p.y)));
        // The rows.
        for (int row = 0; row < 3; ++row)
            for (int x = 101; x < 141; ++x)
                EXPECT_EQ(x < 101 + c.length ? c.rows[row] : kBack, m_canvas->GetPixel(x, 201 + row))
                    << "row " << row << " x " << x;
        // Nothing outside the frame: its 90 pixels and the rows.
        EXPECT_EQ(90 + 3 * c.length, CountDrawn(m_canvas, kBack));
    }
}

// Name lines with every tag, the two stars, boxed, running, typing and plain titles above them
// and health bars, in the host's TrueType fonts, written as a .bmp beside the test program to
// be looked at; the pieces' colours are checked to be on it, each where the line's layout
// puts it.
class NameLineImage : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        m_layout.data.colors = {{255, 255, 255}, {255, 96, 96}, {96, 255, 255}, {255, 255, 96}, {160, 255, 96}};
        ASSERT_TRUE(OpenParts());
        m_fonts.Make(false);
        ASSERT_NE(nullptr, m_fonts.Bold());
    }
    void TearDown() override {
        for (NameView* view : m_named) view->Release();
        m_named.clear();
        m_fonts.Drop();
        CreatureViewTest::TearDown();
    }
    NameView* Named(const char* name) {
        NameView* view = new NameView();
        m_named.push_back(view);
        EXPECT_EQ(1, view->OnCommand(1, 3, INT_PTR(name)));
        return view;
    }
    HostFonts m_fonts;
    std::vector<NameView*> m_named;
};

TEST_F(NameLineImage, EveryTagStarTitleAndHpBarInTheTrueTypeFont) {
    if (m_fonts.Bold()->IsBuiltIn()) GTEST_SKIP() << "no font file on this machine";
    NameView* first = Named("Alpha");
    first->SetPrefix("Sir ");
    ASSERT_EQ(1, first->OnCommand(30, INT_PTR("Guild"), 0));
    ASSERT_EQ(1, first->OnCommand(29, INT_PTR("Lord"), 0));
    const int blueStar[3] = {7, 3, 1};
    ASSERT_EQ(1, first->OnCommand(36, INT_PTR("Star"), INT_PTR(blueStar)));
    NameView* second = Named("Beta");
    ASSERT_EQ(1, second->OnCommand(31, INT_PTR("Team"), 0));
    const int goldStar[3] = {9, 4, 1};
    ASSERT_EQ(1, second->OnCommand(36, INT_PTR("S"), INT_PTR(goldStar)));
    NameView* third = Named("Gamma");
    WORD colour = kNameColour;
    ASSERT_EQ(1, third->OnCommand(1, 5, INT_PTR(&colour)));

    CTitleEffectFactory titles[3];
    ASSERT_TRUE(titles[0].AddTitle("#1xBoxed title", TITLE_EFFECT_BOXED));
    ASSERT_TRUE(titles[0].AddTitle("#2xRunning title", TITLE_EFFECT_RUNNING));
    ASSERT_TRUE(titles[1].AddTitle("#3xTyping title", TITLE_EFFECT_TYPING));
    ASSERT_TRUE(titles[1].AddTitle("#4xPlain #1xtwo colours", TITLE_EFFECT_NORMAL));
    ASSERT_TRUE(titles[2].AddTitle("#2xRunning", TITLE_EFFECT_RUNNING));
    for (int t = 0; t < 6; ++t) Tick(200);  // the running light moved on, half the typing shown

    m_canvas->Fill(kBack);
    const int height = m_fonts.Bold()->GetHeight();
    NameView* views[3] = {first, second, third};
    const int hp[3] = {100, 50, 0};
    for (int i = 0; i < 3; ++i) {
        const POINT at = {LONG(140 + 260 * i), 200};
        views[i]->DrawNameLine(m_canvas, &at);
        const POINT above = {at.x, at.y - height - 3};
        titles[i].Draw(m_canvas, &above);
        const RECT bar = {at.x - 20, at.y + 2, at.x + 21, at.y + 6};
        CCreatureView::DrawHpBar(m_canvas, &bar, hp[i]);
    }
    const int percents[5] = {-5, 0, 50, 100, 150};
    for (int i = 0; i < 5; ++i) {
        const RECT bar = {LONG(120 + 140 * i), 300, LONG(161 + 140 * i), 304};
        CCreatureView::DrawHpBar(m_canvas, &bar, percents[i]);
    }
    std::vector<uint16_t> pixels;
    const int w = m_canvas->GetWidth(), h = m_canvas->GetHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(m_canvas->GetPixel(x, y));
    ASSERT_TRUE(testsupport::WriteFileBytes(testsupport::BesideTheProgram("name-lines-truetype.bmp"),
                                            testsupport::Rgb565Bmp(w, h, pixels.data())));
    struct Piece {
        WORD colour;
        const char* what;
    } const pieces[] = {{kOrange, "tag 2"},          {kGold, "tag 1"},     {kGreen, "tag 3"},
                        {kLightBlue, "star 3"},      {kStarGold, "star 4"}, {kNameColour, "name colour"},
                        {Rgb565FromRgb(255, 96, 96), "title colour 1"}, {Rgb565FromRgb(160, 255, 96), "title colour 4"}};
    // The glyphs' edges are smoothed: a piece counts as shown with pixels close to its colour.
    auto pixelsNear = [&](WORD colour) {
        int n = 0;
        for (uint16_t c : pixels) {
            const int dr = int(c >> 11) - int(colour >> 11), dg = int((c >> 5) & 0x3F) - int((colour >> 5) & 0x3F),
                      db = int(c & 0x1F) - int(colour & 0x1F);
            if (dr * dr <= 4 && dg * dg <= 16 && db * db <= 4) ++n;
        }
        return n;
    };
    for (const Piece& p : pieces) EXPECT_GT(pixelsNear(p.colour), 5) << p.what;

    // Where the pieces stand. Each line is centred on its point, its top a font height and one
    // pixel above it, its pieces side by side at the font's widths; the smoothed edges of a
    // glyph may reach one pixel past its cell. The titles stand above the line, over its point.
    struct Near {
        int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    };
    // The pixels near a colour within columns [fromX, toX) and rows [fromY, toY).
    auto nearIn = [&](WORD colour, int fromX, int toX, int fromY = 0, int toY = 1 << 30) {
        Near e;
        for (int y = fromY < 0 ? 0 : fromY; y < toY && y < h; ++y)
            for (int x = fromX < 0 ? 0 : fromX; x < toX && x < w; ++x) {
                const uint16_t c = pixels[size_t(y) * size_t(w) + size_t(x)];
                const int dr = int(c >> 11) - int(colour >> 11), dg = int((c >> 5) & 0x3F) - int((colour >> 5) & 0x3F),
                          db = int(c & 0x1F) - int(colour & 0x1F);
                if (dr * dr > 4 || dg * dg > 16 || db * db > 4) continue;
                if (x < e.left) e.left = x;
                if (x > e.right) e.right = x;
                if (y < e.top) e.top = y;
                if (y > e.bottom) e.bottom = y;
            }
        return e;
    };
    ITTFont* font = m_fonts.Bold();
    const int lineTop = 200 - height - 1;
    struct Placed {
        const char* what;
        int view;  // whose band (260 pixels around its point)
        WORD colour;
        std::vector<std::string> line;  // the line's pieces; the piece of this colour is `at`
        size_t at;
    };
    const Placed placed[] = {
        {"tag 2", 0, kOrange, {"【Guild】", "[Lord] ", "Sir Alpha", "☆Star7"}, 0},
        {"tag 1", 0, kGold, {"【Guild】", "[Lord] ", "Sir Alpha", "☆Star7"}, 1},
        {"star 3", 0, kLightBlue, {"【Guild】", "[Lord] ", "Sir Alpha", "☆Star7"}, 3},
        {"tag 3", 1, kGreen, {"【Team】", "Beta", "☆S9"}, 0},
        {"star 4", 1, kStarGold, {"【Team】", "Beta", "☆S9"}, 2},
        {"name colour", 2, kNameColour, {"Gamma"}, 0},
    };
    for (const Placed& p : placed) {
        const int centre = 140 + 260 * p.view;
        int total = 0, x = 0;
        for (size_t i = 0; i < p.line.size(); ++i) {
            if (i == p.at) x = total;
            total += font->GetTextWidth(p.line[i].c_str());
        }
        const int left = centre - total / 2 + x, width = font->GetTextWidth(p.line[p.at].c_str());
        // The line's rows with a pixel more on either side (the titles stand above them).
        const Near e = nearIn(p.colour, centre - 130, centre + 130, lineTop - 1, lineTop + height + 1);
        ASSERT_GE(e.right, 0) << p.what;
        EXPECT_GE(e.left, left - 1) << p.what;
        EXPECT_LE(e.right, left + width) << p.what;
        EXPECT_GE(e.top, lineTop) << p.what;
        EXPECT_LT(e.bottom, lineTop + height) << p.what;
        // Its ink ends in the second half of its cell and, unless the font has no glyph for
        // the star sign it leads with, starts in the first.
        EXPECT_GE(e.right, left + width / 2) << p.what;
        if (p.line[p.at].compare(0, strlen("☆"), "☆") != 0) {
            EXPECT_LT(e.left, left + width / 2) << p.what;
        }
    }
    // Above the lines: the first's boxed title in colour 1 over its point; over the second,
    // "Plain " in colour 4 and then "two colours" in colour 1, on one row, across its point.
    const int titleBottom = 200 - height - 3;
    const Near boxed = nearIn(Rgb565FromRgb(255, 96, 96), 10, 270, 0, lineTop);
    const Near plain = nearIn(Rgb565FromRgb(160, 255, 96), 270, 530, 0, lineTop);
    const Near two = nearIn(Rgb565FromRgb(255, 96, 96), 270, 530, 0, lineTop);
    ASSERT_GE(boxed.right, 0);
    ASSERT_GE(plain.right, 0);
    ASSERT_GE(two.right, 0);
    EXPECT_LT(boxed.left, 140);
    EXPECT_GT(boxed.right, 140);
    EXPECT_LE(boxed.bottom, titleBottom);
    EXPECT_LT(plain.left, 400);
    EXPECT_GT(two.right, 400);
    EXPECT_LT(plain.right, two.left) << "side by side";
    EXPECT_LE(plain.bottom, titleBottom);
    EXPECT_LE(two.bottom, titleBottom);
    EXPECT_LE(std::abs(plain.bottom - two.bottom), 3) << "on one row";
    EXPECT_LT(nearIn(Rgb565FromRgb(160, 255, 96), 0, 270).right, 0) << "colour 4 only over the second";
}

}  // namespace
}  // namespace creaturetest
