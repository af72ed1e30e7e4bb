// The skin bitmaps drawn by code, and the main window made with them: its outline region,
// its title and the size of its caption buttons.
#include <gtest/gtest.h>

#include "HostWindowing.h"
#include "MainWindowRes.h"
#include "SkinBitmaps.h"

#include <stdint.h>
#include <string.h>

#include <string>

namespace {

// The bytes are joined lowest first, as BMP headers store them: 62 03 00 00 gives 0x362, which is
// 866. The cast to uint8_t comes first because a signed char of 0x80 or more would otherwise
// spread its sign over the higher bytes. The caller makes sure that at + 3 lies inside the string.
uint32_t Read32(const std::string& s, size_t at) {
    return (uint32_t)(uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 | (uint32_t)(uint8_t)s[at + 2] << 16 |
           (uint32_t)(uint8_t)s[at + 3] << 24;
}

TEST(SkinBitmaps, EveryIdHasAWellFormedBmpOfItsSize) {
    struct Case {
        int id, width, height;
    };
    const Case cases[] = {{IDB_OUTLINE_SMALL, 866, 668}, {IDB_SKIN_SMALL, 866, 668}, {IDB_OUTLINE_LARGE, 1089, 830},
                          {IDB_SKIN_LARGE, 1089, 830},   {IDB_BUTTON_SIZE, 16, 14},  {IDB_CLOSE_UP, 16, 14},
                          {IDB_CLOSE_DOWN, 16, 14},      {IDB_MAXIMIZE_UP, 16, 14},  {IDB_MINIMIZE_DOWN, 16, 14}};
    for (const Case& c : cases) {
        std::string bmp;
        ASSERT_TRUE(MakeSkinBitmap(c.id, &bmp)) << c.id;
        // A BMP starts with a 14-byte file header and a 40-byte info header, 54 in all. This check
        // has to precede the reads below, which take the file size at 2, the pixel offset at 10,
        // the width at 18 and the height at 22.
        ASSERT_GT(bmp.size(), 54u);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(Read32(bmp, 2), bmp.size()) << c.id;
        EXPECT_EQ((int)Read32(bmp, 18), c.width) << c.id;
        EXPECT_EQ((int)Read32(bmp, 22), c.height) << c.id;
        EXPECT_LT(Read32(bmp, 10), bmp.size()) << c.id;
    }
    std::string none;
    // The id of a dialog is no skin bitmap and has to be refused.
    EXPECT_FALSE(MakeSkinBitmap(IDD_ABOUT, &none));
    int count = 0;
    // The list ends with a zero. Its length is fixed here, so an id added to or taken from it
    // needs this number changed too.
    for (const int* id = kSkinBitmapIds; *id; ++id) ++count;
    EXPECT_EQ(count, 11);
}

}  // namespace

#if HOST_WINDOWING

#include "GameObjects.h"
#include "MainWindow.h"
#include "mainwindow_support.h"

namespace {

TEST(SkinnedWindow, OutlineCutsTheCornersAndButtonsTakeTheirSize) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_EQ(RegisterSkinResources(instance), 1);
    HBITMAP probe = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_BUTTON_SIZE));
    // Without the resources there is no outline to test. The skip comes before the client type is
    // touched, so nothing has to be restored.
    if (!probe) GTEST_SKIP() << "this test program carries no skin resources";
    DeleteObject(probe);
    int savedType = g_Global.m_nClientType;
    const int types[] = {1, 2};
    for (int type : types) {
        // The type has to be set before the window is created, because it decides which size and
        // skin are used.
        g_Global.m_nClientType = type;
        const MainWindowGeometry& geo = GetMainWindowGeometry(type);
        HWND window = CreateMainWindow(instance);
        ASSERT_NE(window, nullptr);
        char title[64];
        GetWindowTextA(window, title, sizeof(title));
        EXPECT_STREQ(title, "Varda");
        // GetWindowRgn copies into a region that already exists, so an empty one is made first and
        // deleted by the test afterwards.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(window, region), ERROR) << type;
        EXPECT_FALSE(PtInRegion(region, 0, 0)) << type;
        EXPECT_FALSE(PtInRegion(region, geo.outerWidth - 1, geo.outerHeight - 1)) << type;
        EXPECT_TRUE(PtInRegion(region, geo.outerWidth / 2, geo.outerHeight / 2)) << type;
        // Points 14 pixels along the top and left edges are inside while the corner itself is not,
        // so the cut has to end before them.
        EXPECT_TRUE(PtInRegion(region, 14, 0)) << type;
        EXPECT_TRUE(PtInRegion(region, 0, 14)) << type;
        DeleteObject(region);
        const CCaptionButtonBar& bar = GetCaptionButtonBar();
        // Three also on the second turn, with no Clear between, so creating a window has to
        // replace the buttons of the one before.
        ASSERT_EQ(bar.GetButtonCount(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bar.GetButton(i)->rect.right - bar.GetButton(i)->rect.left, 16);
            EXPECT_EQ(bar.GetButton(i)->rect.bottom - bar.GetButton(i)->rect.top, 14);
            EXPECT_NE(bar.GetButton(i)->up, nullptr);
            EXPECT_NE(bar.GetButton(i)->down, nullptr);
        }
        // The frame paints from the skin.
        ShowWindow(window, SW_SHOWNOACTIVATE);
        mwtest::Pump();
        EXPECT_EQ(SendMessageA(window, WM_NCPAINT, 1, 0), 0);
        DestroyWindow(window);
        // Takes the WM_QUIT posted by the destruction out of the queue, so the next window does
        // not meet it.
        mwtest::Pump();
    }
    GetCaptionButtonBar().Clear();
    g_Global.m_nClientType = savedType;
}

}  // namespace

#endif  // HOST_WINDOWING
