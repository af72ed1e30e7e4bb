// The screenshot writer: a canvas of known pixels written through ijl15 and decoded again.
#include <gtest/gtest.h>

#include "GameObjects.h"
#include "ICanvas.h"
#include "Ijl15Test.h"
#include "MainWindow.h"
#include "ModuleExports.h"
#include "Screenshot.h"
#include "platform_ext.h"
#include "mainwindow_support.h"
#include "test_paths.h"

#include <stb_image.h>

#include <stdlib.h>
#include <string.h>

#include <string>

using mwtest::TestCanvas;

namespace {

// ok turns true only after the pixels are copied, so a failed read or decode leaves it false.
struct Decoded {
    int width = 0, height = 0;
    std::string rgb;  // red, green, blue per pixel
    bool ok = false;
};

Decoded DecodeJpeg(const std::string& path) {
    Decoded d;
    std::string bytes;
    if (!testsupport::ReadFileBytes(path, &bytes)) return d;
    int channels = 0;
    // The final 3 makes the decoder deliver three channels whatever the file holds, which is why
    // the copy below takes width * height * 3 bytes and channels itself is not used.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                  (int)bytes.size(), &d.width, &d.height, &channels, 3);
    if (!pixels) return d;
    d.rgb.assign(reinterpret_cast<const char*>(pixels), (size_t)d.width * d.height * 3);
    // The decoder owns its buffer, so it is freed once the string has its copy.
    stbi_image_free(pixels);
    d.ok = true;
    return d;
}

// The mean colour of a block of the decoded picture.
void MeanColour(const Decoded& d, int x0, int y0, int w, int h, int* r, int* g, int* b) {
    // The block has to lie inside the picture and hold at least one pixel, because the sums are
    // divided by its area.
    long sr = 0, sg = 0, sb = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(d.rgb.data()) + ((size_t)y * d.width + x) * 3;
            sr += p[0];
            sg += p[1];
            sb += p[2];
        }
    long n = (long)w * h;
    *r = (int)(sr / n);
    *g = (int)(sg / n);
    *b = (int)(sb / n);
}

// The expected bytes repeat a channel's low bits below it. A five-bit 1 gives 8 + 1 = 9, 16 gives
// 128 + 0 and 31 gives 248 + 7 = 255. A six-bit green of 1 gives 4 + 1 = 5.
TEST(Screenshot, ConvertsRgb565RowsToBlueGreenRedBytes) {
    struct Case {
        WORD pixel;
        BYTE b, g, r;
    };
    const Case cases[] = {
        {0xFFFF, 255, 255, 255}, {0xF800, 0, 0, 255}, {0x07E0, 0, 255, 0}, {0x001F, 255, 0, 0},
        {0x0000, 0, 0, 0},       {0x8410, 128, 128, 128}, {0x0821, 9, 5, 9},
    };
    for (const Case& c : cases) {
        // The starting values match none of the expected bytes, so a byte left unwritten fails the
        // test.
        BYTE out[3] = {1, 2, 3};
        Rgb565RowToBgr(&c.pixel, 1, out);
        EXPECT_EQ(out[0], c.b) << std::hex << c.pixel;
        EXPECT_EQ(out[1], c.g) << std::hex << c.pixel;
        EXPECT_EQ(out[2], c.r) << std::hex << c.pixel;
    }
}

// Bands of known colours, top to bottom, so that a picture written upside down or with
// swapped channels shows.
void PaintBands(TestCanvas& canvas, int width, int height) {
    const WORD bands[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};  // red, green, blue, white
    for (int y = 0; y < height; ++y) {
        WORD* row = canvas.Surface()->GetRow(y);
        // y stays below height, so the index ends at 3. With a height of 64, row 15 gives 60 / 64
        // = 0 and row 16 gives 1.
        for (int x = 0; x < width; ++x) row[x] = bands[(y * 4) / height];
    }
}

TEST(Screenshot, WritesTheCanvasAsJpegWithRowsAndColoursInOrder) {
    testsupport::ScratchDir dir("mw_shot");
    struct Size {
        int w, h;
    };
    // The two client sizes and a width whose 24-bit rows are not a multiple of four bytes.
    const Size sizes[] = {{800, 600}, {1024, 768}, {203, 64}};
    for (const Size& s : sizes) {
        TestCanvas canvas(s.w, s.h);
        ASSERT_NE(canvas.Get(), nullptr);
        PaintBands(canvas, s.w, s.h);
        std::string file = dir.Path() + "\\shot_" + std::to_string(s.w) + ".jpg";
        ASSERT_EQ(SaveScreenshotJpeg(canvas.Get(), file.c_str(), 90), 1) << s.w;
        Decoded d = DecodeJpeg(file);
        ASSERT_TRUE(d.ok) << s.w;
        EXPECT_EQ(d.width, s.w);
        EXPECT_EQ(d.height, s.h);
        const int expect[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
        for (int band = 0; band < 4; ++band) {
            int bandTop = band * s.h / 4, bandHeight = s.h / 4;
            int r, g, b;
            // Only the middle of a band is averaged, because JPEG smears colours across the band
            // edges. At 800 x 600 band 1 starts at row 150 and is 150 high, so rows 187 to 261 and
            // columns 200 to 599 are read. The tolerance of 12 covers the lossy coding.
            MeanColour(d, s.w / 4, bandTop + bandHeight / 4, s.w / 2, bandHeight / 2, &r, &g, &b);
            EXPECT_NEAR(r, expect[band][0], 12) << s.w << " band " << band;
            EXPECT_NEAR(g, expect[band][1], 12) << s.w << " band " << band;
            EXPECT_NEAR(b, expect[band][2], 12) << s.w << " band " << band;
        }
    }
}

// Each refusal must come back as 0, whether the canvas, the name, the folder or the surface is
// what is lacking.
TEST(Screenshot, RefusesWhatItCannotWrite) {
    testsupport::ScratchDir dir("mw_shot_fail");
    TestCanvas canvas(64, 32);
    ASSERT_NE(canvas.Get(), nullptr);
    canvas.FillPattern();
    EXPECT_EQ(SaveScreenshotJpeg(nullptr, (dir.Path() + "\\a.jpg").c_str(), 90), 0);
    EXPECT_EQ(SaveScreenshotJpeg(canvas.Get(), nullptr, 90), 0);
    EXPECT_EQ(SaveScreenshotJpeg(canvas.Get(), "", 90), 0);
    // A folder that is not there: the writer itself does not make it.
    std::string missing = dir.Path() + "\\NoSuchFolder\\a.jpg";
    EXPECT_EQ(SaveScreenshotJpeg(canvas.Get(), missing.c_str(), 90), 0);
    std::string bytes;
    EXPECT_FALSE(testsupport::ReadFileBytes(missing, &bytes));
    // A canvas without a surface has no size.
    TestCanvas bare(0, 0);
    ASSERT_NE(bare.Get(), nullptr);
    // Detaching the surface does not end its life here: the TestCanvas still holds it and releases
    // it in its destructor.
    bare.Get()->SetSurface(nullptr);
    EXPECT_EQ(SaveScreenshotJpeg(bare.Get(), (dir.Path() + "\\b.jpg").c_str(), 90), 0);
}

TEST(Screenshot, PrintScreenAsksTheLibraryFor411AtQuality90) {
    testsupport::ScratchDir dir("mw_shot_call");
    // The folder has to exist before the shots, since the writer does not create it.
    ASSERT_TRUE(CreateDirectoryA((dir.Path() + "\\Screenshots").c_str(), nullptr));
    char savedRoot[GLOBAL_ROOT_DIR_CAP];
    // The root folder and the front canvas are globals shared with other tests, so both are saved
    // here and put back at the end.
    memcpy(savedRoot, g_Global.m_szRootDir, sizeof(savedRoot));
    ICanvas* savedFront = g_Global.m_pFrontCanvas;
    strncpy(g_Global.m_szRootDir, dir.Path().c_str(), GLOBAL_ROOT_DIR_CAP - 1);
    PlatClockSetManual(1, 1000);
    // The fixed time makes the file name predictable: month 11, day 28 and 21:09:58 give
    // screen_1128210958. The year is not part of the name.
    PlatClockSetLocalTime(2026, 11, 3, 28, 21, 9, 58, 0);
    HMODULE jpeg = LoadLibraryA("ijl15.dll");  // the library the screenshot loads, kept while we read it
    ASSERT_NE(jpeg, nullptr);
    auto lastWrite = ModuleExport<PFN_JpegTestLastWrite>(jpeg, "JpegTestLastWrite");
    auto writeCount = ModuleExport<PFN_JpegTestWriteCount>(jpeg, "JpegTestWriteCount");
    ASSERT_TRUE(lastWrite && writeCount);

    struct Size {
        int w, h;
    } const sizes[] = {{800, 600}, {1024, 768}};
    for (const Size& s : sizes) {
        TestCanvas canvas(s.w, s.h);
        ASSERT_NE(canvas.Get(), nullptr);
        canvas.FillPattern();
        // The global only borrows this turn's canvas, which dies with the loop body. The next turn
        // replaces the pointer and the end of the test restores the old one.
        g_Global.m_pFrontCanvas = canvas.Get();
        // The library's counter may already stand above zero from earlier writes, so the
        // difference is tested: one screenshot, one write.
        int before = writeCount();
        ASSERT_EQ(TakeScreenshot(nullptr), 1) << s.w;
        ASSERT_EQ(writeCount(), before + 1) << s.w;
        JpegWriteRecord call;
        memset(&call, 0, sizeof call);
        ASSERT_EQ(lastWrite(&call), 1);
        EXPECT_EQ(call.result, JPEG_OK);
        EXPECT_EQ(call.mode, 8);  // the whole picture to the file
        EXPECT_EQ(std::string(call.file), dir.Path() + "\\Screenshots\\screen_1128210958.jpg");
        EXPECT_EQ(call.props.dibWidth, s.w);
        EXPECT_EQ(call.props.dibHeight, s.h);  // positive: the top row first
        EXPECT_EQ(call.props.dibChannels, 3);
        EXPECT_EQ(call.props.dibColour, 2);  // blue, green, red
        EXPECT_EQ(call.props.dibPadBytes, 0);  // 2400 and 3072 bytes a row: whole 32-bit words
        EXPECT_EQ(call.props.jpegWidth, s.w);
        EXPECT_EQ(call.props.jpegHeight, s.h);
        EXPECT_EQ(call.props.jpegChannels, 3);
        EXPECT_EQ(call.props.jpegColour, 3);       // YCbCr
        EXPECT_EQ(call.props.jpegSubsampling, 1);  // 4:1:1
        EXPECT_EQ(call.props.jpegQuality, 90);
    }
    // lastWrite and writeCount point into the library, so it is let go only after their last use.
    FreeLibrary(jpeg);
    PlatClockSetManual(0, 0);
    g_Global.m_pFrontCanvas = savedFront;
    memcpy(g_Global.m_szRootDir, savedRoot, sizeof(savedRoot));
}

}  // namespace
