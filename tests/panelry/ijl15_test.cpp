// The JPEG library: loaded by file name, its operations looked up by ordinal, a 24-bit BGR
// buffer (row 0 first, rows padded to whole 32-bit words) written at quality 90, decoded again
// here and compared: size, colours and row order. Then the record's checks and the library's
// refusals. The client's own call (its record's fields) is checked in the main-window suite,
// on the library's record of the last write.
#include "win32.h"

#include "ijl15.h"
#include "ModuleExports.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <stb_image.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;

namespace {

struct Rgb {
    int r, g, b;
};

// Each test runs with a new scratch directory and the library loaded. The tests follow one
// sequence on a record: zero it, call m_init, fill in the fields, call m_write, then m_free.
class JpegTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Created before any relative path is used, and given up last in TearDown(), after the
        // library is unloaded.
        m_dir.reset(new ScratchDir("panelry_jpeg"));
        ASSERT_TRUE(CreateDirectoryA("Screenshots", nullptr));
        m_lib = LoadLibraryA(IJL15_LIBRARY);
        ASSERT_NE(nullptr, m_lib);
        m_init = Proc<PFN_JpegInit>(IJL15_ORDINAL_INIT);
        m_free = Proc<PFN_JpegFree>(IJL15_ORDINAL_FREE);
        m_write = Proc<PFN_JpegWrite>(IJL15_ORDINAL_WRITE);
        // A fatal failure here makes GoogleTest skip the test body, so the bodies call the three
        // pointers without checking them. TearDown() still runs, which is why it tests m_lib for
        // null.
        ASSERT_TRUE(m_init && m_free && m_write);
    }
    void TearDown() override {
        if (m_lib) FreeLibrary(m_lib);
        m_dir.reset();
    }
    template <typename F>
    F Proc(int ordinal) {
        // MAKEINTRESOURCEA puts the number in the low word of a pointer, the form in which
        // GetProcAddress takes an ordinal instead of a name.
        return ModuleExport<F>(m_lib, MAKEINTRESOURCEA(ordinal));
    }

    // A picture of RGB565 rows written as a 24-bit BGR buffer with a record filled field by field.
    int SaveRgb565Picture(const std::vector<WORD>& pixels, int w, int h, const char* file, int quality) {
        std::vector<BYTE> buffer(size_t(w) * size_t(h) * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                WORD p = pixels[size_t(y) * size_t(w) + size_t(x)];
                int r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
                // The buffer is packed, with no gap between rows, so pixel (x, y) starts at byte
                // (y * w + x) * 3.
                BYTE* out = &buffer[(size_t(y) * size_t(w) + size_t(x)) * 3];
                // Widens 5 or 6 bits to 8 by repeating the low bits, so both ends of the range are
                // exact: 31 gives 248 | 7 = 255, green 63 gives 252 | 3 = 255, and 0 stays 0. Blue
                // goes first, as JPEG_COLOUR_BGR tells the library below.
                out[0] = BYTE((b << 3) | (b & 7));
                out[1] = BYTE((g << 2) | (g & 3));
                out[2] = BYTE((r << 3) | (r & 7));
            }
        JpegCoreProperties props;
        // Init reads the record's state, so it must not see leftover stack bytes. The fields are
        // filled in only after init, which sets defaults of its own.
        memset(&props, 0, sizeof props);
        int r = m_init(&props);
        if (r != JPEG_OK) return r;
        props.dibWidth = w;
        props.dibHeight = h;
        props.dibChannels = 3;
        props.dibColour = JPEG_COLOUR_BGR;
        // Bytes from the end of a row to the next 32-bit boundary. At width 800, (19200 + 31) / 32
        // * 4 = 2400, less 800 * 3, gives 0, which agrees with the packed buffer. The widths used
        // here are all multiples of 4, and the packed layout relies on that.
        props.dibPadBytes = ((w * 24 + 31) / 32) * 4 - w * 3;
        props.dibBytes = buffer.data();
        props.jpegFile = file;
        props.jpegWidth = w;
        props.jpegHeight = h;
        props.jpegChannels = 3;
        props.jpegColour = JPEG_COLOUR_YCBCR;
        props.jpegSubsampling = JPEG_SUBSAMPLING_411;
        props.jpegQuality = quality;
        r = m_write(&props, JPEG_WRITE_FILE_WHOLE_IMAGE);
        // The record is freed even when the write failed. The write's error takes precedence over
        // the result of the free.
        int freed = m_free(&props);
        return r != JPEG_OK ? r : freed;
    }

    // Decodes a written file: width, height and RGB bytes.
    bool Decode(const char* file, int* w, int* h, std::vector<unsigned char>* rgb) {
        std::string bytes;
        if (!ReadFileBytes(file, &bytes) || bytes.empty()) return false;
        int comp = 0;
        // The last argument asks for three channels whatever the file holds, so a gray file also
        // comes back as RGB triples.
        unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                    int(bytes.size()), w, h, &comp, 3);
        if (!data) return false;
        // Copied out before stbi_image_free() releases the decoder's own buffer.
        rgb->assign(data, data + size_t(*w) * size_t(*h) * 3);
        stbi_image_free(data);
        return true;
    }

    std::unique_ptr<ScratchDir> m_dir;
    // Null until SetUp() succeeds. The function pointers below are valid only while this module
    // stays loaded.
    HMODULE m_lib = nullptr;
    PFN_JpegInit m_init = nullptr;
    PFN_JpegFree m_free = nullptr;
    PFN_JpegWrite m_write = nullptr;
};

// Four blocks: red top left, green top right, blue bottom left, white bottom right.
WORD BlockColour(int x, int y, int w, int h) {
    const bool top = y < h / 2, left = x < w / 2;
    if (top) return left ? 0xF800 : 0x07E0;
    return left ? 0x001F : 0xFFFF;
}

// The same widening as in SaveRgb565Picture(), so a comparison measures only what the JPEG step
// changed. 0x07E0 gives {0, 255, 0}.
Rgb Expected(WORD p) {
    int r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
    return Rgb{(r << 3) | (r & 7), (g << 2) | (g & 3), (b << 3) | (b & 7)};
}

TEST_F(JpegTest, AScreenshotDecodesToThePictureTopRowFirst) {
    struct Size {
        int w, h;
    } const sizes[] = {{800, 600}, {1024, 768}, {64, 48}};
    for (const Size& s : sizes) {
        std::vector<WORD> pixels(size_t(s.w) * size_t(s.h));
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) pixels[size_t(y) * size_t(s.w) + size_t(x)] = BlockColour(x, y, s.w, s.h);
        // Each size writes to the same name, so the later writes must replace an existing file. A
        // picture left over from the previous size would fail the width and height checks.
        const char* file = "Screenshots\\screen_0102030405.jpg";
        ASSERT_EQ(JPEG_OK, SaveRgb565Picture(pixels, s.w, s.h, file, 90)) << s.w;
        int w = 0, h = 0;
        std::vector<unsigned char> rgb;
        ASSERT_TRUE(Decode(file, &w, &h, &rgb)) << s.w;
        EXPECT_EQ(s.w, w);
        EXPECT_EQ(s.h, h);
        // Inside each block (away from its edges, where the encoder blurs), the colour of the
        // block within a small tolerance.
        int worst = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Skips a cross of 15 columns and 15 rows around the centre lines. JPEG codes 8 x
                // 8 blocks, and at height 600 the border at row 300 lies inside the block of rows
                // 296 to 303, which mixes two colours. Rows 293 to 307 are skipped.
                if (abs(x - w / 2) < 8 || abs(y - h / 2) < 8) continue;
                Rgb want = Expected(BlockColour(x, y, w, h));
                const unsigned char* got = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
                int d = abs(got[0] - want.r);
                // d ends up as the largest of the three channel differences, so an error in one
                // channel is not averaged away.
                d = d > abs(got[1] - want.g) ? d : abs(got[1] - want.g);
                d = d > abs(got[2] - want.b) ? d : abs(got[2] - want.b);
                worst = d > worst ? d : worst;
            }
        // One check per size instead of one per pixel. Rows in the wrong order would put blue
        // where red is wanted, a difference near 255.
        EXPECT_LE(worst, 12) << s.w << "x" << s.h;
    }
}

// Rows are 5 * 3 + 3 = 18 bytes apart, while rounding up to 32 bits would give 16, so the library
// must use the padding from the record and not work it out from the width.
TEST_F(JpegTest, PaddedRowsAndRgbOrderAreRead) {
    // 5 x 3 RGB with 3 bytes of padding per row: row y is a grey level, column 0 red.
    const int w = 5, h = 3, pad = 3;
    // The filler 0xEE stays in the padding bytes. If these were read as pixels, light grey would
    // shift into the picture.
    std::vector<BYTE> buffer(size_t((w * 3 + pad) * h), 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = &buffer[size_t(y * (w * 3 + pad) + x * 3)];
            p[0] = BYTE(x == 0 ? 255 : y * 100);
            p[1] = BYTE(x == 0 ? 0 : y * 100);
            p[2] = BYTE(x == 0 ? 0 : y * 100);
        }
    JpegCoreProperties props;
    memset(&props, 0, sizeof props);
    ASSERT_EQ(JPEG_OK, m_init(&props));
    // Init sets a default quality. The test also leaves the channel counts, jpegColour and
    // jpegSubsampling as init set them.
    EXPECT_EQ(75, props.jpegQuality);
    props.dibWidth = props.jpegWidth = w;
    props.dibHeight = props.jpegHeight = h;
    props.dibColour = JPEG_COLOUR_RGB;
    props.dibPadBytes = pad;
    props.dibBytes = buffer.data();
    props.jpegFile = "small.jpg";
    // Highest quality, to keep the loss low in a picture smaller than one 8 x 8 block.
    props.jpegQuality = 100;
    ASSERT_EQ(JPEG_OK, m_write(&props, JPEG_WRITE_FILE_WHOLE_IMAGE));
    EXPECT_GT(props.jpegBytesWritten, 100);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes("small.jpg", &bytes));
    // The count reported in the record must be the exact size of the file.
    EXPECT_EQ(size_t(props.jpegBytesWritten), bytes.size());
    EXPECT_EQ(JPEG_OK, m_free(&props));
    int dw = 0, dh = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(Decode("small.jpg", &dw, &dh, &rgb));
    ASSERT_EQ(w, dw);
    ASSERT_EQ(h, dh);
    // Grey rows in order 0, 100, 200 (top first), judged away from the red column.
    for (int y = 0; y < h; ++y) EXPECT_NEAR(y * 100, rgb[size_t((y * w + 3) * 3 + 1)], 30) << y;
    // Red of the top-left pixel. Had the bytes been taken as BGR, the 255 would have landed in
    // blue and this would be low.
    EXPECT_GT(rgb[0], 150);
}

TEST_F(JpegTest, GrayPicturesToo) {
    std::vector<BYTE> gray(16 * 8);
    // One byte per pixel: columns 0 to 7 are dark and 8 to 15 light, so the edge falls on an 8 x 8
    // block border.
    for (size_t i = 0; i < gray.size(); ++i) gray[i] = BYTE(i % 16 < 8 ? 30 : 220);
    JpegCoreProperties props;
    memset(&props, 0, sizeof props);
    ASSERT_EQ(JPEG_OK, m_init(&props));
    props.dibWidth = props.jpegWidth = 16;
    props.dibHeight = props.jpegHeight = 8;
    props.dibChannels = props.jpegChannels = 1;
    props.dibColour = props.jpegColour = JPEG_COLOUR_GRAY;
    props.dibBytes = gray.data();
    props.jpegFile = "gray.jpg";
    EXPECT_EQ(JPEG_OK, m_write(&props, JPEG_WRITE_FILE_WHOLE_IMAGE));
    EXPECT_EQ(JPEG_OK, m_free(&props));
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(Decode("gray.jpg", &w, &h, &rgb));
    // Row 2, columns 1 and 14, both well inside their halves. The factor 3 is there because
    // Decode() expands gray to RGB.
    EXPECT_NEAR(30, rgb[(2 * 16 + 1) * 3], 20);
    EXPECT_NEAR(220, rgb[(2 * 16 + 14) * 3], 20);
}

// Walks one record through its states. The order matters, since each call's expected result
// depends on the calls before it.
TEST_F(JpegTest, TheRecordsLifeIsChecked) {
    JpegCoreProperties props;
    memset(&props, 0, sizeof props);
    EXPECT_EQ(JPEG_ERR_ARGUMENT, m_init(nullptr));
    EXPECT_EQ(JPEG_ERR_ARGUMENT, m_write(nullptr, JPEG_WRITE_FILE_WHOLE_IMAGE));
    EXPECT_EQ(JPEG_ERR_ARGUMENT, m_free(nullptr));
    EXPECT_EQ(JPEG_ERR_NOT_INITIALISED, m_write(&props, JPEG_WRITE_FILE_WHOLE_IMAGE));
    EXPECT_EQ(JPEG_ERR_NOT_INITIALISED, m_free(&props));
    ASSERT_EQ(JPEG_OK, m_init(&props));
    EXPECT_EQ(JPEG_ERR_INITIALISED, m_init(&props));
    // An unknown operation is refused but leaves the record initialised, so the free that follows
    // still succeeds.
    EXPECT_EQ(JPEG_ERR_UNSUPPORTED, m_write(&props, 9));
    EXPECT_EQ(JPEG_OK, m_free(&props));
    // Free clears the state pointer, and so a second free is told the record is not initialised.
    EXPECT_EQ(nullptr, props.state);
    EXPECT_EQ(JPEG_ERR_NOT_INITIALISED, m_free(&props));
    // A pointer the library never handed out is not followed.
    int stale = 0;
    // A non-null state alone does not make a record initialised.
    props.state = &stale;
    EXPECT_EQ(JPEG_ERR_NOT_INITIALISED, m_write(&props, JPEG_WRITE_FILE_WHOLE_IMAGE));
    EXPECT_EQ(JPEG_ERR_NOT_INITIALISED, m_free(&props));
    EXPECT_EQ(JPEG_OK, m_init(&props));  // taken as a fresh record
    EXPECT_EQ(JPEG_OK, m_free(&props));
}

// Each case starts from a record that is valid for 8 x 4 pixels and spoils one property, so the
// result can be put down to that change.
TEST_F(JpegTest, FieldsOutOfRangeAreRefusedAndWriteNothing) {
    std::vector<BYTE> buffer(8 * 4 * 3, 0x80);
    struct Case {
        const char* name;
        void (*change)(JpegCoreProperties*);
        int result;
    } const cases[] = {
        {"no bytes", [](JpegCoreProperties* p) { p->dibBytes = nullptr; }, JPEG_ERR_ARGUMENT},
        {"no file", [](JpegCoreProperties* p) { p->jpegFile = nullptr; }, JPEG_ERR_ARGUMENT},
        {"empty file name", [](JpegCoreProperties* p) { p->jpegFile = ""; }, JPEG_ERR_ARGUMENT},
        {"width 0", [](JpegCoreProperties* p) { p->dibWidth = p->jpegWidth = 0; }, JPEG_ERR_ARGUMENT},
        {"height 0", [](JpegCoreProperties* p) { p->dibHeight = p->jpegHeight = 0; }, JPEG_ERR_ARGUMENT},
        {"rows bottom up", [](JpegCoreProperties* p) { p->dibHeight = p->jpegHeight = -4; }, JPEG_ERR_UNSUPPORTED},
        {"too wide", [](JpegCoreProperties* p) { p->dibWidth = p->jpegWidth = JPEG_MAX_SIDE + 1; }, JPEG_ERR_ARGUMENT},
        {"too many pixels",
         [](JpegCoreProperties* p) {
             // 60000 * 60000 is 3,600,000,000, more than a signed 32-bit int can hold.
             p->dibWidth = p->jpegWidth = 60000;
             p->dibHeight = p->jpegHeight = 60000;
         },
         JPEG_ERR_ARGUMENT},
        {"negative padding", [](JpegCoreProperties* p) { p->dibPadBytes = -1; }, JPEG_ERR_ARGUMENT},
        {"too much padding", [](JpegCoreProperties* p) { p->dibPadBytes = JPEG_MAX_PAD_BYTES + 1; }, JPEG_ERR_ARGUMENT},
        {"scaled", [](JpegCoreProperties* p) { p->jpegWidth = 4; }, JPEG_ERR_UNSUPPORTED},
        {"quality 0", [](JpegCoreProperties* p) { p->jpegQuality = 0; }, JPEG_ERR_ARGUMENT},
        {"quality 101", [](JpegCoreProperties* p) { p->jpegQuality = 101; }, JPEG_ERR_ARGUMENT},
        {"four channels", [](JpegCoreProperties* p) { p->dibChannels = 4; }, JPEG_ERR_UNSUPPORTED},
        {"colour in, gray out",
         [](JpegCoreProperties* p) {
             p->jpegChannels = 1;
             p->jpegColour = JPEG_COLOUR_GRAY;
         },
         JPEG_ERR_UNSUPPORTED},
        {"unknown subsampling", [](JpegCoreProperties* p) { p->jpegSubsampling = 7; }, JPEG_ERR_UNSUPPORTED},
        {"missing folder", [](JpegCoreProperties* p) { p->jpegFile = "NoFolder\\x.jpg"; }, JPEG_ERR_FILE},
    };
    for (const Case& c : cases) {
        JpegCoreProperties props;
        memset(&props, 0, sizeof props);
        ASSERT_EQ(JPEG_OK, m_init(&props)) << c.name;
        props.dibWidth = props.jpegWidth = 8;
        props.dibHeight = props.jpegHeight = 4;
        props.dibColour = JPEG_COLOUR_BGR;
        props.dibBytes = buffer.data();
        props.jpegFile = "refused.jpg";
        // Applied last, so that it overrides the valid values set above.
        c.change(&props);
        EXPECT_EQ(c.result, m_write(&props, JPEG_WRITE_FILE_WHOLE_IMAGE)) << c.name;
        EXPECT_EQ(0, props.jpegBytesWritten) << c.name;
        // A refusal must come before the output file is created, or an empty refused.jpg would be
        // left behind.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("refused.jpg")) << c.name;
        // A refused write does not end the record's life: it must still be freed, and that
        // succeeds.
        EXPECT_EQ(JPEG_OK, m_free(&props)) << c.name;
    }
}

TEST_F(JpegTest, ExportedByNameAsWell) {
    // SetUp() has already proved the ordinal lookup non-null, so equality cannot come from two
    // failed lookups.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(m_lib, "JpegInit")),
              reinterpret_cast<void*>(GetProcAddress(m_lib, MAKEINTRESOURCEA(IJL15_ORDINAL_INIT))));
    EXPECT_EQ(nullptr, GetProcAddress(m_lib, MAKEINTRESOURCEA(4)));
}

}  // namespace
