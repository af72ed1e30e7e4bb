// Static pictures (.sfp, CPic): the header checks against the header itself, the palette and
// the file's real length, the one-time log lines, decoding on first use with the palette the
// picture builds, drawing checked pixel by pixel, and failures that are retried.
#include "pictures_support.h"

#include <string.h>

namespace {

using namespace pictest;

const char* const kInvalidHeader = "ERROR: CPic::Open(): invalid sfp file header!";
const char* const k16Bit = "CPic::Open(): not support 16bit tga";

class SfpTest : public PicturesFixture {
protected:
    SfpTest() : PicturesFixture("sfp") {}

    // One picture "1.sfp" in a pack.
    FileSystemPtr PackWith(const std::vector<uint8_t>& bytes, const char* name = "1.sfp") {
        return OpenPack("bmp.fsp", {{name, bytes}});
    }
};

TEST_F(SfpTest, OpensDecodesOnFirstUseAndBuildsItsPalette) {
    rlewriter::IndexedPicture picture = Picture(13, 9, 1);
    std::vector<uint16_t> palette = Palette(201);
    std::vector<uint8_t> bytes = SfpBytes(picture, palette);
    FileSystemPtr pack = PackWith(bytes);
    ASSERT_TRUE(pack);
    CPicCache cache(&m_host);
    {
        CPic pic(&cache);
        ASSERT_TRUE(pic.Open(pack.get(), "1.sfp", 7));
        EXPECT_TRUE(pic.HasFile());
        SfpHeader h = pic.GetHeader();
        EXPECT_EQ(h.magic, SFP_MAGIC);
        EXPECT_EQ(h.fileSize, bytes.size());
        EXPECT_EQ(h.width, 13);
        EXPECT_EQ(h.height, 9);
        EXPECT_EQ(h.paletteCount, 201);
        // Nothing decoded yet.
        EXPECT_EQ(m_host.BitmapsMade(), 0);
        EXPECT_EQ(pic.GetMemorySize(), 0);

        IRleBitmap* bitmap = pic.GetBitmap();
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(pic.GetBitmap(), bitmap);  // decoded once
        EXPECT_EQ(m_host.BitmapsMade(), 1);
        EXPECT_EQ(bitmap->GetWidth(), 13);
        EXPECT_EQ(bitmap->GetHeight(), 9);
        EXPECT_GT(pic.GetMemorySize(), 0);
        EXPECT_EQ(pic.GetMemorySize(), bitmap->GetMemorySize());
        EXPECT_EQ(cache.GetUsedMemory(), pic.GetMemorySize());

        std::vector<WORD> want = ClientPalette(palette);
        EXPECT_EQ(std::vector<WORD>(pic.GetPalette(), pic.GetPalette() + 256), want);
        EXPECT_EQ(pic.GetPalette()[255], 0xF81F);
        ASSERT_NE(bitmap->GetPalette(), nullptr);
        EXPECT_EQ(memcmp(bitmap->GetPalette(), want.data(), 512), 0);
        // The pixel test follows the picture: the key index is transparent.
        EXPECT_TRUE(bitmap->IsTransparentAt(12, 0));
        EXPECT_FALSE(bitmap->IsTransparentAt(1, 0));
    }
    EXPECT_TRUE(m_log.Lines().empty());
}

TEST_F(SfpTest, APictureWithoutPaletteEntriesHasOnlyMagentaAndStillDecodes) {
    rlewriter::IndexedPicture picture = Picture(6, 4, 2);
    for (uint8_t& i : picture.indices)
        if (i) i = 255;
    FileSystemPtr pack = PackWith(SfpBytes(picture, {}));
    CPicCache cache(&m_host);
    CPic pic(&cache);
    ASSERT_TRUE(pic.Open(pack.get(), "1.sfp", 0));
    ASSERT_NE(pic.GetBitmap(), nullptr);
    std::vector<WORD> want(256, 0);
    want[255] = PIC_MAGENTA;
    EXPECT_EQ(std::vector<WORD>(pic.GetPalette(), pic.GetPalette() + 256), want);

    auto canvas = BackgroundCanvas(10, 8);
    pic.Draw(canvas->canvas.get(), 2, 3, 0, nullptr);
    EXPECT_EQ(rastertest::FirstDifference(rastertest::ReadPixels(canvas->canvas.get()),
                                          Expected(10, 8, picture, want.data(), 2, 3), 10),
              "");
}

TEST_F(SfpTest, DrawsPixelByPixelOpaqueAtAlpha50AndWithAGivenPalette) {
    rlewriter::IndexedPicture picture = Picture(11, 7, 3);
    std::vector<uint16_t> palette = Palette(220, 5);
    FileSystemPtr pack = PackWith(SfpBytes(picture, palette));
    CPicCache cache(&m_host);
    CPic pic(&cache);
    ASSERT_TRUE(pic.Open(pack.get(), "1.sfp", 0));
    std::vector<WORD> own = ClientPalette(palette);
    std::vector<WORD> other = rastertest::TestPalette(9);

    struct Case {
        const char* what;
        int x, y, flags;
        const WORD* palette;
        const WORD* drawnWith;
        int alpha;
    } cases[] = {
        {"flags 0, own palette", 4, 2, 0, nullptr, own.data(), 255},
        {"flags 1: alpha 50", 4, 2, 1, nullptr, own.data(), 50},
        {"flags 2: alpha 50", 0, 0, 2, nullptr, own.data(), 50},
        {"a palette of the caller's", 5, 1, 0, other.data(), other.data(), 255},
        {"clipped at the left and top", -3, -2, 0, nullptr, own.data(), 255},
        {"clipped at the right and bottom", 14, 9, 0, nullptr, own.data(), 255},
    };
    for (const Case& c : cases) {
        auto canvas = BackgroundCanvas(20, 12);
        IRleBitmap* bitmap = pic.GetBitmap();
        ASSERT_NE(bitmap, nullptr);
        bitmap->SetAlpha(255);
        pic.Draw(canvas->canvas.get(), c.x, c.y, c.flags, c.palette);
        EXPECT_EQ(rastertest::FirstDifference(rastertest::ReadPixels(canvas->canvas.get()),
                                              Expected(20, 12, picture, c.drawnWith, c.x, c.y, c.alpha), 20),
                  "")
            << c.what;
    }
    // Flags 0 draws at the bitmap's current alpha, which flags 1 left at 50.
    auto canvas = BackgroundCanvas(20, 12);
    pic.Draw(canvas->canvas.get(), 1, 1, 1, nullptr);
    EXPECT_EQ(pic.GetBitmap()->GetAlpha(), 50);
    pic.Draw(nullptr, 0, 0, 0, nullptr);  // no canvas: nothing
}

// The header checks, each on an otherwise sound picture of palette count 3.
TEST_F(SfpTest, RefusesHeadersThatDoNotFitThemselvesThePaletteOrTheFile) {
    rlewriter::IndexedPicture picture = Picture(8, 5, 4);
    const std::vector<uint8_t> good = SfpBytes(picture, Palette(3));
    const uint32_t size = uint32_t(good.size());
    const uint32_t dataOffset = aniwriter::GetU32(good, 16);
    ASSERT_EQ(dataOffset, 26u);  // 20 + 2 x 3

    const std::vector<FileChange> changes = {
        {"sound", [](std::vector<uint8_t>*) {}, true},
        {"magic", [](std::vector<uint8_t>* b) { (*b)[0] = 'F'; }, false},
        {"size 0", [](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 2, 0); }, false},
        {"size negative", [](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 2, 0x80000000u); }, false},
        {"size over the file by one", [&](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 2, size + 1); }, false},
        {"size far over the file", [](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 2, 0x7FFFFFF0u); }, false},
        {"size inside the palette", [](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 2, 24); }, false},
        {"size below the file (extra bytes after it)", [&](std::vector<uint8_t>* b) { b->push_back(0); }, true},
        {"width 0", [](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 6, 0); }, false},
        {"width negative", [](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 6, 0xFFFFFFFFu); }, false},
        {"height 0", [](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 10, 0); }, false},
        {"data offset 19", [](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 16, 19); }, false},
        {"data offset inside the palette", [](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 16, 25); }, false},
        {"data offset at the size", [&](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 16, size); }, false},
        {"data offset past the size", [](std::vector<uint8_t>* b) { aniwriter::SetU32(b, 16, 0xFFFFFFF0u); }, false},
        {"palette count reaching past the data offset", [](std::vector<uint8_t>* b) { (*b)[14] = 4; }, false},
    };
    ExpectChanges(good, changes, [this](const std::vector<uint8_t>& bytes) { return PackWith(bytes); },
                  kInvalidHeader, [this](IFileSystem* pack, const FileChange& c) {
                      CPicCache cache(&m_host);
                      CPic pic(&cache);
                      const bool opened = pic.Open(pack, "1.sfp", 0) != FALSE;
                      if (opened) {
                          EXPECT_NE(pic.GetBitmap(), nullptr) << c.what;
                      } else {
                          EXPECT_FALSE(pic.HasFile()) << c.what;
                          EXPECT_EQ(pic.GetBitmap(), nullptr) << c.what;
                      }
                      return opened;
                  });
}

// A 16-bit picture has no palette: its image follows the header at once (data offset 20),
// and so does one whose image lies further on.
TEST_F(SfpTest, ASixteenBitPictureIsRefusedWithItsLineEveryTime) {
    for (int entries : {0, 17}) {
        SCOPED_TRACE(entries);
        std::vector<uint8_t> bytes = SfpBytes(Picture(4, 4, 0), Palette(entries));
        ASSERT_EQ(aniwriter::GetU32(bytes, 16), uint32_t(SFP_HEADER_SIZE + 2 * entries));
        bytes[14] = 16;
        FileSystemPtr pack16 = OpenPack("bmp16.fsp", {{"1.sfp", bytes}});
        CPicCache cache(&m_host);
        m_log.Clear();
        PicLogResetOnce();
        for (int i = 0; i < 3; ++i) {
            CPic pic(&cache);
            EXPECT_FALSE(pic.Open(pack16.get(), "1.sfp", 0));
            EXPECT_FALSE(pic.HasFile());
        }
        EXPECT_EQ(m_log.Lines(), std::vector<std::string>(3, k16Bit));
    }
}

TEST_F(SfpTest, EachOpenFailureIsLoggedOnceAndAnUnopenableFileIsRequested) {
    std::vector<uint8_t> good = SfpBytes(Picture(4, 4, 0), Palette(2));
    std::vector<uint8_t> shortFile(good.begin(), good.begin() + 12);
    FileSystemPtr pack = OpenPack("bmp.fsp", {{"1.sfp", good}, {"short.sfp", shortFile}, {"gone.sfp", good}});
    packtest::Api().setMissing("gone.sfp", PACKSTORE_UNOPENABLE);
    CPicCache cache(&m_host);
    for (int round = 0; round < 2; ++round) {
        {
            CPic pic(&cache);
            EXPECT_FALSE(pic.Open(pack.get(), "none.sfp", 0));
        }
        {
            CPic pic(&cache);
            EXPECT_FALSE(pic.Open(pack.get(), "gone.sfp", 0));
            EXPECT_TRUE(pic.HasFile());  // the file object stays with the picture
        }
        {
            CPic pic(&cache);
            EXPECT_FALSE(pic.Open(pack.get(), "short.sfp", 0));
            EXPECT_FALSE(pic.HasFile());
        }
        {
            CPic pic(&cache);
            EXPECT_FALSE(pic.Open(nullptr, "1.sfp", 0));
        }
    }
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{"ERROR: CPic::Open(): get file [none.sfp] failed!",
                                                       "ERROR: CPic::Open(): open file [gone.sfp] failed!",
                                                       "ERROR: CPic::Open(): read file [short.sfp] failed!"}));
    std::vector<TestHost::Request> requests = m_host.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].priority, -1);
    EXPECT_EQ(requests[0].name, "gone.sfp");
}

TEST_F(SfpTest, AFailedDecodeIsRetriedOnTheNextUse) {
    rlewriter::IndexedPicture picture = Picture(9, 6, 5);
    FileSystemPtr pack = PackWith(SfpBytes(picture, Palette(100)));
    CPicCache cache(&m_host);
    CPic pic(&cache);
    ASSERT_TRUE(pic.Open(pack.get(), "1.sfp", 0));

    // The whole-file read fails once.
    packtest::Api().failReads("1.sfp", 0);
    EXPECT_EQ(pic.GetBitmap(), nullptr);
    EXPECT_EQ(m_log.Count("CPic::GetBitmap(): read file failed!"), 1);
    packtest::Api().failReads("1.sfp", -1);

    // The canvas module refuses to make the bitmap once.
    rastertest::Api().setFailCreate(RASTER_KIND_RLE, 0);
    EXPECT_EQ(pic.GetBitmap(), nullptr);
    rastertest::Api().setFailCreate(0, 0);
    EXPECT_EQ(cache.GetUsedMemory(), 0);

    auto canvas = BackgroundCanvas(12, 8);
    pic.Draw(canvas->canvas.get(), 1, 1, 0, nullptr);
    EXPECT_EQ(rastertest::FirstDifference(rastertest::ReadPixels(canvas->canvas.get()),
                                          Expected(12, 8, picture, pic.GetPalette(), 1, 1), 12),
              "");
    EXPECT_EQ(cache.GetUsedMemory(), pic.GetMemorySize());
}

TEST_F(SfpTest, ABlockTheCanvasModuleRefusesLeavesThePictureUndecoded) {
    std::vector<uint8_t> bytes = SfpBytes(Picture(9, 6, 5), Palette(10));
    // The header's size stops inside the block: the module never sees the rest.
    aniwriter::SetU32(&bytes, 2, uint32_t(bytes.size() - 3));
    FileSystemPtr pack = PackWith(bytes);
    CPicCache cache(&m_host);
    CPic pic(&cache);
    ASSERT_TRUE(pic.Open(pack.get(), "1.sfp", 0));
    EXPECT_EQ(pic.GetBitmap(), nullptr);
    EXPECT_EQ(pic.GetBitmap(), nullptr);
    EXPECT_EQ(cache.GetUsedMemory(), 0);
    EXPECT_EQ(pic.GetMemorySize(), 0);
}

}  // namespace
