// The demo client's host pictures as the window library reads them: the generated .bmp and
// .tga files load with their sizes, colours and alpha.
#include "panelry_support.h"

#include "HostFiles.h"
#include "test_paths.h"

#include <string>

using testsupport::ScratchDir;

namespace {

TEST(DemoHostFiles, GeneratedPicturesLoad) {
    ScratchDir dir("demo_host_files");
    std::string error;
    ASSERT_TRUE(demogen::WriteHostFiles(dir.Path(), &error)) << error;

    struct Case {
        const char* path;
        int width, height;
    } cases[] = {{demogen::kFlagsBitmapPath, 64, 32}, {demogen::kChatBackPath, 290, 559}, {demogen::kHandCursorPath, 32, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        XImage* image = CImageLoader::LoadImageA((dir.Path() + "\\" + c.path).c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), c.width);
        EXPECT_EQ(image->GetHeight(), c.height);
    }
    CImageLoader::Clear();
}

TEST(DemoHostFiles, WritersRefuseBadSizesAndKeepRowOrder) {
    EXPECT_TRUE(demogen::Bmp24(0, 4, {}).empty());
    EXPECT_TRUE(demogen::Bmp24(2, 2, {1, 2, 3}).empty());
    EXPECT_TRUE(demogen::Tga32(70000, 1, std::vector<uint32_t>(70000)).empty());

    // 1 x 2: top row red, bottom row blue; a .bmp stores the bottom row first.
    std::vector<uint8_t> bmp = demogen::Bmp24(1, 2, {0xFF0000, 0x0000FF});
    ASSERT_EQ(bmp.size(), 54u + 2 * 4);
    EXPECT_EQ(bmp[54], 0xFF);  // blue byte of the bottom (blue) pixel
    EXPECT_EQ(bmp[58 + 2], 0xFF);  // red byte of the top pixel
    std::vector<uint8_t> tga = demogen::Tga32(1, 1, {0x80112233});
    ASSERT_EQ(tga.size(), 18u + 4);
    EXPECT_EQ(tga[17], 0x28);
    EXPECT_EQ(tga[18], 0x33);
    EXPECT_EQ(tga[21], 0x80);
}

TEST(DemoHostFiles, TheScreenshotsFolderIsLaidOutOnEveryRun) {
    ScratchDir dir("demo_host_shots");
    const std::string folder = dir.Path() + "\\Screenshots";
    std::string error;
    for (int run = 0; run < 2; ++run) {  // the second run finds the folder there
        ASSERT_TRUE(demogen::WriteHostFiles(dir.Path(), &error)) << error << " run " << run;
        DWORD attributes = GetFileAttributesA(folder.c_str());
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << run;
        EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY) << run;
    }
    // A file where the folder belongs is not taken for it.
    ScratchDir blocked("demo_host_shots_blocked");
    ASSERT_TRUE(testsupport::WriteFileBytes(blocked.Path() + "\\Screenshots", "x"));
    error.clear();
    EXPECT_FALSE(demogen::WriteHostFiles(blocked.Path(), &error));
    EXPECT_EQ(error, "cannot make " + blocked.Path() + "\\Screenshots");
}

TEST(DemoHostFiles, SettingsAreKept) {
    ScratchDir dir("demo_host_ini");
    ASSERT_TRUE(testsupport::WriteFileBytes(dir.Path() + "\\config.ini", "[Option]\r\nClientType=2\r\n"));
    std::string error;
    ASSERT_TRUE(demogen::WriteHostFiles(dir.Path(), &error)) << error;
    EXPECT_EQ(GetPrivateProfileIntA("Option", "ClientType", 0, (dir.Path() + "\\config.ini").c_str()), 2u);
}

}  // namespace
