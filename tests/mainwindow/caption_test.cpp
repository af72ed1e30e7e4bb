// The caption buttons: press, drag off and back, release on or off the button, and the
// commands the real sink sends to the window; with input as the user's, a press on a button
// runs its command on release while a press elsewhere on the frame drags the window.
#include "HostWindowing.h"

#if HOST_WINDOWING

#include <gtest/gtest.h>

#include "GameObjects.h"
#include "MainWindow.h"
#include "MainWindowHooks.h"
#include "SkinBitmaps.h"
#include "mainwindow_support.h"

#include <string.h>

#include <string>
#include <vector>

using mwtest::Hooks;
using mwtest::Pump;

namespace {

struct RecordingSink : CCaptionCommandSink {
    std::vector<int> commands;
    void OnCaptionCommand(int index) override { commands.push_back(index); }
};

// Three 16x14 buttons side by side, as the 800x600 window has them.
void AddThree(CCaptionButtonBar& bar) {
    for (int i = 0; i < 3; ++i) {
        RECT rc = {770 + 20 * i, 20, 786 + 20 * i, 34};
        bar.AddButton(rc, 237 - 2 * i, 238 - 2 * i);
    }
}

TEST(CaptionButtons, HitTestFindsTheButtonUnderThePoint) {
    CCaptionButtonBar bar;
    AddThree(bar);
    struct Case {
        int x, y, hit;
    };
    const Case cases[] = {{770, 20, 0}, {785, 33, 0}, {786, 20, -1}, {790, 25, 1}, {825, 33, 2},
                          {826, 25, -1}, {775, 19, -1}, {775, 34, -1}, {0, 0, -1}};
    for (const Case& c : cases) EXPECT_EQ(bar.HitTest(POINT{c.x, c.y}), c.hit) << c.x << "," << c.y;
}

TEST(CaptionButtons, PressDragAndReleaseSequences) {
    struct Step {
        char kind;  // 'd' down, 'm' move, 'u' up
        int x, y;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> commands;
        std::vector<int> statesAfter;  // per button
        std::vector<int> statesMidway; // after the step before the last ('x': not checked)
    };
    const POINT onMax = {795, 25}, onClose = {815, 25}, off = {700, 25};
    const Case cases[] = {
        {"click", {{'d', onMax.x, onMax.y}, {'u', onMax.x, onMax.y}}, {1}, {0, 0, 0}, {0, 1, 0}},
        {"drag off and release elsewhere",
         {{'d', onMax.x, onMax.y}, {'m', off.x, off.y}, {'u', off.x, off.y}}, {}, {0, 0, 0}, {0, 0, 0}},
        {"drag off and back",
         {{'d', onClose.x, onClose.y}, {'m', off.x, off.y}, {'m', onClose.x, onClose.y}, {'u', onClose.x, onClose.y}},
         {2}, {0, 0, 0}, {0, 0, 1}},
        {"release on another button",
         {{'d', onMax.x, onMax.y}, {'m', onClose.x, onClose.y}, {'u', onClose.x, onClose.y}}, {}, {0, 0, 0},
         {0, 1, 0}},
        {"press outside, release on a button", {{'d', off.x, off.y}, {'u', onClose.x, onClose.y}}, {}, {0, 0, 0},
         {0, 0, 0}},
        {"moves without a press", {{'m', onMax.x, onMax.y}, {'m', off.x, off.y}}, {}, {0, 0, 0}, {0, 0, 0}},
        {"capture lost, then released on the button",
         {{'d', onClose.x, onClose.y}, {'c', 0, 0}, {'u', onClose.x, onClose.y}}, {}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        CCaptionButtonBar bar;
        AddThree(bar);
        RecordingSink sink;
        bar.Attach(nullptr, &sink, GetModuleHandleA(nullptr));
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            POINT pt = {s.x, s.y};
            if (s.kind == 'd') bar.OnMouseDown(pt);
            if (s.kind == 'm') bar.OnMouseMove(pt);
            if (s.kind == 'u') bar.OnMouseUp(pt);
            if (s.kind == 'c') bar.Cancel();
            if (i + 2 == c.steps.size()) {
                for (int b = 0; b < 3; ++b) EXPECT_EQ(bar.GetButton(b)->state, c.statesMidway[(size_t)b]) << c.name;
            }
        }
        EXPECT_EQ(sink.commands, c.commands) << c.name;
        for (int b = 0; b < 3; ++b) EXPECT_EQ(bar.GetButton(b)->state, c.statesAfter[(size_t)b]) << c.name;
        EXPECT_EQ(bar.GetPressed(), -1) << c.name;
        EXPECT_EQ(bar.IsPressing(), 0) << c.name;
    }
}

class CaptionWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedType = g_Global.m_nClientType;
        g_Global.m_nClientType = 1;
        mwtest::InstallHooks();
        PlatMessageBoxRecordOn();
        PlatMessageBoxClear();
        m_window = CreateMainWindow(GetModuleHandleA(nullptr));
        ASSERT_NE(m_window, nullptr);
        // Buttons of a known size whatever bitmaps the program carries.
        CCaptionButtonBar& bar = GetCaptionButtonBar();
        bar.Clear();
        AddThree(bar);
        bar.Attach(m_window, &GetCaptionCommandSink(), GetModuleHandleA(nullptr));
        ShowWindow(m_window, SW_SHOWNOACTIVATE);
        Pump();
        Hooks() = mwtest::HookRecord();
        g_nWndActive = 1;
    }
    void TearDown() override {
        if (m_window && IsWindow(m_window)) DestroyWindow(m_window);
        Pump();
        GetCaptionButtonBar().Clear();
        PlatMessageBoxSetAnswer(0);
        mwtest::RemoveHooks();
        g_Global.m_nClientType = m_savedType;
        g_nWndActive = 0;
    }
    // A click at a point in window coordinates: the press arrives as a non-client message
    // in screen coordinates, the release as a client message in client coordinates.
    void Click(POINT windowPoint, POINT releasePoint) {
        RECT wr;
        GetWindowRect(m_window, &wr);
        PostMessageA(m_window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(wr.left + windowPoint.x, wr.top + windowPoint.y));
        Pump();
        POINT client = {wr.left + releasePoint.x, wr.top + releasePoint.y};
        ScreenToClient(m_window, &client);
        PostMessageA(m_window, WM_LBUTTONUP, 0, MAKELPARAM((WORD)(short)client.x, (WORD)(short)client.y));
        Pump();
    }
    HWND m_window = nullptr;
    int m_savedType = 0;
};

TEST_F(CaptionWindowTest, CloseButtonAsksAndNoKeepsTheWindow) {
    PlatMessageBoxSetAnswer(IDNO);
    Click(POINT{815, 25}, POINT{815, 25});
    EXPECT_EQ(PlatMessageBoxCount(), 1);
    EXPECT_TRUE(IsWindow(m_window));
    EXPECT_EQ(GetCaptionButtonBar().GetButton(2)->state, 0);
}

TEST_F(CaptionWindowTest, ReleaseOffTheButtonRunsNothing) {
    PlatMessageBoxSetAnswer(IDYES);
    Click(POINT{815, 25}, POINT{600, 300});
    EXPECT_EQ(PlatMessageBoxCount(), 0);
    EXPECT_TRUE(IsWindow(m_window));
    EXPECT_EQ(GetCaptionButtonBar().GetButton(2)->state, 0);
}

TEST_F(CaptionWindowTest, MaximiseButtonAsksForTheFullscreenToggle) {
    Click(POINT{795, 25}, POINT{795, 25});
    bool toggled = false;
    for (int id : Hooks().commands) toggled = toggled || id == 1016;
    EXPECT_TRUE(toggled);
    EXPECT_TRUE(IsWindow(m_window));
}

TEST_F(CaptionWindowTest, MinimiseButtonMakesTheWindowInactive) {
    Click(POINT{775, 25}, POINT{775, 25});
    EXPECT_TRUE(IsIconic(m_window));
    EXPECT_EQ(g_nWndActive, 0);
}

// The pixels of a rectangle of a device context, row by row, copied into a 32-bit picture.
std::vector<DWORD> Pixels(HDC source, int left, int top, int width, int height) {
    BITMAPINFO info;
    memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(source);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<DWORD> out;
    if (dib && bits) {
        HGDIOBJ old = SelectObject(dc, dib);
        BitBlt(dc, 0, 0, width, height, source, left, top, SRCCOPY);
        GdiFlush();
        const DWORD* px = static_cast<const DWORD*>(bits);
        out.assign(px, px + (size_t)width * (size_t)height);
        SelectObject(dc, old);
    }
    if (dib) DeleteObject(dib);
    DeleteDC(dc);
    return out;
}

std::vector<DWORD> BitmapPixels(HBITMAP bitmap, int width, int height) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<DWORD> out = Pixels(dc, 0, 0, width, height);
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

// The pixels of the window at the rectangle (window coordinates).
std::vector<DWORD> WindowPixels(HWND window, const RECT& rc) {
    HDC dc = GetWindowDC(window);
    std::vector<DWORD> out = Pixels(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
    ReleaseDC(window, dc);
    return out;
}

// The up and the down picture of each button of the bar.
struct ButtonPictures {
    std::vector<std::vector<DWORD>> up, down;
};

ButtonPictures PicturesOf(const CCaptionButtonBar& bar) {
    ButtonPictures p;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        const CaptionButton* b = bar.GetButton(i);
        int width = b->rect.right - b->rect.left, height = b->rect.bottom - b->rect.top;
        p.up.push_back(BitmapPixels(b->up, width, height));
        p.down.push_back(BitmapPixels(b->down, width, height));
    }
    return p;
}

// What the window shows of each button: 'u' its up picture, 'd' its down picture, '?' neither.
std::string ButtonLooks(HWND window, const ButtonPictures& pictures) {
    const CCaptionButtonBar& bar = GetCaptionButtonBar();
    std::string looks;
    for (int i = 0; i < bar.GetButtonCount(); ++i) {
        std::vector<DWORD> shown = WindowPixels(window, bar.GetButton(i)->rect);
        looks += shown == pictures.up[(size_t)i] ? 'u' : shown == pictures.down[(size_t)i] ? 'd' : '?';
    }
    return looks;
}

// A pressed button dragged off is drawn on the window in its up picture at once, and in its
// down picture again when the mouse comes back; the others keep theirs; released off the
// button it stays up and runs nothing.
TEST_F(CaptionWindowTest, ADraggedOffButtonIsDrawnUpOnTheWindow) {
    // The button pictures (a POSIX program registers them itself).
    ASSERT_EQ(RegisterSkinResources(GetModuleHandleA(nullptr)), 1);
    CCaptionButtonBar& bar = GetCaptionButtonBar();
    bar.Attach(m_window, &GetCaptionCommandSink(), GetModuleHandleA(nullptr));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(bar.GetButton(i)->up, nullptr) << i;
        ASSERT_NE(bar.GetButton(i)->down, nullptr) << i;
    }
    const ButtonPictures pictures = PicturesOf(bar);
    for (int i = 0; i < 3; ++i) ASSERT_NE(pictures.up[(size_t)i], pictures.down[(size_t)i]) << i;
    auto looks = [&] { return ButtonLooks(m_window, pictures); };
    SendMessageA(m_window, WM_NCPAINT, 1, 0);
    ASSERT_EQ(looks(), "uuu");

    PlatMessageBoxSetAnswer(IDYES);
    RECT wr;
    GetWindowRect(m_window, &wr);
    // A window point as the client message of a move (or a release) carries it.
    auto clientParam = [&](POINT windowPoint) {
        POINT client = {wr.left + windowPoint.x, wr.top + windowPoint.y};
        ScreenToClient(m_window, &client);
        return MAKELPARAM((WORD)(short)client.x, (WORD)(short)client.y);
    };
    const POINT onClose = {815, 25};
    EXPECT_EQ(SendMessageA(m_window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(wr.left + onClose.x, wr.top + onClose.y)), 0);
    EXPECT_EQ(looks(), "uud");

    struct Off {
        const char* name;
        POINT at;
    } const offs[] = {
        {"the frame left of the buttons", {700, 25}},
        {"the frame above the close button", {815, 10}},
        {"just right of the close button", {826, 25}},
        {"the client area", {400, 300}},
        {"between two buttons", {788, 25}},
    };
    for (const Off& o : offs) {
        SendMessageA(m_window, WM_MOUSEMOVE, MK_LBUTTON, clientParam(o.at));
        EXPECT_EQ(bar.GetButton(2)->state, 0) << o.name;
        EXPECT_EQ(looks(), "uuu") << o.name;
        SendMessageA(m_window, WM_MOUSEMOVE, MK_LBUTTON, clientParam(onClose));
        EXPECT_EQ(bar.GetButton(2)->state, 1) << o.name;
        EXPECT_EQ(looks(), "uud") << o.name << ", back on the button";
    }
    // Off once more and released there: up, and no close question.
    const POINT off = {700, 25};
    SendMessageA(m_window, WM_MOUSEMOVE, MK_LBUTTON, clientParam(off));
    SendMessageA(m_window, WM_LBUTTONUP, 0, clientParam(off));
    EXPECT_EQ(looks(), "uuu");
    EXPECT_EQ(bar.GetPressed(), -1);
    EXPECT_EQ(PlatMessageBoxCount(), 0);
    EXPECT_TRUE(IsWindow(m_window));
}

// A press on a button is the bar's (answered 0, the default handling and its move loop never
// see it) and holds the capture; the release may come as a client message with the capture or
// as a non-client one without it; a double click's second press is a press as well; losing
// the capture ends the press without a command.
TEST_F(CaptionWindowTest, PressOnAButtonIsConsumedAndEndsAtTheRelease) {
    PlatMessageBoxSetAnswer(IDNO);
    RECT wr;
    GetWindowRect(m_window, &wr);
    const LPARAM onClose = MAKELPARAM(wr.left + 815, wr.top + 25);
    CCaptionButtonBar& bar = GetCaptionButtonBar();
    struct Case {
        const char* name;
        UINT press;
        LPARAM at;
        UINT release;  // 0: the capture goes to another window instead
        int boxes;
    };
    const Case cases[] = {
        {"down, client release", WM_NCLBUTTONDOWN, onClose, WM_LBUTTONUP, 1},
        {"down, non-client release", WM_NCLBUTTONDOWN, onClose, WM_NCLBUTTONUP, 1},
        {"double click, client release", WM_NCLBUTTONDBLCLK, onClose, WM_LBUTTONUP, 1},
        {"down, capture taken away", WM_NCLBUTTONDOWN, onClose, 0, 0},
    };
    WNDCLASSA wc;
    memset(&wc, 0, sizeof(wc));
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "MwCaptionOtherWindow";
    RegisterClassA(&wc);
    HWND other = CreateWindowExA(0, "MwCaptionOtherWindow", "other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    for (const Case& c : cases) {
        PlatMessageBoxClear();
        EXPECT_EQ(SendMessageA(m_window, c.press, HTCAPTION, c.at), 0) << c.name;
        EXPECT_EQ(bar.GetPressed(), 2) << c.name;
        EXPECT_EQ(bar.GetButton(2)->state, 1) << c.name;
        EXPECT_EQ(GetCapture(), m_window) << c.name;
        if (c.release == WM_LBUTTONUP) {
            POINT client = {wr.left + 815, wr.top + 25};
            ScreenToClient(m_window, &client);
            SendMessageA(m_window, WM_LBUTTONUP, 0, MAKELPARAM((WORD)(short)client.x, (WORD)(short)client.y));
        } else if (c.release == WM_NCLBUTTONUP) {
            SendMessageA(m_window, WM_NCLBUTTONUP, HTCAPTION, c.at);
        } else {
            SetCapture(other);
            ReleaseCapture();
            POINT client = {wr.left + 815, wr.top + 25};
            ScreenToClient(m_window, &client);
            SendMessageA(m_window, WM_LBUTTONUP, 0, MAKELPARAM((WORD)(short)client.x, (WORD)(short)client.y));
        }
        Pump();
        EXPECT_EQ(PlatMessageBoxCount(), c.boxes) << c.name;
        EXPECT_EQ(bar.GetPressed(), -1) << c.name;
        EXPECT_EQ(bar.GetButton(2)->state, 0) << c.name;
        EXPECT_NE(GetCapture(), m_window) << c.name;
        EXPECT_TRUE(IsWindow(m_window));
    }
    DestroyWindow(other);
}

// Input as the user's, through the system's queue: the window's hit test, the default
// handling and its move loop are the real ones.
class CaptionInputTest : public CaptionWindowTest {
protected:
    void SetUp() override {
        CaptionWindowTest::SetUp();
        if (HasFatalFailure()) return;
        // The buttons and the frame left of them on screen, whatever its size.
        int screenWidth = GetSystemMetrics(SM_CXSCREEN);
        m_origin.x = screenWidth >= 866 ? 0 : screenWidth - 866;
        m_origin.y = 0;
        PlaceWindow();
        PlatInjectFocus(m_window);
        Pump();
        g_nWndActive = 1;
    }
    void PlaceWindow() {
        SetWindowPos(m_window, HWND_TOPMOST, m_origin.x, m_origin.y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
        Pump();
    }
    // Window point -> screen point.
    POINT Screen(POINT windowPoint) const { return POINT{m_origin.x + windowPoint.x, m_origin.y + windowPoint.y}; }
    POINT m_origin = {0, 0};
};

TEST_F(CaptionInputTest, ButtonsRunTheirCommandOnReleaseAndTheFrameDrags) {
    PlatMessageBoxSetAnswer(IDNO);
    const POINT onClose = {815, 25}, onFrame = {700, 25}, offFrame = {660, 55};
    struct Case {
        const char* name;
        POINT press;
        std::vector<POINT> moves;  // the release is at the last point
        int boxes;                 // the close button's question
        POINT moved;               // how far the window went
    };
    // The frame drag comes first, far from the presses after it, so that it is no double click.
    const Case cases[] = {
        {"drag the frame", onFrame, {offFrame}, 0, {-40, 30}},
        {"click the close button", onClose, {onClose}, 1, {0, 0}},
        {"off the button and released elsewhere", onClose, {onFrame}, 0, {0, 0}},
        {"off the button and back", onClose, {onFrame, onClose}, 1, {0, 0}},
    };
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(m_window, region) != ERROR) {
        EXPECT_TRUE(PtInRegion(region, onFrame.x, onFrame.y));
        EXPECT_TRUE(PtInRegion(region, onClose.x, onClose.y));
    }
    DeleteObject(region);
    CCaptionButtonBar& bar = GetCaptionButtonBar();
    for (const Case& c : cases) {
        PlaceWindow();
        PlatMessageBoxClear();
        RECT before;
        GetWindowRect(m_window, &before);
        POINT p = Screen(c.press);
        ASSERT_EQ(PlatInjectMouse(p.x, p.y, MOUSEEVENTF_LEFTDOWN), 1);
        for (size_t i = 0; i < c.moves.size(); ++i) {
            POINT m = Screen(c.moves[i]);
            PlatInjectMouse(m.x, m.y, i + 1 == c.moves.size() ? MOUSEEVENTF_LEFTUP : 0);
        }
        for (int i = 0; i < 5; ++i) Pump();
        RECT after;
        GetWindowRect(m_window, &after);
        EXPECT_EQ(after.left - before.left, c.moved.x) << c.name;
        EXPECT_EQ(after.top - before.top, c.moved.y) << c.name;
        EXPECT_EQ(PlatMessageBoxCount(), c.boxes) << c.name;
        EXPECT_EQ(bar.GetPressed(), -1) << c.name;
        for (int b = 0; b < 3; ++b) EXPECT_EQ(bar.GetButton(b)->state, 0) << c.name;
        EXPECT_NE(GetCapture(), m_window) << c.name;
        EXPECT_TRUE(IsWindow(m_window)) << c.name;
    }
}

}  // namespace

#endif  // HOST_WINDOWING
