// The display modes over the platform's test list of modes: the refresh rate chosen, the
// fullscreen toggle there and back, refused changes, the restore at exit.
#include "HostWindowing.h"

#if HOST_WINDOWING

#include <gtest/gtest.h>

#include "DisplayMode.h"
#include "GameObjects.h"
#include "mainwindow_support.h"

#include <string.h>

#include <string>
#include <vector>

using mwtest::Pump;

namespace {

// Runs the display mode code against a list of modes supplied by the test, so that no real monitor
// is involved. Each test installs a list, builds a CDisplayMode on top of it, asks for fullscreen
// or back, and reads the result from the current settings, the window's place, the count of
// changes and the captured debug output. The list must be in place before the CDisplayMode is
// built, as the object has its saved desktop mode from the start. The fixtures undo the list and
// the refusal switch, which outlive a single test.
struct Mode {
    int width, height, bits, frequency;
};

// Flattens the modes to four ints each, in the order width, height, bits, frequency; the count
// passed is that of modes, not ints. current is an index into the list. The function returns void
// because ASSERT_EQ needs that.
void SetModes(const std::vector<Mode>& modes, int current) {
    std::vector<int> flat;
    for (const Mode& m : modes) flat.insert(flat.end(), {m.width, m.height, m.bits, m.frequency});
    ASSERT_EQ(PlatDisplaySetModes(flat.data(), (int)modes.size(), current), 1);
}

Mode Current() {
    DEVMODEA dm;
    memset(&dm, 0, sizeof(dm));
    // EnumDisplaySettingsA expects dmSize to be filled in by the caller before the call.
    dm.dmSize = sizeof(dm);
    EXPECT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm));
    return Mode{(int)dm.dmPelsWidth, (int)dm.dmPelsHeight, (int)dm.dmBitsPerPel, (int)dm.dmDisplayFrequency};
}

std::string Captured() {
    char buffer[16384];
    int n = PlatDebugCaptureGet(buffer, sizeof(buffer));
    // The length is held to one less than the buffer, so a reported length beyond it cannot read
    // past the end. Zero or a negative result gives an empty string.
    return std::string(buffer, n > 0 ? (size_t)std::min(n, (int)sizeof(buffer) - 1) : 0);
}

class DisplayModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDisplayRefuseChanges(0);
        PlatDebugCaptureBegin();
    }
    void TearDown() override {
        PlatDebugCaptureEnd();
        PlatDisplayRefuseChanges(0);
        PlatDisplaySetModes(nullptr, 0, 0);
    }
};

// The limit is the desktop's own rate; the 75 passed in counts only when the desktop reports 0. At
// a desktop rate of 100, 85 is therefore chosen although it is above 75. With only 70 and 75 on
// offer and a desktop at 60, no mode fits and the desktop stays as it is.
TEST_F(DisplayModeTest, PicksTheHighestRefreshNotAboveTheDesktops) {
    struct Case {
        const char* name;
        int desktopFrequency;
        std::vector<int> frequencies;  // of the 800x600x16 modes
        int chosen;                    // 0: none, stays windowed
    };
    const Case cases[] = {
        {"desktop at 60", 60, {50, 60, 75, 85}, 60},
        {"desktop reports none: up to 75", 0, {50, 60, 75, 85}, 75},
        {"desktop at 100", 100, {50, 60, 75, 85}, 85},
        {"only faster modes", 60, {70, 75}, 0},
        {"no mode of the size", 60, {}, 0},
    };
    for (const Case& c : cases) {
        // The 800x600 mode at 32 bits and the 640x480 one at 16 bits match only in part. They run
        // at 60 Hz and would be within the limit, so choosing by size or depth alone would show up
        // in the last two cases.
        std::vector<Mode> modes = {{1024, 768, 32, c.desktopFrequency}, {800, 600, 32, 60}, {640, 480, 16, 60}};
        for (int f : c.frequencies) modes.push_back({800, 600, 16, f});
        SetModes(modes, 0);
        // Cleared before the object is built, so that lines it writes while being built are kept
        // and those of earlier cases are gone.
        PlatDebugCaptureClear();
        CDisplayMode display;
        ASSERT_EQ(display.HasSavedMode(), 1);
        int set = display.SetFullscreenMode(800, 600, 16, 75);
        EXPECT_EQ(set, c.chosen ? 1 : 0) << c.name;
        Mode now = Current();
        if (c.chosen) {
            EXPECT_EQ(now.width, 800) << c.name;
            EXPECT_EQ(now.bits, 16) << c.name;
            EXPECT_EQ(now.frequency, c.chosen) << c.name;
            EXPECT_NE(Captured().find("DEVMODE = 800*600*16 " + std::to_string(c.chosen)), std::string::npos) << c.name;
        } else {
            EXPECT_EQ(now.width, 1024) << c.name;
            // Compared with 0 although earlier cases did change the mode, so the count has to
            // start afresh between cases.
            EXPECT_EQ(PlatDisplayChangeCount(), 0) << c.name;
        }
        EXPECT_NE(Captured().find("OriginFreq = " + std::to_string(c.desktopFrequency)), std::string::npos) << c.name;
        for (int f : c.frequencies) {
            std::string line = "800*600*16 " + std::to_string(f);
            EXPECT_NE(Captured().find(line), std::string::npos) << c.name << " " << line;
            // Repeats the rule under test: each offered rate is listed in the output, but only
            // those up to the limit are marked as fit.
            int limit = c.desktopFrequency ? c.desktopFrequency : 75;
            bool ok = Captured().find("TestMode Ok! " + line) != std::string::npos;
            EXPECT_EQ(ok, f <= limit) << c.name << " " << line;
        }
        // Puts the desktop mode back before the next round replaces the list.
        display.RestoreAtExit();
    }
}

// Adds a framed window and a fixed list whose first mode, 1280x1024, is the desktop. The base
// SetUp runs first and the base TearDown last, so the window is gone before the list is.
class DisplayToggleTest : public DisplayModeTest {
protected:
    void SetUp() override {
        DisplayModeTest::SetUp();
        SetModes({{1280, 1024, 32, 60}, {800, 600, 16, 60}, {1024, 768, 16, 60}}, 0);
        m_savedType = g_Global.m_nClientType;
        g_Global.m_nClientType = 1;
        WNDCLASSA wc;
        memset(&wc, 0, sizeof(wc));
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MwDisplayTestWindow";
        RegisterClassA(&wc);
        // A window with a frame, so that its client area lies inside it.
        m_window = CreateWindowExA(0, "MwDisplayTestWindow", "display", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100,
                                   80, 866, 668, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_window, nullptr);
        Pump();
    }
    void TearDown() override {
        if (m_window) DestroyWindow(m_window);
        Pump();
        g_Global.m_nClientType = m_savedType;
        DisplayModeTest::TearDown();
    }
    HWND m_window = nullptr;
    int m_savedType = 0;
};

// Toggle returns the state it ends in: 0 for fullscreen, 1 for windowed. In fullscreen the client
// origin, not the window's corner, must lie at (0, 0), so the frame hangs off the screen while the
// window keeps its size.
TEST_F(DisplayToggleTest, ToggleTwiceComesBackCentredWithTheSameSize) {
    CDisplayMode display;
    RECT before;
    GetWindowRect(m_window, &before);
    EXPECT_EQ(display.Toggle(m_window, 800, 600, 16, 75), 0);
    EXPECT_EQ(display.IsFullscreen(), 1);
    EXPECT_EQ(Current().width, 800);
    POINT origin = {0, 0};
    ClientToScreen(m_window, &origin);
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    RECT full;
    GetWindowRect(m_window, &full);
    EXPECT_EQ(full.right - full.left, before.right - before.left);
    EXPECT_EQ(full.bottom - full.top, before.bottom - before.top);

    EXPECT_EQ(display.Toggle(m_window, 800, 600, 16, 75), 1);
    EXPECT_EQ(display.IsFullscreen(), 0);
    EXPECT_EQ(Current().width, 1280);
    RECT back;
    GetWindowRect(m_window, &back);
    EXPECT_EQ(back.right - back.left, before.right - before.left);
    EXPECT_EQ(back.bottom - back.top, before.bottom - before.top);
    // The screen size is read after the switch back, so it is the desktop's. An 866x668 window on
    // 1280x1024 comes to (1280 - 866) / 2 = 207 and (1024 - 668) / 2 = 178.
    EXPECT_EQ(back.left, (GetSystemMetrics(SM_CXSCREEN) - (back.right - back.left)) / 2);
    EXPECT_EQ(back.top, (GetSystemMetrics(SM_CYSCREEN) - (back.bottom - back.top)) / 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
}

// A refused change returns the state that was already there, in both directions: 1 when it could
// not enter fullscreen, 0 when it could not leave. No flag may flip before the display has
// accepted the change.
TEST_F(DisplayToggleTest, RefusedChangesKeepTheState) {
    CDisplayMode display;
    PlatDisplayRefuseChanges(1);
    EXPECT_EQ(display.Toggle(m_window, 800, 600, 16, 75), 1);
    EXPECT_EQ(display.IsFullscreen(), 0);
    PlatDisplayRefuseChanges(0);
    EXPECT_EQ(display.Toggle(m_window, 800, 600, 16, 75), 0);
    PlatDisplayRefuseChanges(1);
    EXPECT_EQ(display.Toggle(m_window, 800, 600, 16, 75), 0);
    EXPECT_EQ(display.IsFullscreen(), 1);
    EXPECT_EQ(Current().width, 800);
    PlatDisplayRefuseChanges(0);
    // A size the display does not offer stays windowed once back.
    EXPECT_EQ(display.Toggle(m_window, 800, 600, 16, 75), 1);
    EXPECT_EQ(display.Toggle(m_window, 1600, 1200, 16, 75), 1);
}

// In a window RestoreAtExit must not touch the display, which the unchanged count shows. From
// fullscreen it brings back the whole saved mode: the depth returns to 32 as well as the width to
// 1280.
TEST_F(DisplayToggleTest, ExitRestoresTheDesktopOnlyFromFullscreen) {
    CDisplayMode display;
    int changes = PlatDisplayChangeCount();
    display.RestoreAtExit();
    EXPECT_EQ(PlatDisplayChangeCount(), changes);
    EXPECT_EQ(display.Toggle(m_window, 1024, 768, 16, 75), 0);
    EXPECT_EQ(Current().width, 1024);
    display.RestoreAtExit();
    EXPECT_EQ(Current().width, 1280);
    EXPECT_EQ(Current().bits, 32);
    EXPECT_EQ(display.IsFullscreen(), 0);
}

}  // namespace

#endif  // HOST_WINDOWING
