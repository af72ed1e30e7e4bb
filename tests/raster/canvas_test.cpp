// Canvases of Raster.dll: pictures drawn and checked pixel by pixel against the reference
// model (clipped at each edge, with palettes, alpha and transparent runs), fills, lines,
// blits, text, presenting and the invalidation record.
#include "raster_support.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

using namespace rastertest;

namespace {

const int kW = 16;
const int kH = 12;

class CanvasTest : public RasterFixture {
protected:
    void SetUp() override {
        RasterFixture::SetUp();
        m_c = NewCanvas(kW, kH);
        ASSERT_TRUE(m_c);
        PaintBackground(m_c->surface.get());
    }
    void TearDown() override {
        m_c.reset();
        RasterFixture::TearDown();
    }
    ICanvas* Canvas() { return m_c->canvas.get(); }
    IBitmap* Surface() { return m_c->surface.get(); }
    // Expected image when only the rectangle r was written with f(x, y, old).
    template <typename F>
    std::vector<WORD> Expect(F f) {
        std::vector<WORD> out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) out.push_back(f(x, y, Background(x, y)));
        return out;
    }

    std::unique_ptr<CanvasWithSurface> m_c;
};

RECT Whole() { return RECT{0, 0, kW, kH}; }

struct Placement {
    const char* name;
    int x;
    int y;
    bool big;  // a picture larger than the canvas
};

const Placement kPlacements[] = {
    {"inside", 3, 2, false},
    {"over the left edge", -4, 2, false},
    {"over the right edge", 12, 2, false},
    {"over the top edge", 3, -3, false},
    {"over the bottom edge", 3, 8, false},
    {"over the top left corner", -4, -3, false},
    {"over the bottom right corner", 12, 8, false},
    {"just left of the canvas", -9, 2, false},
    {"just right of the canvas", 16, 2, false},
    {"just above the canvas", 3, -7, false},
    {"just below the canvas", 3, 12, false},
    {"far left", INT_MIN / 2, 0, false},
    {"far right", INT_MAX - 4, 0, false},
    {"far below", 0, INT_MAX - 2, false},
    {"larger than the canvas", -10, -8, true},
};

class PlacementTest : public CanvasTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(PlacementTest, DrawsExactlyTheVisiblePart) {
    const Placement& pl = GetParam();
    rlewriter::IndexedPicture pic = pl.big ? MixedPicture(40, 30) : MixedPicture();
    std::vector<uint8_t> block = Encode(pic);
    RlePtr b = NewRle();
    ASSERT_TRUE(b->LoadFromMemory(block.data(), int(block.size())));
    std::vector<WORD> palette = TestPalette();
    b->SetPalette(palette.data(), 0);

    // Opaque drawing (flags 0) with the bitmap's own palette.
    Canvas()->DrawBitmap(pl.x, pl.y, b.get(), nullptr, 0);
    std::vector<WORD> want = ExpectedDraw(kW, kH, pic, palette.data(), pl.x, pl.y, Whole(), 255);
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), want, kW), "");

    // At the bitmap's alpha, within a clip rectangle, with another palette.
    PaintBackground(Surface());
    RECT clip{2, 1, 13, 10};
    Canvas()->SetClipRect(&clip);
    std::vector<WORD> other = TestPalette(7);
    b->SetAlpha(150);
    Canvas()->DrawBitmap(pl.x, pl.y, b.get(), other.data(), 1);
    want = ExpectedDraw(kW, kH, pic, other.data(), pl.x, pl.y, clip, 150);
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), want, kW), "");
}

INSTANTIATE_TEST_SUITE_P(Edges, PlacementTest, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement>& info) {
                             std::string n;
                             for (const char* c = info.param.name; *c; ++c) n += isalnum((unsigned char)*c) ? *c : '_';
                             return n;
                         });

TEST_F(CanvasTest, AlphaFlagsAndValues) {
    rlewriter::IndexedPicture pic = MixedPicture();
    std::vector<uint8_t> block = Encode(pic);
    RlePtr b = NewRle();
    ASSERT_TRUE(b->LoadFromMemory(block.data(), int(block.size())));
    std::vector<WORD> palette = TestPalette();
    b->SetPalette(palette.data(), 0);
    b->SetAlpha(50);
    EXPECT_EQ(b->GetAlpha(), 50);
    struct Case {
        int flags;
        int alpha;
        int effective;
    } cases[] = {
        {0, 50, 255},   // without the alpha flags the bitmap's alpha does not apply
        {4, 50, 255},   // nor with other bits
        {1, 50, 50}, {2, 50, 50}, {3, 50, 50}, {7, 50, 50},
        {7, 255, 255},  // full alpha draws as opaque
        {1, 0, 0},      // no alpha draws nothing
    };
    for (const Case& c : cases) {
        PaintBackground(Surface());
        b->SetAlpha(BYTE(c.alpha));
        Canvas()->DrawBitmap(1, 1, b.get(), nullptr, c.flags);
        std::vector<WORD> want = ExpectedDraw(kW, kH, pic, palette.data(), 1, 1, Whole(), c.effective);
        EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), want, kW), "") << "flags " << c.flags << " alpha " << c.alpha;
    }
}

TEST_F(CanvasTest, BlendMatchesTheDocumentedRule) {
    // White over black at alpha 128: a5 = 16, each field half of its maximum, rounded down.
    auto c = NewCanvas(2, 1);
    c->canvas->Fill(0x0000);
    RECT r{0, 0, 1, 1};
    c->canvas->FillRect(&r, 0xFFFF, RASTER_FILL_BLEND, 128);
    EXPECT_EQ(c->canvas->GetPixel(0, 0), WORD((15 << 11) | (31 << 5) | 15));
    EXPECT_EQ(c->canvas->GetPixel(1, 0), 0x0000);
    // Black over white at 128 rounds toward black: 31 - 16 = 15.
    c->canvas->Fill(0xFFFF);
    c->canvas->FillRect(&r, 0x0000, RASTER_FILL_BLEND, 128);
    EXPECT_EQ(c->canvas->GetPixel(0, 0), WORD((15 << 11) | (31 << 5) | 15));
    // Every alpha, a few colour pairs: the module and the reference model agree.
    for (int a = 0; a <= 255; ++a) {
        for (WORD s : {WORD(0xF800), WORD(0x07E0), WORD(0x1234), WORD(0xFFFF)}) {
            c->canvas->Fill(0x8410);
            c->canvas->FillRect(&r, s, 3, a);
            ASSERT_EQ(c->canvas->GetPixel(0, 0), RefBlend(s, 0x8410, a)) << "alpha " << a;
        }
    }
}

TEST_F(CanvasTest, PalettesAndTransparentRuns) {
    rlewriter::IndexedPicture pic = MixedPicture();
    std::vector<uint8_t> block = Encode(pic);
    RlePtr b = NewRle();
    ASSERT_TRUE(b->LoadFromMemory(block.data(), int(block.size())));
    // Without any palette nothing is drawn.
    Canvas()->DrawBitmap(2, 2, b.get(), nullptr, 0);
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), Expect([](int, int, WORD old) { return old; }), kW), "");
    // A given palette serves without one on the bitmap; the transparent column, row and
    // trailing pixel keep the background.
    std::vector<WORD> palette = TestPalette(3);
    Canvas()->DrawBitmap(2, 2, b.get(), palette.data(), 0);
    std::vector<WORD> want = ExpectedDraw(kW, kH, pic, palette.data(), 2, 2, Whole(), 255);
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), want, kW), "");
    EXPECT_EQ(Canvas()->GetPixel(2, 3), Background(2, 3));  // key column
    EXPECT_EQ(Canvas()->GetPixel(5, 4), Background(5, 4));  // transparent row
    // A palette of fewer entries is padded with black.
    std::vector<WORD> three = {0x1111, 0x2222, 0x3333};
    b->SetPalette(three.data(), 3);
    ASSERT_NE(b->GetPalette(), nullptr);
    EXPECT_EQ(b->GetPalette()[2], 0x3333);
    EXPECT_EQ(b->GetPalette()[3], 0x0000);
    b->SetPalette(nullptr, 0);
    EXPECT_EQ(b->GetPalette(), nullptr);
}

TEST_F(CanvasTest, PlainBitmapsDrawAsTheyAre) {
    BitmapPtr src = NewBitmap(5, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) src->SetPixel(x, y, WORD(0x1000 + y * 16 + x));
    Canvas()->DrawBitmap(13, -1, src.get(), nullptr, 0);
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), Expect([](int x, int y, WORD old) {
                                  int bx = x - 13, by = y + 1;
                                  return (bx >= 0 && bx < 5 && by >= 0 && by < 4) ? WORD(0x1000 + by * 16 + bx) : old;
                              }),
                              kW),
              "");
    // At the source's alpha.
    PaintBackground(Surface());
    src->SetAlpha(64);
    Canvas()->DrawBitmap(0, 0, src.get(), nullptr, 3);
    EXPECT_EQ(Canvas()->GetPixel(1, 1), RefBlend(WORD(0x1000 + 16 + 1), Background(1, 1), 64));
}

TEST_F(CanvasTest, FillsLinesAndFrames) {
    RECT r{-5, 3, 4, 6};
    Canvas()->FillRect(&r, 0x07E0, RASTER_FILL_COPY, 17);  // mode 0 ignores the alpha
    Canvas()->DrawLine(2, 10, 30, 10, 0xF800);              // horizontal, past the right edge
    Canvas()->DrawLine(15, -4, 15, 1, 0x001F);              // vertical, over the top
    Canvas()->DrawLine(8, 0, 11, 3, 0xFFFF);                // diagonal
    RECT frame{9, 6, 13, 9};
    Canvas()->DrawRect(&frame, 0x0841);
    auto want = Expect([&](int x, int y, WORD old) -> WORD {
        if (x >= 9 && x < 13 && y >= 6 && y < 9 && (x == 9 || x == 12 || y == 6 || y == 8)) return 0x0841;
        if (x >= 8 && x <= 11 && y == x - 8) return 0xFFFF;
        if (x == 15 && y <= 1) return 0x001F;
        if (y == 10 && x >= 2) return 0xF800;
        if (x < 4 && y >= 3 && y < 6) return 0x07E0;
        return old;
    });
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), want, kW), "");
    // A null rectangle fills the clip rectangle; pixels and lines keep to it too.
    PaintBackground(Surface());
    RECT clip{4, 4, 8, 6};
    Canvas()->SetClipRect(&clip);
    Canvas()->FillRect(nullptr, 0x1234, 0, 0);
    Canvas()->SetPixel(0, 0, 0xFFFF);
    Canvas()->DrawLine(-100000000, -100000000, 100000000, 100000000, 0xABCD);  // very long, diagonal
    want = Expect([&](int x, int y, WORD old) -> WORD {
        if (x >= 4 && x < 8 && y >= 4 && y < 6) return (x == y) ? 0xABCD : 0x1234;
        return old;
    });
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), want, kW), "");
    RECT got;
    Canvas()->GetClipRect(&got);
    EXPECT_EQ(got.left, 4);
    EXPECT_EQ(got.bottom, 6);
    // A clip partly outside is taken within the surface; null restores the whole surface.
    RECT wide{-5, -5, 100, 3};
    Canvas()->SetClipRect(&wide);
    Canvas()->GetClipRect(&got);
    EXPECT_EQ(got.left, 0);
    EXPECT_EQ(got.right, kW);
    EXPECT_EQ(got.bottom, 3);
    Canvas()->SetClipRect(nullptr);
    Canvas()->GetClipRect(&got);
    EXPECT_EQ(got.right, kW);
    EXPECT_EQ(got.bottom, kH);
}

TEST_F(CanvasTest, SaveUnderAndRestore) {
    // The cursor's round trip: save the pixels under a rectangle, draw over them, put them back.
    BitmapPtr save = NewBitmap(100, 100);
    std::vector<WORD> before = ReadPixels(Canvas());
    ASSERT_TRUE(save->Blit(0, 0, 6, 5, Surface(), 11, 9, 0));  // partly outside: clipped to 5 x 3
    RECT r{11, 9, 17, 14};
    Canvas()->FillRect(&r, 0xFFFF, 0, 255);
    ASSERT_TRUE(Surface()->Blit(11, 9, 6, 5, save.get(), 0, 0, 0));
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), before, kW), "");
    EXPECT_EQ(save->GetPixel(4, 2), Background(15, 11));
    EXPECT_EQ(save->GetPixel(5, 0), 0);  // beyond the surface: not copied
    // A blit within one bitmap, overlapping, copies as if through a buffer.
    ASSERT_TRUE(Surface()->Blit(2, 1, 8, 6, Surface(), 0, 0, 0));
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), Expect([&](int x, int y, WORD old) {
                                  bool in = x >= 2 && x < 10 && y >= 1 && y < 7;
                                  return in ? before[size_t(y - 1) * kW + size_t(x - 2)] : old;
                              }),
                              kW),
              "");
    // Run-length sources and null sources are not blitted.
    RlePtr rle = NewRle();
    EXPECT_FALSE(save->Blit(0, 0, 4, 4, rle.get(), 0, 0, 0));
    EXPECT_FALSE(save->Blit(0, 0, 4, 4, nullptr, 0, 0, 0));
}

TEST_F(CanvasTest, BlitsBetweenCanvases) {
    auto other = NewCanvas(8, 8);
    other->canvas->Fill(0x5555);
    Canvas()->BlitCanvas(12, 10, 8, 8, other->canvas.get(), 0, 0, 0);
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()),
                              Expect([](int x, int y, WORD old) { return (x >= 12 && y >= 10) ? WORD(0x5555) : old; }), kW),
              "");
    other->surface->SetAlpha(128);
    Canvas()->BlitCanvas(0, 0, 1, 1, other->canvas.get(), 0, 0, 1);
    EXPECT_EQ(Canvas()->GetPixel(0, 0), RefBlend(0x5555, Background(0, 0), 128));
    Canvas()->BlitCanvas(0, 0, 4, 4, nullptr, 0, 0, 0);  // nothing
}

TEST_F(CanvasTest, RowsAndLockGiveThePixels) {
    EXPECT_EQ(Canvas()->GetWidth(), kW);
    EXPECT_EQ(Canvas()->GetHeight(), kH);
    EXPECT_EQ(Canvas()->GetPitch(), kW);
    WORD* row = Canvas()->GetRow(3);
    ASSERT_NE(row, nullptr);
    for (int x = 0; x < kW; ++x) EXPECT_EQ(row[x], Background(x, 3));
    EXPECT_EQ(Canvas()->GetRow(-1), nullptr);
    EXPECT_EQ(Canvas()->GetRow(kH), nullptr);
    RasterImageInfo info;
    ASSERT_TRUE(Canvas()->Lock(&info));
    EXPECT_EQ(info.kind, RASTER_BITMAP_PLAIN);
    EXPECT_EQ(info.bits + 3 * info.pitch, row);
    Canvas()->Unlock();
    // Clear starts a frame: black, and an empty invalidation record.
    Canvas()->InvalidateAll();
    Canvas()->Clear();
    EXPECT_EQ(Canvas()->GetInvalidCount(), 0);
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), std::vector<WORD>(kW * kH, 0), kW), "");
}

TEST_F(CanvasTest, CanvasWithoutSurfaceDoesNothing) {
    ICanvas* raw = nullptr;
    ASSERT_TRUE(Api().createCanvas(1, &raw, nullptr));
    CanvasPtr c(raw);
    EXPECT_EQ(c->GetWidth(), 0);
    EXPECT_EQ(c->GetRow(0), nullptr);
    EXPECT_EQ(c->GetPixel(0, 0), 0);
    RasterImageInfo info;
    EXPECT_FALSE(c->Lock(&info));
    RECT r{0, 0, 5, 5};
    c->FillRect(&r, 1, 0, 0);
    c->DrawLine(0, 0, 5, 5, 1);
    c->DrawText(0, 0, "x", 1);
    c->Clear();
    c->Present(nullptr, 0, 0, 0, 0, 800, 600);
    c->Invalidate(nullptr);  // the whole of nothing
    EXPECT_EQ(c->GetInvalidCount(), 0);
    // A run-length surface is no surface.
    RlePtr rle = NewRle();
    c->SetSurface(rle.get());
    EXPECT_EQ(c->GetWidth(), 0);
    c->SetSurface(nullptr);
}

TEST_F(CanvasTest, InvalidationRecord) {
    EXPECT_EQ(Canvas()->GetInvalidCount(), 0);
    RECT bounds;
    EXPECT_FALSE(Canvas()->GetInvalidBounds(&bounds));
    RECT a{-10, 2, 5, 7}, empty{4, 4, 4, 9}, inverted{9, 9, 3, 3}, b{20, -3, 40, 1};
    Canvas()->Invalidate(&a);
    Canvas()->Invalidate(&empty);
    Canvas()->Invalidate(&inverted);
    Canvas()->Invalidate(&b);
    Canvas()->Invalidate(nullptr);
    ASSERT_EQ(Canvas()->GetInvalidCount(), 3);
    RECT got;
    ASSERT_TRUE(Canvas()->GetInvalidRect(0, &got));
    EXPECT_EQ(got.left, -10);  // kept as given, not clipped
    EXPECT_EQ(got.bottom, 7);
    ASSERT_TRUE(Canvas()->GetInvalidRect(1, &got));
    EXPECT_EQ(got.right, 40);
    ASSERT_TRUE(Canvas()->GetInvalidRect(2, &got));
    EXPECT_EQ(got.right, kW);
    EXPECT_EQ(got.bottom, kH);
    EXPECT_FALSE(Canvas()->GetInvalidRect(3, &got));
    EXPECT_FALSE(Canvas()->GetInvalidRect(-1, &got));
    ASSERT_TRUE(Canvas()->GetInvalidBounds(&bounds));
    EXPECT_EQ(bounds.left, -10);
    EXPECT_EQ(bounds.top, -3);
    EXPECT_EQ(bounds.right, 40);
    EXPECT_EQ(bounds.bottom, kH);
    Canvas()->ResetInvalid();
    EXPECT_EQ(Canvas()->GetInvalidCount(), 0);
    // One more than the record holds folds it into the bounds of them all.
    for (int i = 0; i < RASTER_INVALID_CAP; ++i) {
        RECT r{i, 0, i + 1, 1};
        Canvas()->Invalidate(&r);
    }
    EXPECT_EQ(Canvas()->GetInvalidCount(), RASTER_INVALID_CAP);
    RECT last{0, 5, 2, 6};
    Canvas()->Invalidate(&last);
    ASSERT_EQ(Canvas()->GetInvalidCount(), 1);
    ASSERT_TRUE(Canvas()->GetInvalidRect(0, &got));
    EXPECT_EQ(got.left, 0);
    EXPECT_EQ(got.top, 0);
    EXPECT_EQ(got.right, RASTER_INVALID_CAP);
    EXPECT_EQ(got.bottom, 6);
    // Drawing does not invalidate by itself.
    Canvas()->ResetInvalid();
    Canvas()->Fill(0);
    EXPECT_EQ(Canvas()->GetInvalidCount(), 0);
}

struct HookLog {
    int calls = 0;
    ITTFont* font = nullptr;
    std::string text;
    RECT clip{};
    BOOL answer = TRUE;
};

BOOL TextHook(void* context, const RasterTextTarget* target, ITTFont* font, int x, int y, const char* text, WORD colour,
              int) {
    HookLog* log = static_cast<HookLog*>(context);
    ++log->calls;
    log->font = font;
    log->text = text;
    log->clip = target->clip;
    if (log->answer && x >= target->clip.left && x < target->clip.right && y >= target->clip.top &&
        y < target->clip.bottom)
        target->bits[size_t(y) * size_t(target->pitch) + size_t(x)] = colour;
    return log->answer;
}

TEST_F(CanvasTest, TextIsRecordedAndDrawn) {
    // Built-in font: "A" is a 4 x 7 block at (1, 3) of its 6 x 12 cell; the space draws
    // nothing; a double-byte character is a 10 x 10 block in a 12 x 12 cell.
    Canvas()->DrawText(0, 0, "A \xB0\xA1", 0xFFFF);
    auto want = Expect([](int x, int y, WORD old) -> WORD {
        if (x >= 1 && x < 5 && y >= 3 && y < 10) return 0xFFFF;
        if (x >= 13 && x < 16 && y >= 1 && y < 11) return 0xFFFF;
        return old;
    });
    EXPECT_EQ(FirstDifference(ReadPixels(Canvas()), want, kW), "");
    ASSERT_EQ(Api().textCount(), 1);
    RasterTextRecord rec;
    ASSERT_TRUE(Api().textGet(0, &rec));
    EXPECT_STREQ(rec.text, "A \xB0\xA1");
    EXPECT_EQ(rec.target, Canvas());
    EXPECT_EQ(rec.font, nullptr);
    EXPECT_EQ(rec.colour, 0xFFFF);

    // The surface's text operation with a font goes to the hook, which draws.
    HookLog log;
    Api().setTextHook(&TextHook, &log);
    ITTFont* font = reinterpret_cast<ITTFont*>(&log);
    PaintBackground(Surface());
    EXPECT_TRUE(Surface()->DrawText(font, 2, 3, "Ping: 5", 0x1234, 1));
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.font, font);
    EXPECT_EQ(log.text, "Ping: 5");
    EXPECT_EQ(Canvas()->GetPixel(2, 3), 0x1234);
    EXPECT_EQ(Canvas()->GetPixel(3, 6), Background(3, 6));  // the built-in font stayed out
    ASSERT_EQ(Api().textCount(), 2);
    ASSERT_TRUE(Api().textGet(1, &rec));
    EXPECT_EQ(rec.flags, 1);
    EXPECT_EQ(rec.target, Surface());
    // A hook that declines leaves the text to the built-in font; the clip goes to the hook.
    log.answer = FALSE;
    RECT clip{0, 0, 8, 8};
    Canvas()->SetClipRect(&clip);
    Canvas()->DrawText(0, 0, "A", 0x0F0F);
    EXPECT_EQ(log.clip.right, 8);
    EXPECT_EQ(Canvas()->GetPixel(1, 3), 0x0F0F);
}

TEST_F(CanvasTest, TextRecordKeepsTheLatestAndCutsLongTexts) {
    std::string longText(300, 'a');
    longText[254] = '\xB0';  // a double-byte character across the cut
    longText[255] = '\xA1';
    Canvas()->DrawText(0, 0, longText.c_str(), 1);
    RasterTextRecord rec;
    ASSERT_TRUE(Api().textGet(0, &rec));
    EXPECT_EQ(strlen(rec.text), 254u);  // cut before the character, terminated
    for (int i = 0; i < RASTER_TEXT_RECORD_CAP + 5; ++i) {
        std::string t = std::to_string(i);
        Canvas()->DrawText(200, 200, t.c_str(), 1);
    }
    ASSERT_EQ(Api().textCount(), RASTER_TEXT_RECORD_CAP);
    ASSERT_TRUE(Api().textGet(0, &rec));
    EXPECT_STREQ(rec.text, "5");  // the oldest kept: records 6 to 1029 of 1030
    ASSERT_TRUE(Api().textGet(RASTER_TEXT_RECORD_CAP - 1, &rec));
    EXPECT_EQ(std::string(rec.text), std::to_string(RASTER_TEXT_RECORD_CAP + 4));
    EXPECT_FALSE(Api().textGet(RASTER_TEXT_RECORD_CAP, &rec));
}

// A draw record as text, field by field, so that a mismatch names the field.
std::string Describe(const RasterDrawRecord& r) {
    char text[320];
    snprintf(text, sizeof text,
             "canvas %p source %p palette %p op %d kind %d source %dx%d at (%d, %d) size %dx%d from (%d, %d) "
             "flags %d alpha %d drawn %d",
             r.canvas, r.source, static_cast<const void*>(r.palette), r.op, r.kind, r.sourceWidth, r.sourceHeight,
             r.x, r.y, r.width, r.height, r.sx, r.sy, r.flags, r.alpha, r.drawn);
    return text;
}

std::vector<std::string> DrawRecords() {
    std::vector<std::string> out;
    const int n = Api().drawCount();
    for (int i = 0; i < n; ++i) {
        RasterDrawRecord r;
        memset(&r, 0xA5, sizeof r);
        if (!Api().drawGet(i, &r)) break;
        out.push_back(Describe(r));
    }
    return out;
}

TEST_F(CanvasTest, DrawRecordHoldsTheBitmapsDrawnOntoCanvasesWhileOn) {
    ASSERT_NE(Api().recordDraws, nullptr);
    ASSERT_NE(Api().drawCount, nullptr);
    ASSERT_NE(Api().drawGet, nullptr);
    rlewriter::IndexedPicture pic = MixedPicture();
    std::vector<uint8_t> block = Encode(pic);
    RlePtr rle = NewRle();
    ASSERT_TRUE(rle->LoadFromMemory(block.data(), int(block.size())));
    std::vector<WORD> palette = TestPalette();
    rle->SetAlpha(90);
    RlePtr empty = NewRle();  // nothing loaded: no image info
    BitmapPtr plain = NewBitmap(4, 3);
    plain->SetAlpha(40);
    auto other = NewCanvas(8, 8);
    ICanvas* bare = nullptr;  // a canvas without a surface
    ASSERT_TRUE(Api().createCanvas(1, &bare, nullptr));
    CanvasPtr bareOwner(bare);

    // Off at load (and after the fixture's reset): nothing is recorded.
    Canvas()->DrawBitmap(1, 1, rle.get(), palette.data(), 7);
    EXPECT_EQ(Api().drawCount(), 0);

    Api().recordDraws(1);
    Canvas()->DrawBitmap(2, 3, rle.get(), palette.data(), 7);
    Canvas()->DrawBitmap(-3, 20, plain.get(), nullptr, 4);       // wholly outside: drawn, clipped away
    Canvas()->Blit(5, 6, 3, 2, plain.get(), 1, 1, 1);
    Canvas()->BlitCanvas(1, 2, 6, 5, other->canvas.get(), 2, 3, 0);
    Canvas()->Blit(0, 0, 4, 4, rle.get(), 0, 0, 0);              // a run-length source is not blitted
    Canvas()->DrawBitmap(0, 0, empty.get(), palette.data(), 0);  // nor drawn without its runs
    bare->DrawBitmap(7, 8, rle.get(), nullptr, 0);               // nor onto a canvas without pixels
    Surface()->DrawBitmap(0, 0, rle.get(), palette.data(), 0);   // into a bitmap: not a canvas draw
    Canvas()->BlitCanvas(0, 0, 2, 2, nullptr, 0, 0, 0);          // no source canvas: nothing asked
    const RasterDrawRecord expected[] = {
        {Canvas(), rle.get(), palette.data(), RASTER_DRAWN_BITMAP, RASTER_BITMAP_RLE, 9, 7, 2, 3, 9, 7, 0, 0, 7, 90, 1},
        {Canvas(), plain.get(), nullptr, RASTER_DRAWN_BITMAP, RASTER_BITMAP_PLAIN, 4, 3, -3, 20, 4, 3, 0, 0, 4, 255, 1},
        {Canvas(), plain.get(), nullptr, RASTER_DRAWN_BLIT, RASTER_BITMAP_PLAIN, 4, 3, 5, 6, 3, 2, 1, 1, 1, 40, 1},
        {Canvas(), other->surface.get(), nullptr, RASTER_DRAWN_CANVAS, RASTER_BITMAP_PLAIN, 8, 8, 1, 2, 6, 5, 2, 3, 0,
         255, 1},
        {Canvas(), rle.get(), nullptr, RASTER_DRAWN_BLIT, RASTER_BITMAP_RLE, 9, 7, 0, 0, 4, 4, 0, 0, 0, 255, 0},
        {Canvas(), empty.get(), palette.data(), RASTER_DRAWN_BITMAP, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0},
        {bare, rle.get(), nullptr, RASTER_DRAWN_BITMAP, RASTER_BITMAP_RLE, 9, 7, 7, 8, 9, 7, 0, 0, 0, 255, 0},
    };
    std::vector<std::string> wanted;
    for (const RasterDrawRecord& e : expected) wanted.push_back(Describe(e));
    EXPECT_EQ(DrawRecords(), wanted);
    RasterDrawRecord r;
    EXPECT_FALSE(Api().drawGet(int(wanted.size()), &r));
    EXPECT_FALSE(Api().drawGet(-1, &r));

    // Stopped, it keeps what it holds and records nothing more; started again, it starts empty.
    Api().recordDraws(0);
    Canvas()->DrawBitmap(2, 3, rle.get(), palette.data(), 7);
    EXPECT_EQ(Api().drawCount(), int(wanted.size()));
    Api().recordDraws(1);
    EXPECT_EQ(Api().drawCount(), 0);
    Canvas()->DrawBitmap(2, 3, rle.get(), palette.data(), 7);
    EXPECT_EQ(Api().drawCount(), 1);
    // The reset empties it and switches it off.
    Api().reset();
    EXPECT_EQ(Api().drawCount(), 0);
    Canvas()->DrawBitmap(2, 3, rle.get(), palette.data(), 7);
    EXPECT_EQ(Api().drawCount(), 0);
}

TEST_F(CanvasTest, DrawRecordKeepsTheLatest) {
    BitmapPtr plain = NewBitmap(2, 2);
    Api().recordDraws(1);
    for (int i = 0; i < RASTER_DRAW_RECORD_CAP + 5; ++i) Canvas()->DrawBitmap(i, 0, plain.get(), nullptr, 0);
    ASSERT_EQ(Api().drawCount(), RASTER_DRAW_RECORD_CAP);
    RasterDrawRecord r;
    ASSERT_TRUE(Api().drawGet(0, &r));
    EXPECT_EQ(r.x, 5);  // the oldest kept: draws 6 to CAP + 5
    ASSERT_TRUE(Api().drawGet(RASTER_DRAW_RECORD_CAP - 1, &r));
    EXPECT_EQ(r.x, RASTER_DRAW_RECORD_CAP + 4);
    EXPECT_FALSE(Api().drawGet(RASTER_DRAW_RECORD_CAP, &r));
}

struct PresentLog {
    int calls = 0;
    int dx = 0, dy = 0, width = 0, height = 0;
    WORD first = 0;
};

void PresentHook(void* context, HDC, int dx, int dy, const WORD* bits, int, int width, int height) {
    PresentLog* log = static_cast<PresentLog*>(context);
    ++log->calls;
    log->dx = dx;
    log->dy = dy;
    log->width = width;
    log->height = height;
    log->first = bits[0];
}

TEST_F(CanvasTest, PresentIsClippedToTheSurfaceAndRecorded) {
    PresentLog log;
    Api().setPresentHook(&PresentHook, &log);
    Canvas()->Present(nullptr, 100, 50, -2, 3, 10, 20);
    ASSERT_EQ(log.calls, 1);
    EXPECT_EQ(log.dx, 102);  // the destination moves with the clipped left edge
    EXPECT_EQ(log.dy, 50);
    EXPECT_EQ(log.width, 8);
    EXPECT_EQ(log.height, kH - 3);
    EXPECT_EQ(log.first, Background(0, 3));
    ASSERT_EQ(Api().presentCount(), 1);
    RasterPresentRecord rec;
    ASSERT_TRUE(Api().presentGet(0, &rec));
    EXPECT_EQ(rec.canvas, Canvas());
    EXPECT_EQ(rec.sx, 0);
    EXPECT_EQ(rec.sy, 3);
    EXPECT_EQ(rec.width, 8);
    // Wholly outside: nothing presented.
    Canvas()->Present(nullptr, 0, 0, kW, 0, 10, 10);
    Canvas()->Present(nullptr, 0, 0, 0, 0, 0, 10);
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(Api().presentCount(), 1);
}

}  // namespace
