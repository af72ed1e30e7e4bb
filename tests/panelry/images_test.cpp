// The image loader: .bmp and .tga files read into pictures (colours in RGB565, alpha kept),
// the cache by path, refused files, and pictures drawn onto canvases with their alpha,
// clipped.
#include "panelry_support.h"

#include "test_paths.h"

#include <string.h>

#include <string>

using namespace panelrytest;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

// Low byte first, as both file formats store numbers: 0x0102 becomes 02 01.
void Put16(std::string* s, unsigned v) {
    s->push_back(char(v & 0xFF));
    s->push_back(char((v >> 8) & 0xFF));
}
void Put32(std::string* s, unsigned v) {
    // Low half first, which keeps all four bytes little-endian: 54 becomes 36 00 00 00.
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

struct Rgba {
    unsigned char r, g, b, a;
};

// A 24-bit bottom-up .bmp of w x h pixels from colour(x, y) (y = 0 the top row).
template <typename F>
std::string Bmp24(int w, int h, F colour, int claimedWidth = 0) {
    // Rows are rounded up to 4 bytes: at width 5, (15 + 3) / 4 * 4 = 16, one byte of padding.
    const int rowBytes = (w * 3 + 3) / 4 * 4;
    std::string s = "BM";
    Put32(&s, unsigned(54 + rowBytes * h));
    Put32(&s, 0);
    // Offset of the pixels: a 14-byte file header plus the 40-byte info header whose size comes
    // next.
    Put32(&s, 54);
    Put32(&s, 40);
    Put32(&s, unsigned(claimedWidth ? claimedWidth : w));
    Put32(&s, unsigned(h));
    Put16(&s, 1);
    Put16(&s, 24);
    Put32(&s, 0);
    Put32(&s, unsigned(rowBytes * h));
    Put32(&s, 2835);
    Put32(&s, 2835);
    Put32(&s, 0);
    Put32(&s, 0);
    // A positive height in the header means the bottom row is stored first, so the rows are
    // written from h - 1 down to 0.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            Rgba c = colour(x, y);
            s.push_back(char(c.b));
            s.push_back(char(c.g));
            s.push_back(char(c.r));
        }
        for (int p = w * 3; p < rowBytes; ++p) s.push_back('\0');
    }
    return s;
}

// An uncompressed 32-bit top-down .tga.
template <typename F>
std::string Tga32(int w, int h, F colour) {
    std::string s;
    s.push_back('\0');  // id length
    s.push_back('\0');  // no colour map
    // Image type 2, uncompressed true colour. The header comes to 18 bytes in all.
    s.push_back('\x02');
    for (int i = 0; i < 5; ++i) s.push_back('\0');
    Put16(&s, 0);
    Put16(&s, 0);
    Put16(&s, unsigned(w));
    Put16(&s, unsigned(h));
    s.push_back('\x20');  // 32 bits
    // 0x20 puts the first row at the top and 0x08 is the count of alpha bits, so the rows below
    // are written from y = 0.
    s.push_back('\x28');  // top-down, 8 alpha bits
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = colour(x, y);
            s.push_back(char(c.b));
            s.push_back(char(c.g));
            s.push_back(char(c.r));
            s.push_back(char(c.a));
        }
    return s;
}

// The splits are fixed at x = 3 and y = 2 and do not follow the picture's size, so a picture needs
// at least 4 x 3 pixels to show all four colours.
Rgba Quadrants(int x, int y) {
    // top-left red, top-right green, bottom-left blue, bottom-right white
    if (y < 2) return x < 3 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
    return x < 3 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255};
}

class ImageTest : public PanelryFixture {
protected:
    void SetUp() override {
        PanelryFixture::SetUp();
        m_dir.reset(new ScratchDir("panelry_images"));
        for (const char* dir : {"Data", "Data\\Pic", "Data\\Pic\\Chat", "Data\\Pic\\Cursor"})
            ASSERT_TRUE(CreateDirectoryA(dir, nullptr)) << dir;
    }
    void TearDown() override {
        // The cache is static and outlives a test, so it is emptied here, before the base class
        // resets Panelry and unloads Raster.dll.
        CImageLoader::Clear();
        m_dir.reset();
        PanelryFixture::TearDown();
    }
    std::unique_ptr<ScratchDir> m_dir;
};

TEST_F(ImageTest, ABitmapLoadsTopRowFirstInRgb565) {
    ASSERT_TRUE(WriteFileBytes("Data\\Pic\\Chat\\ChatBk.bmp", Bmp24(5, 4, Quadrants)));
    XImage* image = CImageLoader::LoadImageA("Data\\Pic\\Chat\\ChatBk.bmp");
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(5, image->GetWidth());
    EXPECT_EQ(4, image->GetHeight());
    // Pitch counts pixels: 5, not the 16 bytes a padded row takes in the file.
    EXPECT_EQ(5, image->GetPitch());
    EXPECT_FALSE(image->HasAlpha());
    EXPECT_EQ(nullptr, image->GetAlphaMask());
    EXPECT_EQ(0xF800, image->GetPixel(0, 0));
    EXPECT_EQ(0x07E0, image->GetPixel(4, 1));
    EXPECT_EQ(0x001F, image->GetPixel(0, 3));
    EXPECT_EQ(0xFFFF, image->GetPixel(4, 3));
    // Reads outside the picture answer 0 instead of touching memory. Alpha does the same below,
    // while inside a picture without alpha it is 255.
    EXPECT_EQ(0, image->GetPixel(5, 0));
    EXPECT_EQ(0, image->GetPixel(-1, 0));
    EXPECT_EQ(255, image->GetAlphaAt(2, 2));
    EXPECT_EQ(0, image->GetAlphaAt(2, 9));
}

TEST_F(ImageTest, TheCacheAnswersOnePicturePerFile) {
    ASSERT_TRUE(WriteFileBytes("Data\\Pic\\Chat\\ChatBk.bmp", Bmp24(5, 4, Quadrants)));
    XImage* first = CImageLoader::LoadImageA("Data\\Pic\\Chat\\ChatBk.bmp");
    ASSERT_NE(nullptr, first);
    // The lookup ignores case and treats both slashes alike, so this spelling finds the same
    // object.
    EXPECT_EQ(first, CImageLoader::LoadImageA("data/pic/chat/CHATBK.BMP"));
    first->Release();  // a kept picture stays
    EXPECT_EQ(0xF800, first->GetPixel(0, 0));
    // Taken before Clear() so that the drop of exactly one shows the picture was destroyed. From
    // then on first must not be used.
    const int live = Record().imagesLive;
    CImageLoader::Clear();
    EXPECT_EQ(live - 1, Record().imagesLive);
    XImage* again = CImageLoader::LoadImageA("Data\\Pic\\Chat\\ChatBk.bmp");
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(0xF800, again->GetPixel(0, 0));
}

// A failed load leaves nothing in the cache, so the same path works once the file exists.
TEST_F(ImageTest, AMissingFileIsTriedAgainLater) {
    EXPECT_EQ(nullptr, CImageLoader::LoadImageA("Data\\Pic\\Cursor\\Hand.tga"));
    EXPECT_EQ(nullptr, CImageLoader::LoadImageA(nullptr));
    EXPECT_EQ(nullptr, CImageLoader::LoadImageA(""));
    ASSERT_TRUE(WriteFileBytes("Data\\Pic\\Cursor\\Hand.tga", Tga32(3, 2, [](int x, int) {
                                   // Alpha is 0, 127 and 254 across the three columns.
                                   return Rgba{0, 0, 255, (unsigned char)(x * 127)};
                               })));
    XImage* hand = CImageLoader::LoadImageA("Data\\Pic\\Cursor\\Hand.tga");
    ASSERT_NE(nullptr, hand);
    EXPECT_TRUE(hand->HasAlpha());
    EXPECT_EQ(0, hand->GetAlphaAt(0, 1));
    EXPECT_EQ(127, hand->GetAlphaAt(1, 0));
    EXPECT_EQ(254, hand->GetAlphaAt(2, 1));
    // The colour is kept as stored, not scaled by its alpha of 254.
    EXPECT_EQ(0x001F, hand->GetPixel(2, 0));
}

TEST_F(ImageTest, FilesThatAreNoPictureAreRefused) {
    // 54 header bytes plus 4 rows of 12 make 102. The "cut pixels" case drops 30 of these and so
    // keeps only 18 of the 48 pixel bytes.
    std::string good = Bmp24(4, 4, Quadrants);
    struct Case {
        const char* name;
        std::string bytes;
    } const cases[] = {
        {"empty", ""},
        {"text", "this is no picture at all"},
        {"cut header", good.substr(0, 20)},
        {"cut pixels", good.substr(0, good.size() - 30)},
        {"cut tga", Tga32(4, 4, Quadrants).substr(0, 40)},
        {"too wide", Bmp24(4, 4, Quadrants, IMAGELOADER_MAX_SIDE + 1)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileBytes("bad.bmp", c.bytes)) << c.name;
        // Every case reuses one path, so the cache is emptied to make each load read the new
        // bytes.
        CImageLoader::Clear();
        EXPECT_EQ(nullptr, CImageLoader::LoadImageA("bad.bmp")) << c.name;
        XImage* fromMemory = CImageLoader::LoadImageFromMemory(c.bytes.data(), int(c.bytes.size()));
        EXPECT_EQ(nullptr, fromMemory) << c.name;
        // A picture loaded from memory belongs to the caller. This runs only if a bad file was
        // accepted.
        if (fromMemory) fromMemory->Release();
    }
    EXPECT_EQ(nullptr, CImageLoader::LoadImageFromMemory(nullptr, 10));
    EXPECT_EQ(nullptr, CImageLoader::LoadImageFromMemory(good.data(), -1));
    EXPECT_EQ(nullptr, CImageLoader::LoadImageFromMemory(good.data(), 0));
}

TEST_F(ImageTest, BlankPicturesWithinTheLimits) {
    struct Case {
        int w, h;
        bool made;
    } const cases[] = {{1, 1, true}, {IMAGELOADER_MAX_SIDE, 1, true}, {0, 5, false}, {5, -1, false},
                       {IMAGELOADER_MAX_SIDE + 1, 1, false}};
    for (const Case& c : cases) {
        XImage* image = CImageLoader::CreateImage(c.w, c.h);
        EXPECT_EQ(c.made, image != nullptr) << c.w << "x" << c.h;
        if (!image) continue;
        // A new picture is black and fully opaque.
        EXPECT_EQ(0, image->GetPixel(0, 0));
        EXPECT_EQ(255, image->GetAlphaAt(0, 0));
        image->Release();
    }
    // 2 x 2 is within the limits, so the null below comes from the forced failure.
    PanelryTestSetFailCreate(PANELRY_KIND_IMAGE, 0);
    EXPECT_EQ(nullptr, CImageLoader::CreateImage(2, 2));
}

TEST_F(ImageTest, DrawingBlendsByAlphaAndClips) {
    const std::string tga = Tga32(3, 1, [](int x, int) {
        // White pixels that are clear, half and opaque. Drawn at x = 2, they land in columns 2, 3
        // and 4.
        return Rgba{255, 255, 255, (unsigned char)(x == 0 ? 0 : x == 1 ? 128 : 255)};
    });
    XImage* image = CImageLoader::LoadImageFromMemory(tga.data(), int(tga.size()));
    ASSERT_NE(nullptr, image);
    TestCanvas c(10, 4, kBlack);
    ASSERT_TRUE(c.Ok());
    EXPECT_TRUE(image->Draw(c.Canvas(), 2, 1));
    EXPECT_EQ(kBlack, c.Pixel(2, 1));
    const WORD half = c.Pixel(3, 1);
    // Half of white over black is about 31 * 128 / 255 = 15 in the 5-bit red field. The bounds
    // accept 13 to 18, which leaves room for rounding.
    EXPECT_GT(half >> 11, 12);
    EXPECT_LT(half >> 11, 19);
    EXPECT_EQ(kWhite, c.Pixel(4, 1));
    // The whole picture at half strength.
    c.Clear();
    EXPECT_TRUE(image->DrawAlpha(c.Canvas(), 2, 1, 128));
    // The overall alpha multiplies the pixel's own, so the opaque pixel at 128 must match the
    // half-clear pixel drawn at full strength.
    EXPECT_EQ(half, c.Pixel(4, 1));
    EXPECT_EQ(0, c.ChangedOutside(RECT{3, 1, 5, 2}));
    // Clipped at the edges and to the clip rectangle; far away nothing.
    for (int x : {-2, 8, 9, 100000, -2000000000}) {
        c.Clear();
        EXPECT_TRUE(image->Draw(c.Canvas(), x, 0));
        EXPECT_EQ(0, c.ChangedOutside(RECT{0, 0, 10, 4}));
    }
    c.Clear();
    const RECT clip{0, 0, 4, 4};
    c.Canvas()->SetClipRect(&clip);
    image->Draw(c.Canvas(), 2, 2);
    EXPECT_EQ(0, c.ChangedOutside(clip));
    // Column 4 is cut off by the clip and column 2 is fully clear, so column 3 is the only one
    // that can show the drawing.
    EXPECT_NE(kBlack, c.Pixel(3, 2));
    image->Release();
}

TEST_F(ImageTest, ACanvasWithoutSurfaceIsRefused) {
    XImage* image = CImageLoader::CreateImage(2, 2);
    ASSERT_NE(nullptr, image);
    TestCanvas c(4, 4);
    ASSERT_TRUE(c.Ok());
    c.Canvas()->SetSurface(nullptr);
    EXPECT_FALSE(image->Draw(c.Canvas(), 0, 0));
    EXPECT_FALSE(image->Draw(nullptr, 0, 0));
    c.Canvas()->SetSurface(c.Surface());
    EXPECT_TRUE(image->Draw(c.Canvas(), 0, 0));
    std::vector<WORD> raw(4, 0xFFFF);
    // A pitch of 1 is less than the width of 2, so the buffer is refused.
    EXPECT_FALSE(image->DrawOn(raw.data(), 1, 2, 2, nullptr, 0, 0, 255));
    // At (1, 1) only the picture's top-left pixel fits, and it lands at index 1 * 2 + 1 = 3.
    EXPECT_TRUE(image->DrawOn(raw.data(), 2, 2, 2, nullptr, 1, 1, 255));
    EXPECT_EQ(0xFFFF, raw[0]);
    EXPECT_EQ(0x0000, raw[3]);
    image->Release();
}

}  // namespace
