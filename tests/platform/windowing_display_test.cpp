// Display modes over a mode list set by the test: enumeration, the mode in force and the
// registry mode, fullscreen switching and back, refused and unknown modes, the screen size
// that follows, and WM_DISPLAYCHANGE.
#include "windowing_support.h"

#include <gtest/gtest.h>

using namespace wintest;

namespace {

// width, height, bits, rate
const int kModes[] = {
    800, 600, 16, 60,  800, 600, 16, 75,  800, 600, 16, 85, 1024, 768, 16, 60,
    1024, 768, 32, 60, 1280, 1024, 32, 60, 1280, 1024, 32, 75,
};
// Four ints describe one mode, so 28 ints make 7 modes with the indexes 0 to 6.
const int kCount = sizeof kModes / sizeof kModes[0] / 4;
const int kDesktop = 5;  // 1280x1024x32 at 60 Hz

// The mode list, the mode in force and the refusal switch belong to the process, not to a window,
// so they are set up and taken down around each test. Every test therefore starts at 1280x1024x32
// at 60 Hz, both as the current and as the registry mode.
class DisplayModes : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(PlatDisplaySetModes(kModes, kCount, kDesktop), 1); }
    // The refusal is lifted here as well as in the test that sets it, since a failed ASSERT there
    // would otherwise carry it into the next test.
    void TearDown() override {
        PlatDisplayRefuseChanges(0);
        PlatDisplaySetModes(nullptr, 0, 0);
    }
    // dmSize has to be filled in before the structure is passed on: it tells the call which
    // version of the record the caller holds.
    static DEVMODEA Blank() {
        DEVMODEA dm;
        memset(&dm, 0, sizeof dm);
        dm.dmSize = sizeof dm;
        return dm;
    }
    static DEVMODEA Want(int w, int h, int bits, int rate) {
        DEVMODEA dm = Blank();
        // A rate of 0 leaves DM_DISPLAYFREQUENCY out, so the request says nothing about the rate
        // and the display picks one. Any other rate has to match a listed mode exactly.
        dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | (rate ? DM_DISPLAYFREQUENCY : 0);
        dm.dmPelsWidth = static_cast<DWORD>(w);
        dm.dmPelsHeight = static_cast<DWORD>(h);
        dm.dmBitsPerPel = static_cast<DWORD>(bits);
        dm.dmDisplayFrequency = static_cast<DWORD>(rate);
        return dm;
    }
    static void ExpectMode(DWORD which, int w, int h, int bits, int rate) {
        DEVMODEA dm = Blank();
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(EnumDisplaySettingsA(nullptr, which, &dm));
        EXPECT_EQ(dm.dmPelsWidth, static_cast<DWORD>(w));
        EXPECT_EQ(dm.dmPelsHeight, static_cast<DWORD>(h));
        EXPECT_EQ(dm.dmBitsPerPel, static_cast<DWORD>(bits));
        EXPECT_EQ(dm.dmDisplayFrequency, static_cast<DWORD>(rate));
    }
};

TEST_F(DisplayModes, EnumerationAndSettingsInForce) {
    static_assert(sizeof(DEVMODEA) == 156, "the switcher keeps a 156-byte record");
    int n = 0;
    DEVMODEA dm = Blank();
    while (EnumDisplaySettingsA(nullptr, static_cast<DWORD>(n), &dm)) {
        // Stops an enumeration that runs too long before it makes the test read past the end of
        // kModes.
        ASSERT_LT(n, kCount);
        EXPECT_EQ(dm.dmPelsWidth, static_cast<DWORD>(kModes[4 * n]));
        EXPECT_EQ(dm.dmPelsHeight, static_cast<DWORD>(kModes[4 * n + 1]));
        EXPECT_EQ(dm.dmBitsPerPel, static_cast<DWORD>(kModes[4 * n + 2]));
        EXPECT_EQ(dm.dmDisplayFrequency, static_cast<DWORD>(kModes[4 * n + 3]));
        EXPECT_EQ(dm.dmFields & (DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY),
                  static_cast<DWORD>(DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY));
        ++n;
    }
    EXPECT_EQ(n, kCount);
    ExpectMode(ENUM_CURRENT_SETTINGS, 1280, 1024, 32, 60);
    ExpectMode(ENUM_REGISTRY_SETTINGS, 1280, 1024, 32, 60);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
}

TEST_F(DisplayModes, FullscreenSwitchAndBack) {
    TestWindow w(WS_POPUP, 0, 0, 0, 10, 10);
    Drain();
    // Forgets the messages from creating the window, so that a WM_DISPLAYCHANGE found later must
    // come from the switch.
    w.rec.log.clear();
    // The game's choice: the highest rate up to the desktop's, here 60 Hz.
    DEVMODEA dm = Want(800, 600, 16, 60);
    dm.dmFields |= DM_DISPLAYORIENTATION;
    dm.dmDisplayOrientation = DMDO_DEFAULT;
    EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    ExpectMode(ENUM_CURRENT_SETTINGS, 800, 600, 16, 60);
    ExpectMode(ENUM_REGISTRY_SETTINGS, 1280, 1024, 32, 60);  // a fullscreen change is temporary
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    Drain();
    const Entry* change = w.rec.Last(WM_DISPLAYCHANGE);
    ASSERT_NE(change, nullptr);
    // wParam carries the new colour depth, lParam the width in its low word and the height in its
    // high word.
    EXPECT_EQ(change->wParam, 16u);
    EXPECT_EQ(change->lParam, MAKELPARAM(800, 600));
    EXPECT_EQ(PlatDisplayChangeCount(), 1);

    // Back with the saved desktop mode.
    DEVMODEA saved = Blank();
    // The fullscreen switch left the registry mode alone, so it can still be read here as the mode
    // to go back to.
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &saved));
    EXPECT_EQ(ChangeDisplaySettingsA(&saved, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    ExpectMode(ENUM_CURRENT_SETTINGS, 1280, 1024, 32, 60);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(PlatDisplayChangeCount(), 2);
    // The same mode again changes nothing.
    EXPECT_EQ(ChangeDisplaySettingsA(&saved, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    // The count separates a real switch from a request that succeeds without doing anything; the
    // return value is the same for both.
    EXPECT_EQ(PlatDisplayChangeCount(), 2);
    // A null mode is the registry mode.
    dm = Want(1024, 768, 16, 60);
    EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    ExpectMode(ENUM_CURRENT_SETTINGS, 1280, 1024, 32, 60);
    Drain();
}

// One request and what it must lead to. The cases run in order on one display without a reset in
// between, so nowW and nowRate also describe where the next case starts.
struct ChangeCase {
    int w, h, bits, rate;
    DWORD flags;
    LONG want;
    int nowW, nowRate;  // the mode in force afterwards
};

TEST_F(DisplayModes, ChangesRefusedOrKept) {
    // With no rate asked for, 1280x1024 stays at 60 Hz although 75 is listed too, and 800x600 gets
    // 60 out of 60, 75 and 85. The case that really switches comes last, because the ones before
    // it expect the desktop mode to be still in force.
    const ChangeCase cases[] = {
        {640, 480, 16, 60, CDS_FULLSCREEN, DISP_CHANGE_BADMODE, 1280, 60},  // not in the list
        {800, 600, 16, 70, CDS_FULLSCREEN, DISP_CHANGE_BADMODE, 1280, 60},  // no such rate
        {800, 600, 16, 60, CDS_TEST, DISP_CHANGE_SUCCESSFUL, 1280, 60},     // only asked
        {800, 600, 16, 60, 0x00800000, DISP_CHANGE_BADFLAGS, 1280, 60},
        {1280, 1024, 32, 0, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL, 1280, 60},  // rate kept
        {800, 600, 16, 0, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL, 800, 60},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.bits << " @" << c.rate << " flags " << c.flags);
        DEVMODEA dm = Want(c.w, c.h, c.bits, c.rate);
        EXPECT_EQ(ChangeDisplaySettingsA(&dm, c.flags), c.want);
        DEVMODEA now = Blank();
        ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &now));
        EXPECT_EQ(now.dmPelsWidth, static_cast<DWORD>(c.nowW));
        EXPECT_EQ(now.dmDisplayFrequency, static_cast<DWORD>(c.nowRate));
    }
    // A display that refuses the change leaves everything as it was.
    ASSERT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    PlatDisplayRefuseChanges(1);
    // This mode is in the list, so the failure can only come from the refusal; an unknown mode
    // would answer DISP_CHANGE_BADMODE instead.
    DEVMODEA dm = Want(800, 600, 16, 75);
    EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN), DISP_CHANGE_FAILED);
    ExpectMode(ENUM_CURRENT_SETTINGS, 1280, 1024, 32, 60);
    // With the registry updated, the new mode is the desktop's.
    PlatDisplayRefuseChanges(0);
    dm = Want(1280, 1024, 32, 75);
    EXPECT_EQ(ChangeDisplaySettingsA(&dm, CDS_UPDATEREGISTRY), DISP_CHANGE_SUCCESSFUL);
    ExpectMode(ENUM_REGISTRY_SETTINGS, 1280, 1024, 32, 75);
    // Valid indexes end at kCount - 1 = 6, so asking for index 7 must fail. The desktop index of
    // PlatDisplaySetModes has the same limit.
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, static_cast<DWORD>(kCount), &dm));
    EXPECT_EQ(PlatDisplaySetModes(kModes, kCount, kCount), 0);  // an index outside the list
}

}  // namespace
