// BitmapToRegion over fixtures drawn pixel by pixel: every pixel inside the region is one that
// is not of the transparent colour range.
#include "HostWindowing.h"

#if HOST_WINDOWING

#include <gtest/gtest.h>

#include "MainWindow.h"

#include <string.h>

#include <string>
#include <vector>

namespace {

// A 32-bit top-down bitmap from rows of characters: '.' white, '#' black, other letters
// are given colours.
HBITMAP MakeBitmap(const std::vector<std::string>& rows, COLORREF (*colourOf)(char)) {
    int height = (int)rows.size();
    // The first row sets the width for the whole picture, so the rows have to be of equal length.
    int width = height ? (int)rows[0].size() : 0;
    BITMAPINFO info;
    memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height puts row 0 at the top of the memory, so y * width + x below addresses the
    // same pixel as rows[y][x]. At 32 bits a pixel the rows need no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits) return bitmap;
    DWORD* px = static_cast<DWORD*>(bits);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF c = colourOf(rows[(size_t)y][(size_t)x]);
            // COLORREF keeps red in the low byte, while the bitmap's DWORD keeps blue there, so
            // the channels are put together anew. 'g' is RGB(0x11, 0x10, 0x10), that is 0x101011
            // as a COLORREF, and is stored as 0x111010.
            px[y * width + x] = ((DWORD)GetRValue(c) << 16) | ((DWORD)GetGValue(c) << 8) | GetBValue(c);
        }
    GdiFlush();
    return bitmap;
}

COLORREF Colour(char c) {
    switch (c) {
    case '.': return RGB(255, 255, 255);
    case 'e': return RGB(0xF0, 0xF0, 0xF0);  // near white: not transparent with white
    case 'w': return RGB(255, 254, 255);     // almost white: not transparent either
    case 'k': return RGB(0x0F, 0x0F, 0x0F);  // within 0x101010 of black
    case 'g': return RGB(0x11, 0x10, 0x10);  // just outside it on red
    default: return RGB(0, 0, 0);
    }
}

// Checks both ways: an opaque pixel must be inside and a transparent one outside. The rows need at
// least one opaque character, since otherwise the limits keep their starting values and the box
// compared at the end means nothing.
void ExpectRegionMatches(HRGN region, const std::vector<std::string>& rows, const std::string& opaque,
                         const char* name) {
    int height = (int)rows.size(), width = (int)rows[0].size();
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool in = opaque.find(rows[(size_t)y][(size_t)x]) != std::string::npos;
            EXPECT_EQ(PtInRegion(region, x, y) != 0, in) << name << " at " << x << "," << y;
            if (in) {
                if (x < minX) minX = x;
                if (y < minY) minY = y;
                if (x > maxX) maxX = x;
                if (y > maxY) maxY = y;
            }
        }
    // The pixel loop can't see region parts that lie beyond the bitmap, but the bounding box can.
    // Its right and bottom edges are exclusive, hence the + 1: a last opaque column of 8 gives a
    // right edge of 9.
    RECT box;
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, minX) << name;
    EXPECT_EQ(box.top, minY) << name;
    EXPECT_EQ(box.right, maxX + 1) << name;
    EXPECT_EQ(box.bottom, maxY + 1) << name;
}

TEST(BitmapToRegion, KeepsEveryPixelThatIsNotTransparent) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        COLORREF transparent;
        std::string opaque;  // the characters inside the region
    };
    // The tolerance passed below reaches upward from the transparent colour. From black with 16 a
    // channel, 0x0F falls inside the range and 0x11 on red falls outside. From white there is
    // nothing above 255, so even a green of 254 stays opaque.
    const Case cases[] = {
        {"outline with a hole",
         {"..........", "..######..", ".########.", ".###..###.", ".###..###.", ".########.", "..######..",
          ".........."},
         RGB(255, 255, 255), "#"},
        {"white rows between bands",
         {"##########", "..........", "..........", "#...##...#", "..........", "##########"},
         RGB(255, 255, 255), "#"},
        {"near white stays, only pure white goes",
         {"..ee..", ".ewwe.", "..ee.."}, RGB(255, 255, 255), "ew"},
        {"black with the tolerance", {"#kg#", "kkkk", "g##g"}, RGB(0, 0, 0), "g"},
        {"runs at both edges", {"#..#", "#..#", "####"}, RGB(255, 255, 255), "#"},
    };
    for (const Case& c : cases) {
        HBITMAP bitmap = MakeBitmap(c.rows, Colour);
        ASSERT_NE(bitmap, nullptr) << c.name;
        HRGN region = BitmapToRegion(bitmap, c.transparent, RGB(16, 16, 16));
        ASSERT_NE(region, nullptr) << c.name;
        ExpectRegionMatches(region, c.rows, c.opaque, c.name);
        // The region is the caller's to delete, and so is the bitmap, which BitmapToRegion leaves
        // alive.
        DeleteObject(region);
        DeleteObject(bitmap);
    }
}

TEST(BitmapToRegion, MergesManyRunsInBatches) {
    // A checkerboard of 1-pixel squares: 120 x 80 gives 4800 runs, more than two batches of
    // 2000 plus a remainder.
    std::vector<std::string> rows;
    for (int y = 0; y < 80; ++y) {
        std::string row;
        // Neighbours in a row always differ, so each run is a single pixel and none can be joined:
        // 60 a row over 80 rows. A batch lost or added wrongly would show as missing pixels in the
        // comparison.
        for (int x = 0; x < 120; ++x) row += ((x + y) % 2) ? '#' : '.';
        rows.push_back(row);
    }
    HBITMAP bitmap = MakeBitmap(rows, Colour);
    ASSERT_NE(bitmap, nullptr);
    HRGN region = BitmapToRegion(bitmap, RGB(255, 255, 255), RGB(16, 16, 16));
    ASSERT_NE(region, nullptr);
    ExpectRegionMatches(region, rows, "#", "checkerboard");
    DeleteObject(region);
    DeleteObject(bitmap);
}

// A null result stands both for a missing bitmap and for one with no opaque pixel, so there is no
// empty region to delete here.
TEST(BitmapToRegion, NothingOpaqueOrNoBitmapGivesNoRegion) {
    EXPECT_EQ(BitmapToRegion(nullptr, RGB(255, 255, 255), RGB(16, 16, 16)), nullptr);
    HBITMAP white = MakeBitmap({"....", "...."}, Colour);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(BitmapToRegion(white, RGB(255, 255, 255), RGB(16, 16, 16)), nullptr);
    DeleteObject(white);
}

}  // namespace

#endif  // HOST_WINDOWING
