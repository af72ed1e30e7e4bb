// GDI: regions built and combined, DIB sections and their pixels, raster operations between
// bitmaps of different depths, stretching, selection rules, module resources, and (POSIX)
// drawing onto a window's surface.
#include "windowing_support.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

using namespace wintest;

namespace {

// ---- regions ---------------------------------------------------------------------------
std::vector<RECT> RectsOf(HRGN r) {
    // Asks for the size first: with a null buffer GetRegionData only answers how many bytes it
    // needs, and the second call fills a buffer of exactly that size.
    DWORD size = GetRegionData(r, 0, nullptr);
    std::vector<char> buf(size);
    auto* data = reinterpret_cast<RGNDATA*>(buf.data());
    if (GetRegionData(r, size, data) != size) return {};
    // The rectangles follow the header directly, nCount of them, sorted from top to bottom and
    // within a band from left to right. The expected texts in the tests rely on that order.
    const RECT* rects = reinterpret_cast<const RECT*>(data->Buffer);
    return std::vector<RECT>(rects, rects + data->rdh.nCount);
}

// Writes each rectangle as "(left top right bottom)" with nothing in between, so one string
// comparison checks the number, the order and the exact split of the rectangles.
std::string Text(const std::vector<RECT>& rects) {
    std::string s;
    for (const RECT& r : rects)
        s += "(" + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
             std::to_string(r.bottom) + ")";
    return s;
}

// The type is the return value expected from CombineRgn: NULLREGION, SIMPLEREGION for one
// rectangle, or COMPLEXREGION for more.
struct CombineCase {
    int mode;
    int type;
    const char* rects;
};

TEST(Regions, CombineOverlappingRectangles) {
    // The two squares split the plane into bands at y = 5 and y = 10. For RGN_OR the band 0-5
    // covers x 0-10, the band 5-10 covers 0-15 and the band 10-15 covers 5-15. RGN_XOR takes the
    // shared square out of the middle band, which leaves two pieces there, 0-5 and 10-15.
    const CombineCase cases[] = {
        {RGN_AND, SIMPLEREGION, "(5 5 10 10)"},
        {RGN_OR, COMPLEXREGION, "(0 0 10 5)(0 5 15 10)(5 10 15 15)"},
        {RGN_XOR, COMPLEXREGION, "(0 0 10 5)(0 5 5 10)(10 5 15 10)(5 10 15 15)"},
        {RGN_DIFF, COMPLEXREGION, "(0 0 10 5)(0 5 5 10)"},
        {RGN_COPY, SIMPLEREGION, "(0 0 10 10)"},
    };
    HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15);
    for (const CombineCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        // CombineRgn needs an existing region to write into, so an empty one is made first; what
        // it held before is replaced.
        HRGN d = CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.type);
        EXPECT_EQ(Text(RectsOf(d)), c.rects);
        DeleteObject(d);
    }
    // Combining into one of the sources works too.
    EXPECT_EQ(CombineRgn(a, a, b, RGN_AND), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.bottom, 10);
    DeleteObject(a);
    DeleteObject(b);
}

TEST(Regions, BandsJoinAndEmptiness) {
    HRGN top = CreateRectRgn(0, 0, 10, 5), bottom = CreateRectRgn(0, 5, 10, 9), d = CreateRectRgn(0, 0, 0, 0);
    // Touching bands with the same rows become one rectangle.
    EXPECT_EQ(CombineRgn(d, top, bottom, RGN_OR), SIMPLEREGION);
    // Rows 0-5 and 5-9 both span x 0-10, so the seam at y = 5 disappears.
    EXPECT_EQ(Text(RectsOf(d)), "(0 0 10 9)");
    // Disjoint: AND is empty; DIFF of a region with itself is empty.
    HRGN distant = CreateRectRgn(50, 50, 60, 60);
    EXPECT_EQ(CombineRgn(d, top, distant, RGN_AND), NULLREGION);
    EXPECT_EQ(CombineRgn(d, top, top, RGN_DIFF), NULLREGION);
    EXPECT_TRUE(RectsOf(d).empty());
    // A rectangle given the wrong way round is put right; one without area is empty.
    HRGN inv = CreateRectRgn(10, 10, 0, 0), flat = CreateRectRgn(0, 0, 0, 5);
    RECT box;
    EXPECT_EQ(GetRgnBox(inv, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);
    EXPECT_EQ(GetRgnBox(flat, &box), NULLREGION);
    // Right and bottom edges are outside.
    EXPECT_TRUE(PtInRegion(top, 0, 0));
    EXPECT_TRUE(PtInRegion(top, 9, 4));
    EXPECT_FALSE(PtInRegion(top, 10, 4));
    EXPECT_FALSE(PtInRegion(top, 9, 5));
    // The probe shares just the pixel (9, 4) with the region. Starting it at x = 10 instead moves
    // it completely outside, because the right edge does not belong to the region.
    RECT probe{9, 4, 20, 20};
    EXPECT_TRUE(RectInRegion(top, &probe));
    probe = RECT{10, 0, 20, 20};
    EXPECT_FALSE(RectInRegion(top, &probe));
    // Offset and equality.
    EXPECT_EQ(OffsetRgn(top, 3, 4), SIMPLEREGION);
    // (0 0 10 5) moved by (3, 4) is (3 4 13 9).
    HRGN moved = CreateRectRgn(3, 4, 13, 9);
    EXPECT_TRUE(EqualRgn(top, moved));
    EXPECT_TRUE(SetRectRgn(moved, 0, 0, 1, 1));
    EXPECT_FALSE(EqualRgn(top, moved));
    // Each handle is deleted exactly once; top is then used once more to show that a deleted
    // handle is recognised.
    for (HRGN r : {top, bottom, d, distant, inv, flat, moved}) EXPECT_TRUE(DeleteObject(r));
    EXPECT_EQ(GetRgnBox(top, &box), ERROR);  // deleted
}

// Rows of one-pixel-high runs, as a bitmap outline is turned into a region.
std::vector<char> RegionDataOf(const std::vector<RECT>& rects, DWORD countField) {
    // The count written to the header is a separate argument, so that a test can claim more
    // rectangles than the buffer holds. The buffer itself always fits the rectangles really given.
    std::vector<char> buf(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    auto* d = reinterpret_cast<RGNDATA*>(buf.data());
    d->rdh.dwSize = sizeof(RGNDATAHEADER);
    d->rdh.iType = RDH_RECTANGLES;
    d->rdh.nCount = countField;
    d->rdh.nRgnSize = 0;
    // The bounds are left empty, so the region's box has to be worked out from the rectangles; the
    // test with 3000 rows checks such a box.
    d->rdh.rcBound = RECT{0, 0, 0, 0};
    if (!rects.empty()) memcpy(d->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return buf;
}

TEST(Regions, ExtCreateRegionFromRuns) {
    // A plus sign: rows 0-1 one run, rows 2-3 two runs, rows 4-5 one wide run.
    std::vector<RECT> runs = {{2, 0, 4, 1}, {2, 1, 4, 2}, {0, 2, 2, 3}, {4, 2, 6, 3},
                              {0, 3, 2, 4}, {4, 3, 6, 4}, {0, 4, 6, 5}, {0, 5, 6, 6}};
    std::vector<char> data = RegionDataOf(runs, static_cast<DWORD>(runs.size()));
    HRGN r = ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data()));
    ASSERT_NE(r, nullptr);
    // The eight runs become four rectangles: two rows with the same runs join into one band, so
    // for example (2 0 4 1) and (2 1 4 2) give (2 0 4 2).
    EXPECT_EQ(Text(RectsOf(r)), "(2 0 4 2)(0 2 2 4)(4 2 6 4)(0 4 6 6)");
    // The same made in chunks merged with RGN_OR.
    HRGN acc = nullptr;
    // Takes runs 0-2, 3-5 and 6-7, with std::min shortening the last chunk. The first cut falls in
    // the middle of row 2, whose left run ends one chunk and whose right run starts the next, so
    // merging has to complete a row as well as add new ones.
    for (size_t i = 0; i < runs.size(); i += 3) {
        std::vector<RECT> part(runs.begin() + static_cast<long>(i),
                               runs.begin() + static_cast<long>(std::min(runs.size(), i + 3)));
        std::vector<char> pd = RegionDataOf(part, static_cast<DWORD>(part.size()));
        HRGN p = ExtCreateRegion(nullptr, static_cast<DWORD>(pd.size()), reinterpret_cast<RGNDATA*>(pd.data()));
        ASSERT_NE(p, nullptr);
        if (!acc) {
            // The first chunk's region becomes the accumulator and is owned by acc from here on.
            // Later chunks are copied into it and deleted at once.
            acc = p;
        } else {
            CombineRgn(acc, acc, p, RGN_OR);
            DeleteObject(p);
        }
    }
    EXPECT_TRUE(EqualRgn(acc, r));
    // Many runs at once (more than one chunk of the outline walk).
    std::vector<RECT> many;
    // Neighbouring rows start at different columns, since y % 7 changes with every row, so no two
    // rows join and all 3000 rectangles stay. The box runs from the smallest start, 0, to the
    // largest end, 20 + 4 = 24.
    for (int y = 0; y < 3000; ++y) many.push_back(RECT{y % 7, y, 20 + y % 5, y + 1});
    std::vector<char> md = RegionDataOf(many, static_cast<DWORD>(many.size()));
    HRGN big = ExtCreateRegion(nullptr, static_cast<DWORD>(md.size()), reinterpret_cast<RGNDATA*>(md.data()));
    ASSERT_NE(big, nullptr);
    RECT box;
    EXPECT_EQ(GetRgnBox(big, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 24);
    EXPECT_EQ(box.bottom, 3000);
    // Row 4 spans x 4-24 and so holds 23; row 5 spans 5-20 and does not.
    EXPECT_TRUE(PtInRegion(big, 23, 4));
    EXPECT_FALSE(PtInRegion(big, 23, 5));
    // An empty list is an empty region; a header of the wrong size is refused.
    std::vector<char> none = RegionDataOf({}, 0);
    HRGN empty = ExtCreateRegion(nullptr, static_cast<DWORD>(none.size()), reinterpret_cast<RGNDATA*>(none.data()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GetRgnBox(empty, &box), NULLREGION);
    // The real header takes 32 bytes: four DWORDs and a RECT. The buffer can be spoiled now,
    // because r was built from it earlier and does not need it any more.
    reinterpret_cast<RGNDATA*>(data.data())->rdh.dwSize = 20;
    EXPECT_EQ(ExtCreateRegion(nullptr, static_cast<DWORD>(data.size()), reinterpret_cast<RGNDATA*>(data.data())), nullptr);
#if !defined(_WIN32)
    // More rectangles counted than bytes given: refused rather than read past the data.
    std::vector<char> lie = RegionDataOf(runs, 1000);
    // The header counts 1000 rectangles, the buffer has room for eight.
    EXPECT_EQ(ExtCreateRegion(nullptr, static_cast<DWORD>(lie.size()), reinterpret_cast<RGNDATA*>(lie.data())), nullptr);
#endif
    for (HRGN x : {r, acc, big, empty}) DeleteObject(x);
}

// ---- bitmaps -------------------------------------------------------------------------
struct Dib {
    // Owns a DIB section and a memory DC with the bitmap selected, so a test can reach the same
    // pixels through GDI calls on dc and directly through bits. A section that could not be made
    // leaves bmp null, which the tests check before drawing where it matters.
    HBITMAP bmp = nullptr;
    void* bits = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    Dib(int w, int h, int bpp, bool bitfields565) {
        // With BI_BITFIELDS the three colour masks are read from the memory right after the
        // header, so they must follow it without a gap. For BI_RGB they have no meaning and are
        // ignored.
        struct {
            BITMAPINFOHEADER h;
            DWORD masks[3];
        } bi;
        memset(&bi, 0, sizeof bi);
        bi.h.biSize = sizeof(BITMAPINFOHEADER);
        bi.h.biWidth = w;
        bi.h.biHeight = h;  // negative: top-down
        bi.h.biPlanes = 1;
        bi.h.biBitCount = static_cast<WORD>(bpp);
        bi.h.biCompression = bitfields565 ? BI_BITFIELDS : BI_RGB;
        bi.masks[0] = 0xF800;
        bi.masks[1] = 0x07E0;
        bi.masks[2] = 0x001F;
        bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        // Remembers the DC's own bitmap, which has to be selected again before this one can be
        // deleted.
        if (bmp) old = SelectObject(dc, bmp);
    }
    // The order matters: the bitmap is taken out of the DC first, then the DC goes, then the
    // bitmap. The pixel memory belongs to the bitmap and is gone with it, so bits must not be used
    // after this.
    ~Dib() {
        if (dc) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bmp) DeleteObject(bmp);
    }
    // Indexes count pixels in memory order, not picture coordinates: padding at the end of a row
    // counts, and in a bottom-up bitmap index 0 lies in the lowest row.
    WORD* W16() const { return static_cast<WORD*>(bits); }
    DWORD* D32() const { return static_cast<DWORD*>(bits); }
};

TEST(DibSections, Rgb565PixelsAndDescription) {
    Dib d(5, -2, 16, true);
    ASSERT_NE(d.bmp, nullptr);
    ASSERT_NE(d.bits, nullptr);
    EXPECT_EQ(d.W16()[0], 0);  // made zeroed
    // Rows are DWORD aligned: 5 pixels of 2 bytes take 12 bytes.
    d.W16()[0] = 0xF800;
    d.W16()[1] = (0x11 << 11) | (0x21 << 5) | 0x11;
    // A row of 12 bytes is 6 WORDs, so the second row starts at index 6 and not at 5; index 5 is
    // padding.
    d.W16()[6] = 0x001F;  // second row, first pixel
    // GDI may hold drawing back in a batch, so it is flushed whenever a test changes between
    // drawing calls and direct access to the pixels.
    GdiFlush();
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(255, 0, 0));
    // Widening repeats the high bits: 5-bit 0x11 is 0x8C, 6-bit 0x21 is 0x86.
    EXPECT_EQ(GetPixel(d.dc, 1, 0), RGB(0x8C, 0x86, 0x8C));
    EXPECT_EQ(GetPixel(d.dc, 0, 1), RGB(0, 0, 255));
    // Narrowing drops the low bits; SetPixel answers the colour as stored.
    EXPECT_EQ(SetPixel(d.dc, 2, 0, RGB(0x12, 0x34, 0x56)), RGB(0x10, 0x34, 0x52));
    GdiFlush();
    EXPECT_EQ(d.W16()[2], (2 << 11) | (0x0D << 5) | 0x0A);
    EXPECT_EQ(GetPixel(d.dc, 5, 0), CLR_INVALID);  // outside

    BITMAP bm;
    // The buffer size decides what GetObjectA writes: room for a BITMAP gives the short
    // description, room for a DIBSECTION adds the header and the masks. The return value is the
    // number of bytes written.
    ASSERT_EQ(GetObjectA(d.bmp, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 5);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmWidthBytes, 12);
    EXPECT_EQ(bm.bmBitsPixel, 16);
    EXPECT_EQ(bm.bmBits, d.bits);
    DIBSECTION ds;
    ASSERT_EQ(GetObjectA(d.bmp, sizeof ds, &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBitfields[0], 0xF800u);
    EXPECT_EQ(ds.dsBitfields[1], 0x07E0u);
    EXPECT_EQ(ds.dsBitfields[2], 0x001Fu);
    EXPECT_EQ(ds.dsBmih.biCompression, static_cast<DWORD>(BI_BITFIELDS));
    // Only the size of the height is compared, so the test does not depend on the sign reported
    // for a top-down section.
    EXPECT_EQ(labs(ds.dsBmih.biHeight), 2);
    // With no buffer the call answers the size of a BITMAP, even though this bitmap could fill a
    // DIBSECTION.
    EXPECT_EQ(GetObjectA(d.bmp, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
}

TEST(DibSections, BottomUpRowsAndDepths) {
    Dib up(3, 2, 32, false);  // bottom-up: the first row in memory is the picture's last
    ASSERT_NE(up.bmp, nullptr);
    SetPixel(up.dc, 1, 0, RGB(1, 2, 3));
    SetPixel(up.dc, 1, 1, RGB(4, 5, 6));
    GdiFlush();
    // Picture row 0 is the second row in memory, and a row is 3 DWORDs, so pixel (1, 0) is at
    // index 3 + 1. The mask drops the fourth byte, which holds no colour. In memory red is the
    // highest of the three colour bytes, whereas COLORREF has it lowest.
    EXPECT_EQ(up.D32()[3 + 1] & 0xFFFFFF, 0x010203u);
    EXPECT_EQ(up.D32()[1] & 0xFFFFFF, 0x040506u);
    Dib rgb(3, -1, 24, false);
    ASSERT_NE(rgb.bmp, nullptr);
    SetPixel(rgb.dc, 2, 0, RGB(10, 20, 30));
    GdiFlush();
    const BYTE* b = static_cast<const BYTE*>(rgb.bits);
    // Three bytes to a pixel put the pixel at x = 2 at byte 6.
    EXPECT_EQ(b[6], 30);  // blue, green, red
    EXPECT_EQ(b[7], 20);
    EXPECT_EQ(b[8], 10);
    // Unsupported descriptions are refused.
    BITMAPINFO bad;
    memset(&bad, 0, sizeof bad);
    bad.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bad.bmiHeader.biWidth = 4;
    bad.bmiHeader.biHeight = 4;
    bad.bmiHeader.biPlanes = 1;
    bad.bmiHeader.biBitCount = 13;
    // Starts as something other than null, so that the check below proves the failing call itself
    // cleared it.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST(Blits, DepthConversionsAndClipping) {
    Dib s16(4, -1, 16, true), d32(4, -1, 32, false);
    ASSERT_TRUE(s16.bmp && d32.bmp);
    s16.W16()[0] = 0xF800;
    s16.W16()[1] = (0x11 << 11) | (0x21 << 5) | 0x11;
    s16.W16()[2] = 0x0841;
    s16.W16()[3] = 0xFFFF;
    ASSERT_TRUE(BitBlt(d32.dc, 0, 0, 4, 1, s16.dc, 0, 0, SRCCOPY));
    GdiFlush();
    // The third pixel, 0x0841, holds red 1, green 2 and blue 1. Five-bit 1 widens to 8 and six-bit
    // 2 widens to 8, which makes the grey 0x080808.
    const DWORD want32[4] = {0xFF0000, 0x8C868C, 0x080808, 0xFFFFFF};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d32.D32()[i] & 0xFFFFFF, want32[i]) << i;
    d32.D32()[0] = 0xFF0000;
    d32.D32()[1] = 0x8C8C8C;
    d32.D32()[2] = 0x070707;
    d32.D32()[3] = 0x00FFFF;
    ASSERT_TRUE(BitBlt(s16.dc, 0, 0, 4, 1, d32.dc, 0, 0, SRCCOPY));
    GdiFlush();
    // 0x8C8C8C keeps 0x11, 0x23 and 0x11 and packs to 0x8C71. In 0x070707 red and blue fall below
    // one step of 8 and vanish, while green keeps one step of 4, which gives 0x0020.
    const WORD want16[4] = {0xF800, 0x8C71, 0x0020, 0x07FF};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s16.W16()[i], want16[i]) << i;

    // Partly outside the destination: the rest is drawn, the outside ignored.
    Dib a(4, -4, 32, false), b(4, -4, 32, false);
    // Gives each pixel its own value, so a pixel copied from the wrong place cannot pass for the
    // right one.
    for (int i = 0; i < 16; ++i) a.D32()[i] = 0x100000u * static_cast<DWORD>(i);
    // Only the upper left 2 x 2 pixels of the source still fit: source (0, 0) lands on (2, 2) and
    // source (1, 1) on (3, 3).
    ASSERT_TRUE(BitBlt(b.dc, 2, 2, 4, 4, a.dc, 0, 0, SRCCOPY));
    GdiFlush();
    EXPECT_EQ(b.D32()[2 * 4 + 2], a.D32()[0]);
    EXPECT_EQ(b.D32()[3 * 4 + 3], a.D32()[1 * 4 + 1]);
    EXPECT_EQ(b.D32()[0], 0u);
    // A source offset.
    ASSERT_TRUE(BitBlt(b.dc, 0, 0, 1, 1, a.dc, 3, 2, SRCCOPY));
    GdiFlush();
    EXPECT_EQ(b.D32()[0], a.D32()[2 * 4 + 3]);
}

// One source and one destination pixel with the expected result, all written the way a 32-bit DIB
// stores them, red in the highest colour byte.
struct RopCase {
    DWORD rop;
    DWORD src, dst;
    DWORD want;
};

TEST(Blits, RasterOperations) {
    // The results can be followed byte by byte: SRCAND gives F0 & 3C = 30, SRCPAINT joins F0 and
    // 00 to F0, SRCINVERT gives FF ^ 0F = F0 and 00 ^ 0F = 0F. BLACKNESS, WHITENESS, DSTINVERT and
    // PATCOPY must ignore the source pixel, although one is passed.
    const RopCase cases[] = {
        {SRCCOPY, 0x123456, 0xABCDEF, 0x123456},  {SRCAND, 0xF0F0F0, 0x3C3C3C, 0x303030},
        {SRCPAINT, 0xF00000, 0x0000F0, 0xF000F0}, {SRCINVERT, 0xFF00FF, 0x0F0F0F, 0xF00FF0},
        {BLACKNESS, 0x123456, 0xABCDEF, 0x000000}, {WHITENESS, 0x123456, 0xABCDEF, 0xFFFFFF},
        {DSTINVERT, 0x123456, 0x00FF00, 0xFF00FF}, {NOTSRCCOPY, 0x00FF00, 0x123456, 0xFF00FF},
        {PATCOPY, 0x123456, 0xABCDEF, 0x3080C0},  // the selected brush
    };
    Dib s(1, -1, 32, false), d(1, -1, 32, false);
    HBRUSH brush = CreateSolidBrush(RGB(0x30, 0x80, 0xC0));
    // Pattern operations take the brush from the destination DC, so it is selected there and not
    // into s.dc.
    HGDIOBJ oldBrush = SelectObject(d.dc, brush);
    for (const RopCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "rop " << c.rop);
        s.D32()[0] = c.src;
        d.D32()[0] = c.dst;
        ASSERT_TRUE(BitBlt(d.dc, 0, 0, 1, 1, s.dc, 0, 0, c.rop));
        GdiFlush();
        EXPECT_EQ(d.D32()[0] & 0xFFFFFF, c.want);
    }
    RECT r{0, 0, 1, 1};
    // FillRect uses the brush it is given; the coloured one is still selected in the DC and must
    // not show.
    EXPECT_NE(FillRect(d.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 0);
    GdiFlush();
    EXPECT_EQ(d.D32()[0] & 0xFFFFFF, 0xFFFFFFu);
    // The brush has to leave the DC before it can be deleted.
    SelectObject(d.dc, oldBrush);
    DeleteObject(brush);
}

TEST(Blits, StretchAndMirror) {
    Dib s(4, -1, 32, false), d(4, -1, 32, false);
    for (int i = 0; i < 4; ++i) s.D32()[i] = 0x111111u * static_cast<DWORD>(i + 1);
    // Two source pixels spread over four, so each is repeated once; the third and fourth source
    // pixels must not appear.
    ASSERT_TRUE(StretchBlt(d.dc, 0, 0, 4, 1, s.dc, 0, 0, 2, 1, SRCCOPY));
    GdiFlush();
    const DWORD doubled[4] = {0x111111, 0x111111, 0x222222, 0x222222};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.D32()[i] & 0xFFFFFF, doubled[i]) << i;
    // A negative extent runs from its start towards the left: (x + w - 1, -w) mirrors.
    ASSERT_TRUE(StretchBlt(d.dc, 3, 0, -4, 1, s.dc, 0, 0, 4, 1, SRCCOPY));
    GdiFlush();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.D32()[i] & 0xFFFFFF, 0x111111u * static_cast<DWORD>(4 - i)) << i;
    // Both mirrored copies give the same picture, so the first is wiped (4 pixels of 4 bytes) to
    // keep it from standing in for the second.
    memset(d.bits, 0, 16);
    // Here the source is walked backwards, starting at its last pixel, x = 3, instead of the
    // destination.
    ASSERT_TRUE(StretchBlt(d.dc, 0, 0, 4, 1, s.dc, 3, 0, -4, 1, SRCCOPY));
    GdiFlush();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d.D32()[i] & 0xFFFFFF, 0x111111u * static_cast<DWORD>(4 - i)) << i;
}

TEST(Blits, StretchDIBitsFromA565Picture) {
    // A canvas presents a top-down 5-6-5 picture this way.
    const int w = 3, h = 2;
    WORD pic[4 * h] = {0};  // rows of 4 pixels (the picture's pitch), 3 shown
    pic[0] = 0xF800;
    pic[1] = 0x07E0;
    pic[2] = 0x001F;
    pic[4] = 0xFFFF;
    struct {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } bmi;
    memset(&bmi, 0, sizeof bmi);
    bmi.h.biSize = sizeof(BITMAPINFOHEADER);
    // The width is the picture's pitch, not the part shown. Four 2-byte pixels are 8 bytes,
    // already DWORD aligned, so the rows of pic lie exactly where the header says.
    bmi.h.biWidth = 4;
    // A negative height means that the first row in memory is the top one.
    bmi.h.biHeight = -h;
    bmi.h.biPlanes = 1;
    bmi.h.biBitCount = 16;
    bmi.h.biCompression = BI_BITFIELDS;
    bmi.masks[0] = 0xF800;
    bmi.masks[1] = 0x07E0;
    bmi.masks[2] = 0x001F;
    Dib d(4, -3, 32, false);
    // Copies the 3 x 2 part to (1, 1). The return value counts the scan lines, not the pixels.
    int lines = StretchDIBits(d.dc, 1, 1, w, h, 0, 0, w, h, pic, reinterpret_cast<BITMAPINFO*>(&bmi), DIB_RGB_COLORS,
                              SRCCOPY);
    EXPECT_EQ(lines, h);
    GdiFlush();
    EXPECT_EQ(d.D32()[1 * 4 + 1] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(d.D32()[1 * 4 + 2] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(d.D32()[1 * 4 + 3] & 0xFFFFFF, 0x0000FFu);
    // pic[4] is the first pixel of the second row, so it lands at column 1, row 2 of the
    // destination.
    EXPECT_EQ(d.D32()[2 * 4 + 1] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(d.D32()[0], 0u);
}

TEST(Objects, SelectionRules) {
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(a, 8, 8);  // from a DC with its monochrome default
    BITMAP bm;
    ASSERT_EQ(GetObjectA(bmp, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
    // A memory DC starts out with a monochrome bitmap selected, and a compatible bitmap takes its
    // depth from what is selected, so this one has a single bit for each pixel.
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(bmp);
    HDC screen = GetDC(nullptr);
    bmp = CreateCompatibleBitmap(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    ASSERT_EQ(GetObjectA(bmp, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmBitsPixel, 32);
    // 8 pixels of 4 bytes make 32 bytes a row. A device-dependent bitmap has no memory the program
    // can reach, hence the null bmBits.
    EXPECT_EQ(bm.bmWidthBytes, 32);
    EXPECT_EQ(bm.bmBits, nullptr);
    EXPECT_EQ(GetObjectType(bmp), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(GetObjectType(a), static_cast<DWORD>(OBJ_MEMDC));

    HGDIOBJ first = SelectObject(a, bmp);
    ASSERT_NE(first, nullptr);  // the default bitmap
    // The refused selection returns null and leaves the bitmap where it is, in a.
    EXPECT_EQ(SelectObject(b, bmp), nullptr);  // one DC at a time
    // Deleting a selected bitmap is put off until it is deselected.
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_EQ(GetObjectA(bmp, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
    // Selecting the default bitmap again hands back bmp, and with that the deletion put off above
    // can take place, so the handle must not be used afterwards.
    EXPECT_EQ(SelectObject(a, first), bmp);
    DeleteDC(a);
    DeleteDC(b);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH)));  // stock objects stay
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

// ---- resources -------------------------------------------------------------------------
class Resources : public testing::Test {
protected:
    // On Windows the module has to carry these resources already; elsewhere they are registered
    // here under the same ids, so the tests themselves are the same on both.
    void SetUp() override {
        module = GetModuleHandleA(nullptr);
#if !defined(_WIN32)
        ASSERT_EQ(PlatResourceAddBitmapFile(module, MAKEINTRESOURCEA(501), PLAT_TEST_RESOURCES "/pattern24.bmp"), 1);
        ASSERT_EQ(PlatResourceAddIcon(module, MAKEINTRESOURCEA(224), nullptr, 0), 1);
        ASSERT_EQ(PlatResourceAddString(module, 61403, "Varda"), 1);
        ASSERT_EQ(PlatResourceAddString(module, 61404, "a text of twenty-six bytes"), 1);
#endif
    }
    void TearDown() override {
#if !defined(_WIN32)
        // Registered resources belong to the module and would outlive the test, so they are
        // dropped before the next SetUp adds them again.
        PlatResourceClear(module);
#endif
    }
    // The colour the test picture must have at (x, y), counted from the top left. For example (5,
    // 2) is red 32 * 5 + 16 = 176, green 64 * 2 + 32 = 160, blue 16 * 5 + 4 * 2 = 88. It is
    // defined for the 8 x 4 pixels of the picture.
    static COLORREF Pattern(int x, int y) { return RGB(32 * x + 16, 64 * y + 32, (16 * x + 4 * y) & 0xFF); }
    HINSTANCE module = nullptr;
};

TEST_F(Resources, BitmapsLoadWithTheirPixels) {
    HBITMAP b = LoadBitmapA(module, MAKEINTRESOURCEA(501));
    ASSERT_NE(b, nullptr);
    BITMAP bm;
    ASSERT_EQ(GetObjectA(b, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmHeight, 4);
    EXPECT_EQ(bm.bmBits, nullptr);  // device-dependent
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(GetPixel(dc, x, y), Pattern(x, y)) << x << "," << y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);

    // LR_CREATEDIBSECTION keeps the picture's own 24 bits and gives access to its memory, unlike
    // the device-dependent bitmap from LoadBitmapA.
    HBITMAP dib = static_cast<HBITMAP>(LoadImageA(module, MAKEINTRESOURCEA(501), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(dib, nullptr);
    DIBSECTION ds;
    ASSERT_EQ(GetObjectA(dib, sizeof ds, &ds), static_cast<int>(sizeof(DIBSECTION)));
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
    ASSERT_NE(ds.dsBm.bmBits, nullptr);
    const BYTE* first = static_cast<const BYTE*>(ds.dsBm.bmBits);  // bottom-up: the last row
    // The bytes are stored as blue, green, red, so they are handed to RGB in reverse. The expected
    // colour is red 16, green 224, blue 12.
    EXPECT_EQ(RGB(first[2], first[1], first[0]), Pattern(0, 3));
    DeleteObject(dib);

    HBITMAP file = static_cast<HBITMAP>(
        LoadImageA(nullptr, PLAT_TEST_RESOURCES "/pattern24.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(GetObjectA(file, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 8);
    DeleteObject(file);

    // Cleared first, so that a non-zero code afterwards can only come from the failed load.
    SetLastError(0);
    EXPECT_EQ(LoadBitmapA(module, MAKEINTRESOURCEA(999)), nullptr);
    EXPECT_NE(GetLastError(), 0u);
}

TEST_F(Resources, IconsCursorsAndStrings) {
    EXPECT_NE(LoadIconA(module, MAKEINTRESOURCEA(224)), nullptr);
    EXPECT_EQ(LoadIconA(module, MAKEINTRESOURCEA(225)), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);  // shared
    char buf[64];
    // The result counts the characters without the terminator.
    EXPECT_EQ(LoadStringA(module, 61403, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Varda");
    // A buffer of 7 bytes has room for 6 characters and the terminator, and the result counts what
    // was copied, not the full length of 26.
    EXPECT_EQ(LoadStringA(module, 61404, buf, 7), 6);  // cut to the buffer, terminated
    EXPECT_STREQ(buf, "a text");
    EXPECT_EQ(LoadStringA(module, 61405, buf, sizeof buf), 0);
}

#if !defined(_WIN32)
// ---- window surfaces (POSIX: what would be shown) -------------------------------------
TEST(WindowSurface, DrawingLandsInTheClientAreaAndRespectsTheRegion) {
    // A 12 x 12 window with a 1-pixel border leaves a 10 x 10 client area, which starts at (1, 1)
    // of the window.
    TestWindow w(WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 10, 10, 12, 12);
    // Handles the messages waiting since the window was made before anything is drawn, so that
    // they cannot paint over it later.
    Drain();
    Dib red(4, -4, 32, false);
    for (int i = 0; i < 16; ++i) red.D32()[i] = 0xFF0000;
    HDC dc = GetDC(w.hwnd);
    ASSERT_TRUE(BitBlt(dc, 0, 0, 4, 4, red.dc, 0, 0, SRCCOPY));
    ReleaseDC(w.hwnd, dc);
    unsigned px[12 * 12];
    // Coordinates here are those of the window, frame included, and the pixels come row by row, 12
    // to a row.
    ASSERT_EQ(PlatWindowReadPixels(w.hwnd, 0, 0, 12, 12, px), 1);
    EXPECT_EQ(px[0], 0u);                // the border is outside the client area
    EXPECT_EQ(px[1 * 12 + 1], 0xFF0000u);  // the client starts inside the 1-pixel border
    // The 4 x 4 square covers client pixels 0-3, which are window pixels 1-4, so (4, 4) is its
    // last pixel and (5, 5) is already outside.
    EXPECT_EQ(px[4 * 12 + 4], 0xFF0000u);
    EXPECT_EQ(px[5 * 12 + 5], 0u);
    // The window DC covers the frame; the window region clips it.
    HRGN rgn = CreateRectRgn(0, 0, 6, 12);
    // After a successful call the region belongs to the window, so rgn is neither used nor deleted
    // from here on.
    SetWindowRgn(w.hwnd, rgn, FALSE);
    dc = GetWindowDC(w.hwnd);
    RECT all{0, 0, 12, 12};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(w.hwnd, dc);
    ASSERT_EQ(PlatWindowReadPixels(w.hwnd, 0, 0, 12, 12, px), 1);
    EXPECT_EQ(px[0], 0xFFFFFFu);
    EXPECT_EQ(px[5 * 12 + 5], 0xFFFFFFu);
    // The region covers columns 0-5, so column 6 is the first that the fill must leave alone.
    EXPECT_EQ(px[5 * 12 + 6], 0u);
    // The default erase paints the class brush.
    HDC d2 = GetDC(w.hwnd);
    int type = SelectClipRgn(d2, nullptr);
    EXPECT_NE(type, ERROR);
    // Without a corner the clip is an L shape and no longer a single rectangle, which is why its
    // type changes to COMPLEXREGION.
    ExcludeClipRect(d2, 0, 0, 2, 2);
    RECT box;
    EXPECT_EQ(GetClipBox(d2, &box), COMPLEXREGION);
    ReleaseDC(w.hwnd, d2);
}

// The lines PLAT_DRAWN_FD asks for: what is read back from the pipe, line by line.
std::vector<std::string> DrawnLines(int fd) {
    // Reads until the pipe has nothing more to give. The read end is non-blocking, so an empty
    // pipe ends the loop instead of stopping the test. Text after the last newline is dropped, so
    // only complete lines are returned.
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) all.append(buf, static_cast<size_t>(n));
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(all.substr(start, end - start));
    return lines;
}
// Returns the third number of a "drawn" line. A line of another form gives -1, which no share from
// 0 to 1000 can be mistaken for.
int Permille(const std::string& line) {
    unsigned long long ns = 0, serial = 0;
    int permille = -1;
    return sscanf(line.c_str(), "drawn %llu %llu %d", &ns, &serial, &permille) == 3 ? permille : -1;
}

TEST(WindowSurface, DrawnLinesTellHowMuchOfTheClientAreaIsLit) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Several checks expect no output at all; with a blocking descriptor they would wait for ever
    // in read.
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    TestWindow w(WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 10, 10, 22, 22);  // 20 x 20 client area
    TestWindow child(WS_CHILD | WS_VISIBLE, 0, 0, 0, 10, 10, w.hwnd);
    Drain();
    // Throws away whatever creating the windows may have written, so that later counts start from
    // nothing.
    DrawnLines(fds[0]);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // One DC, one fill, one release: the checks below count on each such round giving exactly one
    // line when the output is on.
    auto fill = [&](HWND h, RECT r) {
        HDC dc = GetDC(h);
        FillRect(dc, &r, white);
        ReleaseDC(h, dc);
    };
    // Off while the setting is absent or not a writable descriptor.
    for (const char* value : {"", "0", "x", "99999", "3x", "-1"}) {
        // The value changes between two drawings of the same window, so it has to take effect at
        // the next drawing and not only at program start.
        setenv("PLAT_DRAWN_FD", value, 1);
        fill(w.hwnd, RECT{0, 0, 1, 1});
        EXPECT_TRUE(DrawnLines(fds[0]).empty()) << value;
    }
    setenv("PLAT_DRAWN_FD", std::to_string(fds[0]).c_str(), 1);  // the read end
    fill(w.hwnd, RECT{0, 0, 1, 1});
    EXPECT_TRUE(DrawnLines(fds[0]).empty());

    setenv("PLAT_DRAWN_FD", std::to_string(fds[1]).c_str(), 1);
    fill(w.hwnd, RECT{0, 0, 20, 20});  // the frame stays black
    fill(w.hwnd, RECT{0, 10, 20, 20});
    std::vector<std::string> lines = DrawnLines(fds[0]);
    ASSERT_EQ(lines.size(), 2u);
    // All 400 client pixels are white, so the share is 1000. Counting the black frame too would
    // give 400 of 22 * 22 = 484 pixels, or 826. The second fill paints white on white, still gets
    // its line and leaves the share as it is.
    EXPECT_EQ(Permille(lines[0]), 1000);
    EXPECT_EQ(Permille(lines[1]), 1000);
    // Black over half of it.
    HDC dc = GetDC(w.hwnd);
    RECT top{0, 0, 20, 10};
    FillRect(dc, &top, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(w.hwnd, dc);
    lines = DrawnLines(fds[0]);
    ASSERT_EQ(lines.size(), 1u);
    // The black half leaves 200 of 400 pixels lit, which is 500 in a thousand.
    EXPECT_EQ(Permille(lines[0]), 500);
    // A child window's drawing is not the top-level window's picture.
    fill(child.hwnd, RECT{0, 0, 10, 10});
    EXPECT_TRUE(DrawnLines(fds[0]).empty());
    // A reader that lags behind never holds the drawing up: lines are lost instead.
    for (int i = 0; i < 5000; ++i) fill(w.hwnd, RECT{0, 0, 1, 1});
    // Nothing was read during the 5000 fills, so the pipe filled up. The reader is this same
    // thread: a write that waited for room would never return.
    lines = DrawnLines(fds[0]);
    EXPECT_GT(lines.size(), 0u);
    EXPECT_LT(lines.size(), 5000u);
    // The setting goes before the descriptors are closed, so no drawing writes to a number that is
    // closed or has since been given to another file.
    unsetenv("PLAT_DRAWN_FD");
    fill(w.hwnd, RECT{0, 0, 1, 1});
    EXPECT_TRUE(DrawnLines(fds[0]).empty());
    close(fds[0]);
    close(fds[1]);
}
// ---- rows and spans against pixel by pixel (POSIX) -------------------------------------
// A region with an island, a hole, a staircase on the top left and a notch on the right edge,
// reaching over the window's frame.
HRGN OddRegion(int w, int h) {
    // Starts empty and is built up step by step. The order matters: the hole and the notch are cut
    // out after the body is in place, as an RGN_OR of the body afterwards would fill them again.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    auto add = [&](int l, int t, int rr, int b, int mode) {
        HRGN p = CreateRectRgn(l, t, rr, b);
        CombineRgn(r, r, p, mode);
        // CombineRgn copies what it needs, so each piece can be deleted straight away.
        DeleteObject(p);
    };
    add(0, 6, w, h - 3, RGN_OR);
    // Row i starts one pixel further left than the row above: row 0 at x = 6, row 5 at x = 1. No
    // two of these rows can join, so each stays a band of its own.
    for (int i = 0; i < 6; ++i) add(6 - i, i, w - 2, i + 1, RGN_OR);  // staircase
    add(3, h - 3, 9, h, RGN_OR);                                    // island below
    add(12, 10, 21, 17, RGN_DIFF);                                  // hole
    add(w - 4, 14, w, 18, RGN_DIFF);                                // notch
    add(w - 1, 30, w, 31, RGN_OR);
    return r;
}

// A picture of w x h pixels of the depth given, every pixel different.
void PaintPattern(void* bits, int w, int h, int bpp, int seed) {
    // Rows are padded to whole DWORDs. For 23 pixels of 24 bits that is 552 bits, or 69 bytes,
    // rounded up to 72. The padding is filled like the rest, so code that reads it as pixels shows
    // up as a difference.
    int pitch = ((w * bpp + 31) / 32) * 4;
    auto* bytes = static_cast<unsigned char*>(bits);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < pitch; ++i) bytes[y * pitch + i] = static_cast<unsigned char>((y * 31 + i * 7 + seed) * 13);
}

// A paletted DIB section (1 or 8 bits) with a colour table of its own.
struct PalDib {
    HBITMAP bmp = nullptr;
    void* bits = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    PalDib(int w, int h, int bpp) {
        // The colour table has to follow the header directly. It is declared with the 256 entries
        // an 8-bit bitmap needs; a 1-bit one uses the first two, as biClrUsed says.
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colors[256];
        } bi;
        memset(&bi, 0, sizeof bi);
        bi.h.biSize = sizeof(BITMAPINFOHEADER);
        bi.h.biWidth = w;
        bi.h.biHeight = h;
        bi.h.biPlanes = 1;
        bi.h.biBitCount = static_cast<WORD>(bpp);
        bi.h.biCompression = BI_RGB;
        bi.h.biClrUsed = 1u << bpp;
        // RGBQUAD lists blue, green, red. In the 8-bit table red is 3 * i cut to a byte, so entry
        // 100 gets 300 - 256 = 44.
        for (int i = 0; i < (1 << bpp); ++i)
            bi.colors[i] = bpp == 1 ? RGBQUAD{BYTE(i ? 0xE0 : 0x10), BYTE(i ? 0x30 : 0xC0), BYTE(0x77), 0}
                                    : RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
        bmp = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        if (bmp) old = SelectObject(dc, bmp);
    }
    // Same order as in Dib: deselect, delete the DC, then the bitmap.
    ~PalDib() {
        if (dc) {
            SelectObject(dc, old);
            DeleteDC(dc);
        }
        if (bmp) DeleteObject(bmp);
    }
};

// What one run of drawing leaves behind: the window's own pixels, the presenter's copy of them,
// and the two memory bitmaps. Runs are compared member by member, so the members may hold their
// colours in different formats.
struct Shot {
    std::vector<unsigned> window, presented, memory565, memory8;
};

// Runs one fixed sequence of drawing calls in pixel-by-pixel mode and takes the result as the
// reference, then repeats it with the row and span copies and expects the very same pixels. No
// expected colour is written down here, so an error made by both ways alike would not be noticed;
// the smaller tests above pin down the actual values.
TEST(WindowSurface, RowAndSpanCopiesGiveThePixelByPixelPixels) {
    const int ww = 47, wh = 39;
    TestWindow w(WS_POPUP | WS_BORDER | WS_VISIBLE, 0, 10, 10, ww, wh);  // 45 x 37 client at (1, 1)
    Drain();
    SetWindowRgn(w.hwnd, OddRegion(ww, wh), FALSE);
    Drain();
    const int pw = 23, ph = 17;  // sources a bit wider and taller than a third of the window
    // The sources mix depths with top-down and bottom-up rows, so the copies meet both row
    // directions. The 5-6-5 one is 26 pixels wide with 23 shown, which leaves room to start at
    // column 2 and makes its pitch differ from the width copied.
    Dib p565(pw + 3, -ph, 16, true), p24(pw, ph, 24, false), p32(pw, -ph, 32, false);
    PalDib p8(pw, -ph, 8), p1(pw, ph, 1);
    PaintPattern(p565.bits, pw + 3, ph, 16, 1);
    PaintPattern(p24.bits, pw, ph, 24, 2);
    PaintPattern(p8.bits, pw, ph, 8, 3);
    PaintPattern(p1.bits, pw, ph, 1, 4);
    PaintPattern(p32.bits, pw, ph, 32, 5);
    // PaintPattern fills all four bytes; the top one holds no colour and is cleared, so that it
    // cannot get into the results of the raster operations.
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x) p32.D32()[y * pw + x] &= 0xFFFFFF;
    Dib m565(ww, -wh, 16, true);
    PalDib m8(ww, -wh, 8);
    Dib back(ww, -wh, 32, false);
    PaintPattern(back.bits, ww, wh, 32, 9);
    for (int i = 0; i < ww * wh; ++i) back.D32()[i] &= 0xFFFFFF;
    HBRUSH brush = CreateSolidBrush(RGB(0x35, 0xA7, 0x5C));
    const DWORD rops[] = {SRCCOPY, SRCAND, SRCPAINT, SRCINVERT, NOTSRCCOPY, MERGECOPY, SRCERASE};
    // Places that cut the sources at every edge of the client area, of the window and of the
    // clip, and one inside.
    const POINT places[] = {{-6, -5}, {30, 27}, {-4, 24}, {33, -3}, {9, 8}, {20, 12}};
    struct Frame565 {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } bi565;
    memset(&bi565, 0, sizeof bi565);
    bi565.h.biSize = sizeof(BITMAPINFOHEADER);
    bi565.h.biWidth = pw + 3;  // the canvas's pitch
    bi565.h.biHeight = -ph;
    bi565.h.biPlanes = 1;
    bi565.h.biBitCount = 16;
    bi565.h.biCompression = BI_BITFIELDS;
    bi565.masks[0] = 0xF800;
    bi565.masks[1] = 0x07E0;
    bi565.masks[2] = 0x001F;

    // Lays down the background, draws the whole sequence in the mode asked for and returns the
    // pixels. Phase 1 adds clip regions and shifts the raster operations by one. Everything drawn
    // depends on the arguments alone, and that is what makes two runs comparable.
    auto shoot = [&](bool pixels, int phase) {
        PlatWindowsPixelByPixel(1);  // the same start either way
        // The window DC reaches the frame as well, so everything inside the window region is
        // overwritten and nothing of the previous run is left there.
        HDC whole = GetWindowDC(w.hwnd);
        BitBlt(whole, 0, 0, ww, wh, back.dc, 0, 0, SRCCOPY);
        ReleaseDC(w.hwnd, whole);
        BitBlt(m565.dc, 0, 0, ww, wh, back.dc, 0, 0, SRCCOPY);
        BitBlt(m8.dc, 0, 0, ww, wh, back.dc, 0, 0, SRCCOPY);
        // The mode changes only after the background is down, so a difference must come from the
        // operations that follow.
        PlatWindowsPixelByPixel(pixels ? 1 : 0);
        HDC client = GetDC(w.hwnd);
        HDC frame = GetWindowDC(w.hwnd);
        if (phase == 1) {  // a clip with a hole on the client DC
            HRGN clip = CreateRectRgn(2, 1, 40, 33);
            HRGN hole = CreateRectRgn(25, 5, 31, 20);
            CombineRgn(clip, clip, hole, RGN_DIFF);
            // The DC keeps its own copy of the region, so clip can be deleted below while the
            // clipping stays in force.
            SelectClipRgn(client, clip);
            ExcludeClipRect(frame, 0, 0, 5, 40);
            DeleteObject(clip);
            DeleteObject(hole);
        }
        // PATCOPY and MERGECOPY read the brush of the destination DC, so all four destinations get
        // the same one.
        SelectObject(client, brush);
        SelectObject(frame, brush);
        SelectObject(m565.dc, brush);
        SelectObject(m8.dc, brush);
        for (size_t i = 0; i < sizeof places / sizeof places[0]; ++i) {
            const POINT at = places[i];
            // There are seven operations and six places: phase 0 uses operations 0-5, phase 1 uses
            // 1-6, so both phases together cover them all.
            const DWORD rop = rops[(i + phase) % (sizeof rops / sizeof rops[0])];
            // The canvas's way: a top-down 5-6-5 DIB from a column inside its rows.
            StretchDIBits(client, at.x, at.y, pw, ph, 2, 0, pw, ph, p565.bits, reinterpret_cast<BITMAPINFO*>(&bi565),
                          DIB_RGB_COLORS, SRCCOPY);
            // The client DC counts from inside the border and the window DC from the window's
            // corner, so equal coordinates in the two land one pixel apart.
            BitBlt(client, at.x + 3, at.y - 2, pw, ph, p24.dc, 1, 0, rop);
            BitBlt(frame, at.x - 1, at.y + 4, pw, ph, p8.dc, 0, 1, rop);
            // Swapping x and y gives a second set of places without another table.
            BitBlt(frame, at.y, at.x, pw, ph, p1.dc, 0, 0, rop);
            // The width is -23 / 2 - 3 = -14, so 21 source columns are mirrored and squeezed into
            // 14, while 15 rows are stretched to 22. One call thus covers mirroring, shrinking and
            // enlarging.
            StretchBlt(client, at.x + pw + 2, at.y, -pw / 2 - 3, ph + 5, p32.dc, 1, 1, pw - 2, ph - 2, rop);
            // These two operations use no source, so a null DC is passed; odd places fill with the
            // brush, even ones invert what is there.
            BitBlt(client, at.x, at.y + 7, 9, 3, nullptr, 0, 0, i & 1 ? PATCOPY : DSTINVERT);
            BitBlt(m565.dc, at.x, at.y, pw, ph, p24.dc, 0, 0, rop);
            BitBlt(m565.dc, at.y, at.x, pw, ph, p565.dc, 0, 0, rop);
            // Doubles the width from 23 to 46 and shrinks the height from 17 to 13, into a bitmap
            // that can only hold palette colours.
            StretchBlt(m8.dc, at.x, at.y, pw * 2, ph - 4, p32.dc, 0, 0, pw, ph, rop);
            BitBlt(m8.dc, at.y, at.x, pw, ph, p8.dc, 0, 0, rop);
        }
        ReleaseDC(w.hwnd, client);
        ReleaseDC(w.hwnd, frame);
        PlatWindowsPixelByPixel(0);
        Shot s;
        s.window.resize(size_t(ww) * wh);
        // Room for the window and a margin of 3 columns and 2 rows on each side, 53 x 43 pixels,
        // matching the start at (-3, -2) below.
        s.presented.resize(size_t(ww + 6) * (wh + 4));
        EXPECT_EQ(PlatWindowReadPixels(w.hwnd, 0, 0, ww, wh, s.window.data()), 1);
        // The presenter's copy over the whole window and beyond its edges, pixel by pixel too.
        PlatWindowsPixelByPixel(pixels ? 1 : 0);
        EXPECT_EQ(PlatWindowReadPresented(w.hwnd, -3, -2, ww + 6, wh + 4, s.presented.data()), 1);
        PlatWindowsPixelByPixel(0);
        s.memory565.resize(size_t(ww) * wh);
        s.memory8.resize(size_t(ww) * wh);
        for (int y = 0; y < wh; ++y)
            for (int x = 0; x < ww; ++x) {
                s.memory565[size_t(y) * ww + x] = GetPixel(m565.dc, x, y);
                s.memory8[size_t(y) * ww + x] = GetPixel(m8.dc, x, y);
            }
        return s;
    };
    // Gives the index of the first difference, or -1 for equal pictures, so a failure prints one
    // number instead of thousands of pixels; dividing it by the row width gives row and column. If
    // one picture is a prefix of the other, the shorter length is returned.
    auto firstDifference = [](const std::vector<unsigned>& a, const std::vector<unsigned>& b) {
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            if (a[i] != b[i]) return static_cast<long>(i);
        return a.size() == b.size() ? -1L : static_cast<long>(std::min(a.size(), b.size()));
    };
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(testing::Message() << "phase " << phase);
        // One reference serves all three lane settings, and it is made while the lane limit has
        // its default.
        Shot reference = shoot(true, phase);
        // Rows converted as many pixels at a time as the processor allows, eight at a time and
        // one at a time.
        for (int lanes : {0, 8, 1}) {
            SCOPED_TRACE(testing::Message() << "lanes " << lanes);
            PlatWindowsWidestLanes(lanes);
            Shot spans = shoot(false, phase);
            // 0 lifts the limit again, so that it does not carry over to the next reference or to
            // other tests.
            PlatWindowsWidestLanes(0);
            EXPECT_EQ(firstDifference(reference.window, spans.window), -1);
            EXPECT_EQ(firstDifference(reference.presented, spans.presented), -1);
            EXPECT_EQ(firstDifference(reference.memory565, spans.memory565), -1);
            EXPECT_EQ(firstDifference(reference.memory8, spans.memory8), -1);
            // Something of every kind landed: the copies are not all black or all the background.
            size_t black = 0;
            // Two empty pictures would compare equal as well. Some black must be there, from
            // outside the region and the window, but less than half of the copy may be black.
            for (unsigned v : spans.presented) black += v == 0;
            EXPECT_GT(black, 0u);
            EXPECT_LT(black, spans.presented.size() / 2);
        }
    }

    // Every 5-6-5 value presented the canvas's way, a part of a 256 x 256 picture at a time:
    // over the background, the same frame again (nothing to write), the frame with a pixel in
    // every few changed, and runs of every length from 1 to 24 at shifting columns.
    const int side = 256;
    Dib all(side, -side, 16, true), some(side, -side, 16, true);
    for (int i = 0; i < side * side; ++i) {
        all.W16()[i] = static_cast<WORD>(i * 40503);  // odd: every value once
        // Every seventh pixel has the lowest bit of red, green and blue flipped (0x0800, 0x0020
        // and 0x0001). That is the smallest possible change in each channel, placed between pixels
        // that stay the same.
        some.W16()[i] = static_cast<WORD>(i % 7 ? all.W16()[i] : all.W16()[i] ^ 0x0821);
    }
    // Takes over the 5-6-5 header and masks and changes just the size; rows of 256 WORDs need no
    // padding.
    Frame565 allInfo = bi565;
    allInfo.h.biWidth = side;
    allInfo.h.biHeight = -side;
    const int cw = ww - 2, ch = wh - 2;  // the client area
    // The counterpart of shoot for one tile of the large picture: background, full frame, the same
    // frame again, the slightly changed frame, then the short runs. The order matters, because the
    // second and third frames are only of interest on top of the one before.
    auto present = [&](bool pixels, int sx, int sy) {
        PlatWindowsPixelByPixel(1);
        HDC whole = GetWindowDC(w.hwnd);
        BitBlt(whole, 0, 0, ww, wh, back.dc, 0, 0, SRCCOPY);
        ReleaseDC(w.hwnd, whole);
        PlatWindowsPixelByPixel(pixels ? 1 : 0);
        HDC client = GetDC(w.hwnd);
        const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(&allInfo);
        StretchDIBits(client, 0, 0, cw, ch, sx, sy, cw, ch, all.bits, info, DIB_RGB_COLORS, SRCCOPY);
        StretchDIBits(client, 0, 0, cw, ch, sx, sy, cw, ch, all.bits, info, DIB_RGB_COLORS, SRCCOPY);
        StretchDIBits(client, 0, 0, cw, ch, sx, sy, cw, ch, some.bits, info, DIB_RGB_COLORS, SRCCOPY);
        // Run n is n pixels long, in row n + 6 and starting at column 5 * n mod 19; run 4 for
        // example starts at column 1 of row 10. Lengths and start columns thus fall differently
        // against groups of eight pixels, so partly filled groups at either end are drawn too.
        for (int n = 1; n <= 24; ++n)
            StretchDIBits(client, (n * 5) % 19, n + 6, n, 1, sx + n, sy + 3 * n, n, 1, all.bits, info, DIB_RGB_COLORS,
                          SRCCOPY);
        ReleaseDC(w.hwnd, client);
        PlatWindowsPixelByPixel(0);
        Shot s;
        s.window.resize(size_t(ww) * wh);
        // No margin this time, since shoot already reads beyond the window's edges.
        s.presented.resize(size_t(ww) * wh);
        EXPECT_EQ(PlatWindowReadPixels(w.hwnd, 0, 0, ww, wh, s.window.data()), 1);
        EXPECT_EQ(PlatWindowReadPresented(w.hwnd, 0, 0, ww, wh, s.presented.data()), 1);
        return s;
    };
    // Steps through the picture in tiles the size of the client area, 45 x 37, which makes 6
    // columns and 7 rows of tiles. The last ones reach past the picture: from sx = 225 the tile
    // would need columns up to 269 of 256. Both modes have to treat that missing part alike.
    for (int sy = 0; sy < side; sy += ch)
        for (int sx = 0; sx < side; sx += cw) {
            SCOPED_TRACE(testing::Message() << "from " << sx << "," << sy);
            Shot reference = present(true, sx, sy);
            for (int lanes : {0, 8, 1}) {
                SCOPED_TRACE(testing::Message() << "lanes " << lanes);
                PlatWindowsWidestLanes(lanes);
                Shot rows = present(false, sx, sy);
                PlatWindowsWidestLanes(0);
                EXPECT_EQ(firstDifference(reference.window, rows.window), -1);
                EXPECT_EQ(firstDifference(reference.presented, rows.presented), -1);
            }
        }
    DeleteObject(brush);
}
#endif

}  // namespace

