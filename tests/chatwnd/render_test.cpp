// The popup's frames: its two canvases, the order of one rendering (swap, background, tooltip,
// the desktop's popup windows, cursor), the present, and the procedure's cursor message.
#include "HostWindowing.h"

#if HOST_WINDOWING

#include "chatwnd_support.h"

#include "ICanvas.h"
#include "ModuleExports.h"
#include "RasterTest.h"
#include "XDesktop.h"

#include <string>

using namespace chattest;

namespace {

// Pictures are written with 8 bits per colour, but canvas pixels read back as RGB565. Full red
// becomes 31 << 11 = 0xF800 and full green 63 << 5 = 0x07E0.
const DWORD kBackgroundRgb = 0xFF0000;  // red
const WORD kBackground565 = 0xF800;
const DWORD kHandRgb = 0x00FF00;        // green
const WORD kHand565 = 0x07E0;
// The value equals kHand565, so a test looking for the hand must do so outside window 474.
const WORD kSystemColour = 0x07E0;      // window 474's background (chatwnd_support)
const WORD kTooltipColour = 0xFFFF;

// The canvas module's test controls (the module is loaded by the canvas binder).
class RasterControls {
public:
    // Loading a module already in the process adds a reference to it, so the counters read are
    // those of the canvases the popup uses. If loading fails, the pointers stay null and Ok()
    // answers false.
    RasterControls() : m_module(LoadLibraryA("Raster.dll")) {
        if (!m_module) return;
        presentCount = ModuleExport<PFN_RasterTestPresentCount>(m_module, "RasterTestPresentCount");
        presentGet = ModuleExport<PFN_RasterTestPresentGet>(m_module, "RasterTestPresentGet");
        live = ModuleExport<PFN_RasterTestLiveObjects>(m_module, "RasterTestLiveObjects");
    }
    // This gives back the one reference taken by the constructor.
    ~RasterControls() {
        if (m_module) FreeLibrary(m_module);
    }
    // A single missing export makes this false. Tests assert it before they call through the
    // pointers.
    bool Ok() const { return presentCount && presentGet && live; }
    PFN_RasterTestPresentCount presentCount = nullptr;
    PFN_RasterTestPresentGet presentGet = nullptr;
    PFN_RasterTestLiveObjects live = nullptr;

private:
    HMODULE m_module;
};

class RenderTest : public ChatWndTest {
protected:
    // Pictures and settings are in place before the popup is made. Style 2 is the independent one,
    // without which Render would draw nothing. A failed assertion here keeps the test body from
    // running.
    void SetUp() override {
        ChatWndTest::SetUp();
        WritePictures(kBackgroundRgb, kHandRgb);
        // 474 lies apart from the others so its pixels are its own.
        WriteConfig("ChatStyle=2\r\nNorWndPos=16,450,267,545\r\nSysWndPos=100,216,267,384\r\nLabaWndPos=16,43,267,100\r\n");
        CreatePopup(false);
        ASSERT_TRUE(Chat()->CreateCanvases(nullptr));
    }
    // Both accessors read the popup's fields anew on each call and so follow the swap. A test that
    // wants to see a swap keeps the earlier pointer in a variable.
    ICanvas* Front() { return Chat()->m_pFrontCanvas; }
    ICanvas* Back() { return Chat()->m_pBackCanvas; }
};

TEST_F(RenderTest, CanvasesOfThePopupsSizeMadeAndReleased) {
    ASSERT_NE(Front(), nullptr);
    ASSERT_NE(Back(), nullptr);
    EXPECT_NE(Front(), Back());
    for (ICanvas* c : {Front(), Back()}) {
        EXPECT_EQ(c->GetWidth(), CHAT_POPUP_WIDTH);
        EXPECT_EQ(c->GetHeight(), CHAT_POPUP_HEIGHT);
        EXPECT_NE(c->GetSurface(), nullptr);
    }
    Chat()->ReleaseCanvases();
    EXPECT_EQ(Front(), nullptr);
    EXPECT_EQ(Back(), nullptr);
    // Releasing twice must be harmless: the first call has set both pointers to null.
    Chat()->ReleaseCanvases();  // again: nothing
    // Without canvases nothing is drawn or presented.
    Chat()->Render();
    Chat()->Present();
    ASSERT_TRUE(Chat()->CreateCanvases(nullptr));
    ASSERT_TRUE(Chat()->CreateCanvases(nullptr));  // made again: the old ones released first
}

TEST_F(RenderTest, OneFrameSwapsThenDrawsBackgroundAndPopupWindowsOntoTheBack) {
    ICanvas* oldFront = Front();
    ICanvas* oldBack = Back();
    // The marks lie at x = 280, right of the chat windows, which end at 267, and outside the
    // background picture. Only the swap and the clearing can affect them.
    oldFront->SetPixel(280, 500, 0x1234);
    oldBack->SetPixel(280, 500, 0x4321);
    // A window of the game window is not the popup's.
    XWindow game(9001);
    RECT gameRect = {0, 0, 290, 559};
    game.MoveWnd(&gameRect);
    // This blue window covers the sampled point (280, 500). If the desktop drew it for the popup,
    // the pixel would be 0x001F instead of black.
    game.SetBackground(0x001F, TRUE);
    game.Show(TRUE);
    XDesktop::GetInstance()->AttachWnd(&game);

    Chat()->Render();
    // The swap comes first and the drawing goes to the new back canvas. Drawing before the swap
    // would overwrite the finished frame about to be presented.
    EXPECT_EQ(Front(), oldBack);
    EXPECT_EQ(Back(), oldFront);
    // The new back canvas: black, the background picture at (0, 0), the popup's windows.
    EXPECT_EQ(Back()->GetPixel(280, 500), 0);
    EXPECT_EQ(Back()->GetPixel(0, 0), kBackground565);
    // The background measures 40 by 30 pixels, so (39, 29) is its last pixel and (40, 30) lies
    // beyond it.
    EXPECT_EQ(Back()->GetPixel(39, 29), kBackground565);
    EXPECT_EQ(Back()->GetPixel(40, 30), 0);
    EXPECT_EQ(Back()->GetPixel(150, 300), kSystemColour);
    // Window 474 starts at x = 100, so one pixel to the left is still black.
    EXPECT_EQ(Back()->GetPixel(99, 300), 0);
    // The front canvas is the last frame, presented as it was.
    EXPECT_EQ(Front()->GetPixel(280, 500), 0x4321);

    // A frame reaches the front canvas one rendering after it was drawn.
    Chat()->Render();
    EXPECT_EQ(Front(), oldFront);
    EXPECT_EQ(Front()->GetPixel(150, 300), kSystemColour);
    // The desktop must let go of the window before the local object ends with this test.
    XDesktop::GetInstance()->DetachWnd(&game);
}

TEST_F(RenderTest, NothingIsDrawnOutsideTheIndependentStyle) {
    ICanvas* front = Front();
    Chat()->SetIndependentStyle(0);
    Chat()->Render();
    Chat()->Update();
    // An unchanged front canvas shows that neither call swapped, and so that no frame was begun.
    EXPECT_EQ(Front(), front);
    Chat()->SetIndependentStyle(1);
    Chat()->Update();
    EXPECT_NE(Front(), front);
}

// The tooltip's top follows the cursor as long as its bottom stays within the client's 559 rows.
// At y = 519 its 40 rows end at 559 and it stays; at 520 they would end at 560, so the top goes to
// 499, leaving 20 rows free below.
TEST_F(RenderTest, TheTooltipGoesToTheLeftAtTheCursorsHeightAndStaysAboveTheBottom) {
    const RECT start = {0, 0, 100, 40};
    struct Case {
        const char* name;
        int cursorY;
        bool inChat, visible;
        RECT expected;
    };
    const Case cases[] = {
        {"at the cursor", 100, true, true, {20, 100, 120, 140}},
        {"its bottom on the client's bottom", 519, true, true, {20, 519, 120, 559}},
        {"one pixel past it", 520, true, true, {20, 499, 120, 539}},
        {"far past it", 550, true, true, {20, 499, 120, 539}},
        {"the mouse in the game window", 100, false, true, start},
        {"hidden", 100, true, false, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins at the same rectangle, so a tooltip that must not move can be told from
        // one left over from the case before.
        m_tooltip->MoveWnd(&start);
        m_tooltip->Show(c.visible ? TRUE : FALSE);
        Chat()->SetInIndependentChat(c.inChat ? 1 : 0);
        MoveCursorInPopup(150, c.cursorY);
        Chat()->Render();
        RECT rc;
        m_tooltip->GetWndRect(&rc);
        EXPECT_TRUE(rc == c.expected) << Str(rc);
        // Drawn by the desktop onto the popup's frame when the mouse is there.
        if (c.inChat && c.visible) {
            // The sample is taken from the back canvas, where the frame just rendered lies: (70,
            // 105) in the first case.
            EXPECT_EQ(Back()->GetPixel(rc.left + 50, rc.top + 5), kTooltipColour);
        }
    }
}

// A cursor left of or above the popup is brought to its edge: (-10, -20) draws the hand at (0, 0).
TEST_F(RenderTest, TheHandIsDrawnOnTheFrontCanvasAtTheCursorWhileTheMouseIsInThePopup) {
    struct Case {
        const char* name;
        bool inChat;
        int x, y;
        int drawnX, drawnY;  // -1: not drawn
    };
    const Case cases[] = {
        {"inside", true, 30, 40, 30, 40},
        {"left of and above the popup", true, -10, -20, 0, 0},
        {"the mouse elsewhere", false, 30, 40, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chat()->SetInIndependentChat(c.inChat ? 1 : 0);
        // An earlier case leaves the system cursor null, so the arrow is set again to make hiding
        // it visible.
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        MoveCursorInPopup(c.x, c.y);
        Chat()->Render();
        if (c.drawnX >= 0) {
            EXPECT_EQ(Front()->GetPixel(c.drawnX, c.drawnY), kHand565);
            // The hand fills 6 by 5 pixels: (5, 4) from its corner is still green and (6, 5) is
            // not.
            EXPECT_EQ(Front()->GetPixel(c.drawnX + 5, c.drawnY + 4), kHand565);
            EXPECT_NE(Front()->GetPixel(c.drawnX + 6, c.drawnY + 5), kHand565);
            EXPECT_EQ(GetCursor(), nullptr);  // the system's cursor hidden
        } else {
            EXPECT_NE(Front()->GetPixel(30, 40), kHand565);
            EXPECT_NE(GetCursor(), nullptr);
        }
        // The back canvas never carries the hand.
        EXPECT_NE(Back()->GetPixel(30, 40), kHand565);
    }
}

TEST_F(RenderTest, WithoutTheHandPictureTheSystemCursorStays) {
    ASSERT_TRUE(DeleteFileA("Data\\Pic\\Cursor\\Hand.tga"));
    // The mouse counts as inside the popup, so the missing picture alone must keep the hand from
    // being drawn. Hiding the arrow then would leave the user with no cursor.
    Chat()->SetInIndependentChat(1);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    SetCursor(arrow);
    MoveCursorInPopup(30, 40);
    Chat()->Render();
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_NE(Front()->GetPixel(30, 40), kHand565);
}

TEST_F(RenderTest, WithoutTheBackgroundPictureTheFrameStaysBlackUnderTheWindows) {
    ASSERT_TRUE(DeleteFileA("Data\\Pic\\Chat\\ChatBk.bmp"));
    Chat()->Render();
    EXPECT_EQ(Back()->GetPixel(0, 0), 0);
    // A missing picture skips that step alone; the windows are still drawn afterwards.
    EXPECT_EQ(Back()->GetPixel(150, 300), kSystemColour);
}

TEST_F(RenderTest, TheCursorMessageDrawsTheCursorAndRenders) {
    HWND popup = Chat()->GetWindow();
    Chat()->SetInIndependentChat(1);
    MoveCursorInPopup(60, 70);
    ICanvas* front = Front();
    m_forwarded.clear();
    // Sending calls the procedure directly with what Windows would pass: the window under the
    // mouse, the hit-test code and the mouse message.
    SendMessageA(popup, WM_SETCURSOR, (WPARAM)popup, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    ASSERT_FALSE(m_forwarded.empty());
    EXPECT_EQ(m_forwarded[0].second, (UINT)WM_SETCURSOR);
    // The message alone has caused a full rendering, which shows as a swap.
    EXPECT_NE(Front(), front);
    EXPECT_EQ(Front()->GetPixel(60, 70), kHand565);
}

TEST_F(RenderTest, PresentCopiesTheWholeFrontCanvasToThePopup) {
    RasterControls raster;
    ASSERT_TRUE(raster.Ok());
    Chat()->Show(1);
    Chat()->Render();
    // The count is taken after Render, so the one present counted below belongs to Present.
    int before = raster.presentCount();
    Chat()->Present();
    ASSERT_EQ(raster.presentCount(), before + 1);
    RasterPresentRecord rec;
    // Records are numbered from 0, so the count before the call is the index of the new record.
    ASSERT_TRUE(raster.presentGet(before, &rec));
    EXPECT_EQ(rec.canvas, static_cast<const void*>(Front()));
    EXPECT_NE(rec.dc, nullptr);
    // Zero offsets on both sides together with the full size mean that the whole canvas goes to
    // the same place in the client area.
    EXPECT_EQ(rec.dx, 0);
    EXPECT_EQ(rec.dy, 0);
    EXPECT_EQ(rec.sx, 0);
    EXPECT_EQ(rec.sy, 0);
    EXPECT_EQ(rec.width, CHAT_POPUP_WIDTH);
    EXPECT_EQ(rec.height, CHAT_POPUP_HEIGHT);
}

TEST_F(RenderTest, ReleasingTheCanvasesLeavesNothingOfThemAlive) {
    RasterControls raster;
    ASSERT_TRUE(raster.Ok());
    RasterLive before;
    // The module counts its objects as a whole, so the test compares the difference and not the
    // totals. The front and back canvases must take one bitmap each with them.
    raster.live(&before);
    Chat()->ReleaseCanvases();
    RasterLive after;
    raster.live(&after);
    EXPECT_EQ(after.canvases, before.canvases - 2);
    EXPECT_EQ(after.bitmaps, before.bitmaps - 2);
}

}  // namespace

#endif  // HOST_WINDOWING
