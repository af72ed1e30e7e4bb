// Fonts of the window library: making them, measuring code page 936 text, drawing it onto
// canvases (inside the measured box, clipped), and drawing through the canvas module's text
// hook. Every case runs with the font file and with the built-in bitmap font.
#include "panelry_support.h"

#include <string.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace panelrytest;

namespace {

struct FontDeleter {
    void operator()(ITTFont* f) const {
        if (f) f->Release();
    }
};
using FontPtr = std::unique_ptr<ITTFont, FontDeleter>;

FontPtr MakeFont(int size = 12, int bold = 0, int underline = 0) {
    return FontPtr(XFontCreate::CreateFontA("宋体", size, 0, 0, underline, bold, 1024));
}

// The text the client draws most: GBK bytes (the sources are compiled to code page 936).
const char kSong[] = "宋";
const char kTi[] = "体";
const char kMixed[] = "宋体Ab";

enum class Mode { FontFile, BuiltIn };

class FontTest : public PanelryFixture, public ::testing::WithParamInterface<Mode> {
protected:
    void SetUp() override {
        PanelryFixture::SetUp();
        if (GetParam() == Mode::BuiltIn) {
            PanelryTestSetFontFile("");
            return;
        }
#if defined(_WIN32)
        // Under Wine the system's font folder is empty: take the host's CJK font through the
        // drive Wine maps the host's root to, so that the font file path is tested there too.
        char name[MAX_PATH];
        const char* host = "Z:\\usr\\share\\fonts\\truetype\\wqy\\wqy-microhei.ttc";
        if (PanelryTestGetFontFile(name, sizeof name) == 0 && GetFileAttributesA(host) != INVALID_FILE_ATTRIBUTES)
            PanelryTestSetFontFile(host);
#endif
    }
};

std::string ModeName(const ::testing::TestParamInfo<Mode>& info) {
    return info.param == Mode::FontFile ? "FontFile" : "BuiltIn";
}

INSTANTIATE_TEST_SUITE_P(Modes, FontTest, ::testing::Values(Mode::FontFile, Mode::BuiltIn), ModeName);

TEST(FontFile, TheMachinesCjkFontIsFound) {
    PanelryTestReset();
    char name[512];
    PanelryTestGetFontFile(name, sizeof name);
    FontPtr font = MakeFont();
    ASSERT_TRUE(font);
#if defined(_WIN32)
    // Whatever the system offers; without a readable file the built-in font stands in.
    EXPECT_EQ(name[0] == '\0', font->IsBuiltIn() != FALSE) << name;
#else
    EXPECT_STREQ("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", name);
    EXPECT_FALSE(font->IsBuiltIn());
#endif
}

TEST(FontFile, AnUnreadableChoiceFallsBackToTheBuiltInFont) {
    PanelryTestReset();
    for (const char* path : {"", "no\\such\\font.ttf"}) {
        PanelryTestSetFontFile(path);
        FontPtr font = MakeFont();
        ASSERT_TRUE(font) << path;
        EXPECT_TRUE(font->IsBuiltIn()) << path;
        EXPECT_EQ(12, font->GetTextWidth("Ab")) << path;
    }
    PanelryTestReset();
}

TEST_P(FontTest, SizesOutsideTheRangeAreRefused) {
    struct Case {
        int size;
        bool made;
    } const cases[] = {{-1, false}, {0, false}, {5, false}, {6, true}, {12, true}, {128, true}, {129, false}};
    for (const Case& c : cases) {
        FontPtr font = MakeFont(c.size);
        EXPECT_EQ(c.made, font != nullptr) << c.size;
        if (font) {
            EXPECT_EQ(c.size, font->GetHeight());
        }
    }
    // Any glyph cache size works; odd ones take the default.
    for (int cache : {-5, 0, 1, 16, 100000}) {
        FontPtr font(XFontCreate::CreateFontA("宋体", 12, 0, 0, 0, 0, cache));
        ASSERT_TRUE(font) << cache;
        EXPECT_GT(font->GetTextWidth(kMixed), 0);
    }
}

// A glyph cache smaller than the text's characters is emptied again and again while the text
// is measured and drawn, and still gives the widths and pixels of a cache that holds them all.
TEST_P(FontTest, ASmallGlyphCacheDrawsAsALargeOne) {
    const char text[] = "天地玄黄宇宙洪荒日月盈昃辰宿列张寒来暑往秋收冬藏ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    FontPtr small(XFontCreate::CreateFontA("宋体", 12, 0, 0, 0, 1, 16));
    FontPtr large(XFontCreate::CreateFontA("宋体", 12, 0, 0, 0, 1, 4096));
    ASSERT_TRUE(small && large);
    const int w = 1100, h = 14;
    std::vector<WORD> a(size_t(w) * h, kBackground), b(size_t(w) * h, kBackground);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(large->GetTextWidth(text), small->GetTextWidth(text)) << round;
        EXPECT_EQ(large->DrawStringOn(a.data(), w, w, h, nullptr, 1, 1, text, 0xFFE0, 0),
                  small->DrawStringOn(b.data(), w, w, h, nullptr, 1, 1, text, 0xFFE0, 0))
            << round;
    }
    EXPECT_EQ(a, b);
    EXPECT_NE(std::count(a.begin(), a.end(), kBackground), std::ptrdiff_t(a.size()));
}

TEST_P(FontTest, KeepsWhatItWasMadeWith) {
    FontPtr normal = MakeFont(12, 0);
    FontPtr bold = MakeFont(14, 1);
    ASSERT_TRUE(normal && bold);
    EXPECT_STREQ("宋体", normal->GetFaceName());
    EXPECT_EQ(12, normal->GetSize());
    EXPECT_FALSE(normal->IsBold());
    EXPECT_EQ(14, bold->GetSize());
    EXPECT_TRUE(bold->IsBold());
    FontPtr unnamed(XFontCreate::CreateFontA(nullptr, 12, 0, 0, 0, 0, 0));
    ASSERT_TRUE(unnamed);
    EXPECT_STREQ("", unnamed->GetFaceName());
}

TEST_P(FontTest, MeasuresCharacterByCharacter) {
    FontPtr font = MakeFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(0, font->GetTextWidth(nullptr));
    EXPECT_EQ(0, font->GetTextWidth(""));
    const int song = font->GetTextWidth(kSong), ti = font->GetTextWidth(kTi);
    const int a = font->GetTextWidth("A");
    EXPECT_GT(song, 0);
    EXPECT_GT(a, 0);
    EXPECT_EQ(song + ti + a + font->GetTextWidth("b"), font->GetTextWidth(kMixed));
    EXPECT_GE(song, a);  // a Chinese character is at least as wide as a Latin letter
    // The first bytes: a character cut in two is left out.
    EXPECT_EQ(song, font->GetTextWidthN(kMixed, 2));
    EXPECT_EQ(song, font->GetTextWidthN(kMixed, 3));
    EXPECT_EQ(song + ti + a, font->GetTextWidthN(kMixed, 5));
    EXPECT_EQ(font->GetTextWidth(kMixed), font->GetTextWidthN(kMixed, 100));
    EXPECT_EQ(0, font->GetTextWidthN(kMixed, 0));
    EXPECT_EQ(0, font->GetTextWidthN(kMixed, -3));
    EXPECT_EQ(0, font->GetTextWidthN(nullptr, 4));
}

TEST_P(FontTest, FitsWholeCharactersOnly) {
    FontPtr font = MakeFont();
    ASSERT_TRUE(font);
    const int song = font->GetTextWidth(kSong), ti = font->GetTextWidth(kTi);
    struct Case {
        int width;
        int bytes;
    } const cases[] = {
        {0, 0}, {-1, 0}, {song - 1, 0}, {song, 2}, {song + ti - 1, 2}, {song + ti, 4}, {1 << 20, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(c.bytes, font->FitText(kMixed, c.width)) << c.width;
    EXPECT_EQ(0, font->FitText(nullptr, 100));
}

TEST_P(FontTest, BoldIsOnePixelWiderPerCharacter) {
    FontPtr normal = MakeFont(12, 0);
    FontPtr bold = MakeFont(12, 1);
    ASSERT_TRUE(normal && bold);
    EXPECT_EQ(normal->GetTextWidth(kMixed) + 4, bold->GetTextWidth(kMixed));
    EXPECT_EQ(normal->GetHeight(), bold->GetHeight());
}

TEST_P(FontTest, BytesThatAreNoCharacterTakeACellAndDrawABox) {
    FontPtr font = MakeFont();
    ASSERT_TRUE(font);
    // A lone byte 0x80 and a lead byte followed by a byte that is no trail ("0" is below
    // 0x40): one narrow cell each; the bytes around still measure as themselves.
    const int a = font->GetTextWidth("A");
    const int bad = font->GetTextWidth("\x80");
    EXPECT_GT(bad, 0);
    EXPECT_EQ(bad + font->GetTextWidth("0"), font->GetTextWidth("\x81" "0"));
    EXPECT_EQ(font->GetTextWidth("A\x80" "A"), 2 * a + bad);
    TestCanvas c(40, 20);
    ASSERT_TRUE(c.Ok());
    font->DrawString(c.Canvas(), 2, 2, "\x80", kWhite);
    EXPECT_GT(c.ChangedCount(), 0);
    EXPECT_EQ(0, c.ChangedOutside(RECT{2, 2, 2 + bad, 2 + font->GetHeight()}));
}

TEST_P(FontTest, DrawsGbkTextInsideTheMeasuredBox) {
    FontPtr font = MakeFont();
    ASSERT_TRUE(font);
    TestCanvas c(120, 40);
    ASSERT_TRUE(c.Ok());
    const int x = 10, y = 7;
    const int width = font->GetTextWidth(kMixed);
    EXPECT_EQ(width, font->DrawString(c.Canvas(), x, y, kMixed, kWhite));
    const RECT box{x, y, x + width, y + font->GetHeight()};
    EXPECT_GT(c.ChangedCount(), 20);
    EXPECT_EQ(0, c.ChangedOutside(box)) << RectText(c.ChangedBounds()) << " outside " << RectText(box);
    // The strokes reach (nearly) the full colour.
    int bright = 0;
    for (int py = 0; py < c.Height(); ++py)
        for (int px = 0; px < c.Width(); ++px) bright += (c.Pixel(px, py) >> 11) >= 28;
    EXPECT_GT(bright, 0);
    // The first character draws in its own part of the box.
    const RECT first{x, y, x + font->GetTextWidth(kSong), box.bottom};
    EXPECT_GT(c.ChangedCount() - c.ChangedOutside(first), 0);
}

TEST_P(FontTest, DifferentCharactersDrawDifferently) {
    FontPtr font = MakeFont();
    ASSERT_TRUE(font);
    TestCanvas a(30, 20), b(30, 20), a2(30, 20);
    ASSERT_TRUE(a.Ok() && b.Ok() && a2.Ok());
    font->DrawString(a.Canvas(), 2, 2, "A", kWhite);
    font->DrawString(b.Canvas(), 2, 2, "B", kWhite);
    font->DrawString(a2.Canvas(), 2, 2, "A", kWhite);
    EXPECT_NE(a.Pixels(), b.Pixels());
    EXPECT_EQ(a.Pixels(), a2.Pixels());  // and the same character the same, from the glyph cache
    if (GetParam() == Mode::FontFile && !font->IsBuiltIn()) {
        TestCanvas s(30, 20), t(30, 20);
        font->DrawString(s.Canvas(), 2, 2, kSong, kWhite);
        font->DrawString(t.Canvas(), 2, 2, kTi, kWhite);
        EXPECT_NE(s.Pixels(), t.Pixels());
    }
}

TEST_P(FontTest, DrawingKeepsToTheCanvasAndItsClipRectangle) {
    FontPtr font = MakeFont(12, 1);
    ASSERT_TRUE(font);
    TestCanvas c(50, 30);
    ASSERT_TRUE(c.Ok());
    const RECT clip{10, 5, 30, 20};
    c.Canvas()->SetClipRect(&clip);
    struct Placement {
        int x;
        int y;
    } const places[] = {{0, 0}, {-15, 3}, {25, 10}, {8, -6}, {12, 15}, {-100000, 10}, {2000000000, 10}, {5, -2000000000}};
    for (const Placement& p : places) {
        c.Clear();
        font->DrawString(c.Canvas(), p.x, p.y, kMixed, kWhite);
        EXPECT_EQ(0, c.ChangedOutside(clip)) << p.x << "," << p.y;
    }
    // Inside the clip rectangle the text shows.
    c.Clear();
    font->DrawString(c.Canvas(), 10, 5, kMixed, kWhite);
    EXPECT_GT(c.ChangedCount(), 0);
}

TEST_P(FontTest, RawTargetsAreCheckedAndClipped) {
    FontPtr font = MakeFont();
    ASSERT_TRUE(font);
    std::vector<WORD> px(20 * 10, kBackground);
    const int width = font->GetTextWidth(kMixed);
    // Refused targets still answer the width and touch nothing.
    EXPECT_EQ(width, font->DrawStringOn(nullptr, 20, 20, 10, nullptr, 0, 0, kMixed, kWhite, 0));
    EXPECT_EQ(width, font->DrawStringOn(px.data(), 10, 20, 10, nullptr, 0, 0, kMixed, kWhite, 0));
    EXPECT_EQ(width, font->DrawStringOn(px.data(), 20, -1, 10, nullptr, 0, 0, kMixed, kWhite, 0));
    for (WORD w : px) ASSERT_EQ(kBackground, w);
    // A clip rectangle partly outside the pixels keeps to the pixels; a pitch wider than the
    // width leaves the gap alone.
    std::vector<WORD> wide(24 * 10, kBackground);
    const RECT clip{-5, -5, 100, 100};
    font->DrawStringOn(wide.data(), 24, 20, 10, &clip, 0, 0, kMixed, kWhite, 0);
    int changed = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 24; ++x) {
            bool differs = wide[size_t(y * 24 + x)] != kBackground;
            if (x >= 20) {
                EXPECT_FALSE(differs) << x << "," << y;
            }
            changed += differs;
        }
    EXPECT_GT(changed, 0);
}

// The glyphs' blend over rows and lanes gives the pixels of the plain blend pixel by pixel:
// every size, weight and colour of the name lines, over a background of every shade, cut by
// the clip rectangle and the pixels' edges on each side, by the widest lanes the processor
// has, by eight and one by one.
TEST_P(FontTest, GlyphsBlendAsThePlainBlendDoes) {
    const char* texts[] = {"勇士123 新手[Guild]", "天下 星 江湖英雄", "第一名 Ab\x81\xff", "WWWW mmmm ||"};
    const WORD colours[] = {0xFFFF, 0x0000, 0xF800, 0x07E0, 0x001F, 0x8A51, 0xFFE0};
    const int w = 61, h = 37, pitch = 67;
    const RECT clips[] = {{0, 0, w, h}, {5, 4, 47, 30}, {-9, -9, 100, 100}};
    const POINT places[] = {{-7, -5}, {3, 3}, {30, 20}, {50, 28}, {-3, 30}, {44, -6}};
    int drawn = 0;
    for (int lanes : {0, 8, 1}) {
        PanelryTestGlyphLanes(lanes);
        for (int size : {9, 11, 12, 14, 16})
            for (int bold = 0; bold < 2; ++bold) {
                FontPtr font = MakeFont(size, bold, bold);
                ASSERT_TRUE(font);
                for (const RECT& clip : clips) {
                    std::vector<WORD> plain(size_t(pitch) * h), fast(size_t(pitch) * h);
                    for (size_t i = 0; i < plain.size(); ++i) plain[i] = WORD(i * 40503u >> 3);
                    fast = plain;
                    size_t k = 0;
                    for (const POINT& at : places)
                        for (const char* text : texts) {
                            const WORD colour = colours[k++ % (sizeof colours / sizeof colours[0])];
                            const int flags = k % 3 == 0 ? TTFONT_DRAW_SHADOW : 0;
                            PanelryTestPlainGlyphBlits(1);
                            font->DrawStringOn(plain.data(), pitch, w, h, &clip, at.x, at.y, text, colour, flags);
                            PanelryTestPlainGlyphBlits(0);
                            font->DrawStringOn(fast.data(), pitch, w, h, &clip, at.x, at.y, text, colour, flags);
                        }
                    for (size_t i = 0; i < plain.size(); ++i)
                        ASSERT_EQ(plain[i], fast[i]) << "lanes " << lanes << " size " << size << " bold " << bold
                                                     << " clip " << clip.left << " pixel " << i % pitch << ","
                                                     << i / pitch;
                    std::vector<WORD> before(size_t(pitch) * h);
                    for (size_t i = 0; i < before.size(); ++i) before[i] = WORD(i * 40503u >> 3);
                    for (size_t i = 0; i < plain.size(); ++i) drawn += plain[i] != before[i];
                }
            }
    }
    PanelryTestGlyphLanes(0);
    EXPECT_GT(drawn, 10000);
}

TEST_P(FontTest, UnderlineAndShadow) {
    FontPtr plain = MakeFont(12, 0, 0);
    FontPtr underlined = MakeFont(12, 0, 1);
    ASSERT_TRUE(plain && underlined);
    TestCanvas p(60, 20), u(60, 20), s(60, 20, kWhite);
    ASSERT_TRUE(p.Ok() && u.Ok() && s.Ok());
    const int w = plain->DrawString(p.Canvas(), 2, 2, "ab", kWhite);
    EXPECT_EQ(w, underlined->DrawString(u.Canvas(), 2, 2, "ab", kWhite));
    // The underline is one full row across the text, inside the line.
    int fullRows = 0;
    for (int y = 2; y < 14; ++y) {
        bool row = true;
        for (int x = 2; x < 2 + w; ++x) row = row && u.Pixel(x, y) == kWhite;
        fullRows += row;
    }
    EXPECT_EQ(1, fullRows);
    EXPECT_EQ(0, u.ChangedOutside(RECT{2, 2, 2 + w, 14}));
    // The shadow: a black copy one pixel to the right and below the red text.
    RECT surfaceClip{0, 0, 60, 20};
    RasterImageInfo info;
    ASSERT_TRUE(s.Canvas()->Lock(&info));
    plain->DrawStringOn(info.bits, info.pitch, info.width, info.height, &surfaceClip, 2, 2, "ab", 0xF800,
                        TTFONT_DRAW_SHADOW);
    s.Canvas()->Unlock();
    // Dark pixels (red field low) and red ones (red field high, green low).
    int dark = 0, red = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const WORD p = s.Pixel(x, y);
            dark += (p >> 11) < 16;
            red += (p >> 11) >= 24 && ((p >> 5) & 0x3F) < 32;
        }
    EXPECT_GT(dark, 0);
    EXPECT_GT(red, 0);
}

class BuiltInFontTest : public PanelryFixture {
protected:
    void SetUp() override {
        PanelryFixture::SetUp();
        PanelryTestSetFontFile("");
    }
};

TEST_F(BuiltInFontTest, TwelvePixelCells) {
    FontPtr font = MakeFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(12, font->GetHeight());
    EXPECT_EQ(6, font->GetTextWidth("A"));
    EXPECT_EQ(12, font->GetTextWidth(kSong));
    EXPECT_EQ(6 + 12 + 6, font->GetTextWidth("A" "宋" "\x80"));
}

TEST_F(BuiltInFontTest, TheLetterA) {
    FontPtr font = MakeFont();
    ASSERT_TRUE(font);
    TestCanvas c(20, 20);
    ASSERT_TRUE(c.Ok());
    font->DrawString(c.Canvas(), 4, 3, "A", kWhite);
    // The 5 x 7 glyph at the left of its 6-pixel cell, its top (12 - 7) / 2 = 2 below the line's.
    const char* const rows[] = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
    for (int r = 0; r < 7; ++r)
        for (int col = 0; col < 5; ++col)
            EXPECT_EQ(rows[r][col] == '#' ? kWhite : kBackground, c.Pixel(4 + col, 3 + 2 + r)) << r << "," << col;
    EXPECT_EQ(0, c.ChangedOutside(RECT{4, 5, 9, 12}));
}

TEST_P(FontTest, FailureSwitchAndLiveCount) {
    const int before = Record().fontsLive;
    PanelryTestSetFailCreate(PANELRY_KIND_FONT, 1);
    FontPtr first = MakeFont();
    FontPtr second = MakeFont();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(before + 1, Record().fontsLive);
    PanelryTestSetFailCreate(0, 0);
    FontPtr third = MakeFont();
    EXPECT_TRUE(third);
    EXPECT_EQ(before + 2, Record().fontsLive);
    first.reset();
    third.reset();
    EXPECT_EQ(before, Record().fontsLive);
}

// The canvas module's texts go to the library's fonts once the hook is in (fonts made, or a
// canvas handed to the desktop): IBitmap::DrawText with a font of the library, and
// ICanvas::DrawText with the library's default font.
TEST_P(FontTest, RastersTextHookDrawsWithTheLibrarysFonts) {
    FontPtr font = MakeFont(12, 1);
    ASSERT_TRUE(font);
    TestCanvas viaHook(80, 20), direct(80, 20);
    ASSERT_TRUE(viaHook.Ok() && direct.Ok());
    const int hooked = Record().hookTexts;
    EXPECT_TRUE(viaHook.Surface()->DrawText(font.get(), 3, 4, kMixed, kWhite, 1));
    font->DrawString(direct.Canvas(), 3, 4, kMixed, kWhite);
    EXPECT_EQ(hooked + 1, Record().hookTexts);
    EXPECT_EQ(direct.Pixels(), viaHook.Pixels());

    ITTFont* standard = XFontCreate::GetDefaultFont();
    ASSERT_NE(nullptr, standard);
    EXPECT_EQ(standard, XFontCreate::GetDefaultFont());
    viaHook.Clear();
    direct.Clear();
    viaHook.Canvas()->DrawText(3, 4, kMixed, kWhite);
    standard->DrawString(direct.Canvas(), 3, 4, kMixed, kWhite);
    EXPECT_EQ(hooked + 2, Record().hookTexts);
    EXPECT_EQ(direct.Pixels(), viaHook.Pixels());

    // A font that is not one of the library's is left to the canvas module.
    int notAFont[16] = {0};
    viaHook.Clear();
    EXPECT_TRUE(viaHook.Surface()->DrawText(reinterpret_cast<ITTFont*>(notAFont), 3, 4, "A", kWhite, 0));
    EXPECT_EQ(hooked + 2, Record().hookTexts);
}

}  // namespace
