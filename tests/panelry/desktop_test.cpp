// The desktop as the host and the independent chat window use it: the frame canvas, windows
// found by id and moved, their traits and transparency, the two drawing layers (game window
// and popup) with the tooltip, the style and its flag, and windows that go away or detach
// others while they draw.
#include "panelry_support.h"

#include <memory>
#include <string>
#include <vector>

using namespace panelrytest;

namespace {

using DesktopTest = PanelryFixture;

// Pixels are 16-bit words with five bits of red at the top, six of green in the middle and five of
// blue at the bottom, so 0xF800 is red at its full 31 and nothing else.
const WORD kRed = 0xF800;
const WORD kGreen = 0x07E0;
const WORD kBlue = 0x001F;

// Prepares a window but does not attach it; the caller still has to hand it to the desktop before
// it is drawn as a window. Returning the same pointer lets a caller chain a further call or keep a
// newly made window.
XWindow* Shown(XWindow* w, RECT r, WORD background) {
    w->MoveWnd(&r);
    w->SetBackground(background, TRUE);
    w->Show(TRUE);
    return w;
}

TEST_F(DesktopTest, KeepsTheCanvasOfTheNextFrameAndCountsTheCalls) {
    XDesktop* d = XDesktop::GetInstance();
    EXPECT_EQ(d, XDesktop::GetInstance());
    TestCanvas a(8, 8), b(8, 8);
    ASSERT_TRUE(a.Ok() && b.Ok());
    // The desktop is one shared instance, so this holds only while no canvas set by an earlier
    // test is left in it.
    EXPECT_EQ(nullptr, d->GetCanvas());
    d->SetCanvas(a.Canvas());
    d->SetCanvas(b.Canvas());
    EXPECT_EQ(b.Canvas(), d->GetCanvas());
    // Read before the null call below, so the two counted calls are the ones for a and b.
    EXPECT_EQ(2, Record().setCanvasCalls);
    EXPECT_EQ(b.Canvas(), Record().lastCanvas);
    d->SetCanvas(nullptr);
    EXPECT_EQ(nullptr, d->GetCanvas());
}

TEST_F(DesktopTest, WindowsAreFoundByIdInDrawingOrder) {
    XDesktop* d = XDesktop::GetInstance();
    XWindow chat(451), system(474), loud(501), again(451);
    EXPECT_FALSE(d->AttachWnd(nullptr));
    EXPECT_TRUE(d->AttachWnd(&chat));
    EXPECT_TRUE(d->AttachWnd(&system));
    EXPECT_TRUE(d->AttachWnd(&loud));
    EXPECT_EQ(&system, d->FindWnd(474));
    EXPECT_EQ(nullptr, d->FindWnd(472));
    // Attaching again moves a window to the end; of two with one id the last attached wins.
    EXPECT_TRUE(d->AttachWnd(&chat));
    // The second attach of chat moved its entry instead of adding one: the order is now system,
    // loud, chat, and index 3 is one past the end.
    EXPECT_EQ(3, d->GetWndCount());
    EXPECT_EQ(&system, d->GetWndAt(0));
    EXPECT_EQ(&chat, d->GetWndAt(2));
    EXPECT_EQ(nullptr, d->GetWndAt(3));
    EXPECT_EQ(nullptr, d->GetWndAt(-1));
    d->AttachWnd(&again);
    EXPECT_EQ(&again, d->FindWnd(451));
    EXPECT_TRUE(d->DetachWnd(&again));
    EXPECT_FALSE(d->DetachWnd(&again));
    EXPECT_FALSE(d->DetachWnd(nullptr));
    // With the later window of the same id detached, the earlier one is found again.
    EXPECT_EQ(&chat, d->FindWnd(451));
    // Null arguments leave no line in the journal, but the refused second detach of a real window
    // does, hence two DetachWnd entries for one success.
    const std::vector<std::string> expected = {"AttachWnd 451", "AttachWnd 474", "AttachWnd 501", "AttachWnd 451",
                                               "AttachWnd 451", "DetachWnd 451", "DetachWnd 451"};
    EXPECT_EQ(expected, Journal());
}

TEST_F(DesktopTest, WindowStateAsTheLayoutSetsIt) {
    XWindow w(472);
    EXPECT_EQ(472, w.GetID());
    EXPECT_FALSE(w.IsVisible());
    RECT r;
    w.GetWndRect(&r);
    EXPECT_TRUE(IsEmpty(r));
    const RECT to{16, 382, 267, 545};
    w.MoveWnd(&to);
    // A null rectangle is ignored, so the window must still report the one set just before.
    w.MoveWnd(nullptr);
    w.GetWndRect(&r);
    EXPECT_EQ(RectText(to), RectText(r));
    EXPECT_TRUE(w.HitTest(16, 382));
    // The right edge is outside the window: x 267 misses although y 400 lies between 382 and 545.
    EXPECT_FALSE(w.HitTest(267, 400));
    struct AlphaCase {
        int in, kept;
    } const alphas[] = {{0, 0}, {128, 128}, {255, 255}, {-4, 0}, {300, 255}};
    // Values outside 0 to 255 are clamped to the nearer end, so -4 is kept as 0 and 300 as 255.
    for (const AlphaCase& a : alphas) {
        w.SetAlpha(a.in);
        EXPECT_EQ(a.kept, w.GetAlpha()) << a.in;
    }
    // Traits are switched bit by bit: 0x400 and then 0x1 give 0x401, and clearing 0x400 leaves
    // 0x1. Only the 0x400 bit makes the window independent.
    w.SetWndTraits(0x400, TRUE);
    w.SetWndTraits(0x1, TRUE);
    EXPECT_EQ(0x401u, w.GetWndTraits());
    EXPECT_TRUE(w.IsIndependent());
    w.SetWndTraits(0x400, FALSE);
    EXPECT_EQ(0x1u, w.GetWndTraits());
    EXPECT_FALSE(w.IsIndependent());
    std::vector<std::string> journal = Journal();
    // Guards the index below, since size() - 3 would wrap around on a shorter journal. The last
    // three entries are the three trait calls, in order.
    ASSERT_GE(journal.size(), 3u);
    EXPECT_EQ("MoveWnd 472 16,382,267,545", journal[0]);
    EXPECT_EQ("SetWndTraits 472 0x400 1", journal[journal.size() - 3]);
    EXPECT_EQ("SetWndTraits 472 0x400 0", journal.back());
}

TEST_F(DesktopTest, ParentsCarryTheIndependentTraitAndRefuseCycles) {
    XWindow frame(472), chat(451), line(9);
    EXPECT_TRUE(chat.SetParent(&frame));
    EXPECT_TRUE(line.SetParent(&chat));
    EXPECT_EQ(&frame, chat.GetParent());
    EXPECT_FALSE(line.IsIndependent());
    // Set only on the topmost window and after the links were made, yet it has to reach both the
    // child and the grandchild.
    frame.SetWndTraits(XWND_TRAIT_INDEPENDENT, TRUE);
    EXPECT_TRUE(chat.IsIndependent());
    EXPECT_TRUE(line.IsIndependent());
    EXPECT_FALSE(frame.SetParent(&line));  // a cycle
    EXPECT_FALSE(frame.SetParent(&frame));
    // Both refused calls must leave the old state, here no parent at all.
    EXPECT_EQ(nullptr, frame.GetParent());
    // A chain longer than the limit is refused.
    std::vector<std::unique_ptr<XWindow>> chain;
    for (int i = 0; i < XWND_MAX_DEPTH; ++i) {
        chain.emplace_back(new XWindow(1000 + i));
        if (i > 0) {
            EXPECT_TRUE(chain[size_t(i)]->SetParent(chain[size_t(i - 1)].get())) << i;
        }
    }
    XWindow deep(2000);
    // The chain already holds XWND_MAX_DEPTH windows, so one more below its last is too deep.
    // Below the last but one, the new window ends a chain of exactly the limit, which is allowed.
    EXPECT_FALSE(deep.SetParent(chain.back().get()));
    EXPECT_TRUE(deep.SetParent(chain[chain.size() - 2].get()));
}

TEST_F(DesktopTest, RenderAndDrawServeTheTwoLayers) {
    XDesktop* d = XDesktop::GetInstance();
    TestCanvas frame(40, 30), popup(40, 30);
    ASSERT_TRUE(frame.Ok() && popup.Ok());
    XWindow game(1), chatFrame(472), chat(451), hidden(2), tip(3);
    Shown(&game, RECT{0, 0, 10, 10}, kRed);
    Shown(&chatFrame, RECT{10, 0, 20, 10}, kGreen);
    Shown(&chat, RECT{20, 0, 30, 10}, kBlue);
    // Shown first and then hidden, so that visibility alone keeps it off the canvas.
    Shown(&hidden, RECT{0, 20, 10, 30}, kRed)->Show(FALSE);
    Shown(&tip, RECT{30, 20, 40, 30}, kWhite);
    // The chat window never gets the trait itself; it lands in the popup layer through its parent.
    chat.SetParent(&chatFrame);
    chatFrame.SetWndTraits(XWND_TRAIT_INDEPENDENT, TRUE);
    for (XWindow* w : {&game, &chatFrame, &chat, &hidden}) d->AttachWnd(w);
    // The tooltip is not attached as a window, so what appears at its place comes from the tooltip
    // slot alone.
    d->SetTooltip(&tip);
    EXPECT_EQ(&tip, d->GetTooltip());

    d->Render();  // no canvas set: nothing, no failure
    d->SetCanvas(frame.Canvas());
    d->Render();
    d->Draw(popup.Canvas());
    d->Draw(nullptr);
    EXPECT_EQ(kRed, frame.Pixel(5, 5));
    EXPECT_EQ(kBackground, frame.Pixel(15, 5));
    EXPECT_EQ(kBackground, frame.Pixel(25, 5));
    EXPECT_EQ(kBackground, frame.Pixel(5, 25));  // hidden
    EXPECT_EQ(kWhite, frame.Pixel(35, 25));      // the tooltip goes with the game window
    EXPECT_EQ(kBackground, popup.Pixel(5, 5));
    EXPECT_EQ(kGreen, popup.Pixel(15, 5));
    EXPECT_EQ(kBlue, popup.Pixel(25, 5));
    EXPECT_EQ(kBackground, popup.Pixel(35, 25));

    // With the mouse in the popup the tooltip moves there; transparency blends the background.
    d->SetInIndependentChat(TRUE);
    // Both canvases still hold the first pass, which would hide whether the tooltip really changed
    // layers.
    frame.Clear();
    popup.Clear();
    // Alpha counts transparency here: 255 leaves the background untouched, and 128 gives a colour
    // between background and red.
    game.SetAlpha(255);
    d->Render();
    d->Draw(popup.Canvas());
    EXPECT_EQ(kBackground, frame.Pixel(5, 5));  // fully transparent
    EXPECT_EQ(kBackground, frame.Pixel(35, 25));
    EXPECT_EQ(kWhite, popup.Pixel(35, 25));
    game.SetAlpha(128);
    d->Render();
    WORD half = frame.Pixel(5, 5);
    EXPECT_NE(kBackground, half);
    EXPECT_NE(kRed, half);

    EXPECT_EQ(&game, d->WndFromPoint(5, 5, FALSE));
    // The last argument picks the layer, so a window of the other layer is not found even though
    // the point lies inside it.
    EXPECT_EQ(nullptr, d->WndFromPoint(5, 5, TRUE));
    EXPECT_EQ(&chat, d->WndFromPoint(25, 5, TRUE));
    EXPECT_EQ(nullptr, d->WndFromPoint(5, 25, FALSE));  // hidden
}

TEST_F(DesktopTest, TheIndependentStyleAndTheMouseFlag) {
    XDesktop* d = XDesktop::GetInstance();
    EXPECT_FALSE(d->GetIndependentStyle());
    EXPECT_FALSE(d->IsInIndependentChat());
    // Any nonzero value counts as on, and the journal below shows it as 1 rather than 7.
    d->SetIndependentStyle(7);
    EXPECT_TRUE(d->GetIndependentStyle());
    d->SetInIndependentChat(TRUE);
    d->SetInIndependentChat(FALSE);
    EXPECT_FALSE(d->IsInIndependentChat());
    d->SetIndependentStyle(FALSE);
    PanelryRecord r = Record();
    EXPECT_EQ(2, r.styleCalls);
    EXPECT_EQ(0, r.lastStyle);
    EXPECT_EQ(2, r.inChatCalls);
    EXPECT_EQ(0, r.lastInChat);
    // Calls to the mouse flag are counted in the record but write no journal line.
    const std::vector<std::string> expected = {"SetIndependentStyle 1", "SetIndependentStyle 0"};
    EXPECT_EQ(expected, Journal());
    EXPECT_EQ(0, d->Reserved18());
    EXPECT_EQ(0, d->Reserved52());
}

TEST_F(DesktopTest, AWindowThatGoesAwayLeavesNothingBehind) {
    XDesktop* d = XDesktop::GetInstance();
    XWindow child(2), other(3);
    {
        // The parent dies at the end of this block while the desktop and the child still refer to
        // it. Its destruction must clear the child's parent, the desktop's entry and the tooltip,
        // or each would be left pointing at a dead window.
        XWindow parent(1);
        child.SetParent(&parent);
        d->AttachWnd(&parent);
        d->AttachWnd(&other);
        d->SetTooltip(&parent);
    }
    EXPECT_EQ(nullptr, child.GetParent());
    EXPECT_EQ(nullptr, d->FindWnd(1));
    EXPECT_EQ(nullptr, d->GetTooltip());
    EXPECT_EQ(1, d->GetWndCount());
    d->Reset();
    EXPECT_EQ(0, d->GetWndCount());
}

// A window that, while it draws, destroys the window after it and detaches itself.
class Dropper : public XWindow {
public:
    // Takes the address of the caller's pointer, so that the caller sees it become null once the
    // window is destroyed.
    Dropper(int id, XWindow** victim) : XWindow(id), m_victim(victim) {}
    void OnDraw(ICanvas* canvas) override {
        // Painting comes first, so this window's own colour is on the canvas before it leaves the
        // desktop.
        XWindow::OnDraw(canvas);
        ++draws;
        // The victim must come from new. A further draw would delete a null pointer, which does
        // nothing.
        delete *m_victim;
        *m_victim = nullptr;
        XDesktop::GetInstance()->DetachWnd(this);
    }
    int draws = 0;

private:
    XWindow** m_victim;
};

TEST_F(DesktopTest, WindowsMayDetachOrDestroyWindowsWhileTheyDraw) {
    XDesktop* d = XDesktop::GetInstance();
    TestCanvas frame(30, 10);
    ASSERT_TRUE(frame.Ok());
    XWindow* victim = Shown(new XWindow(2), RECT{10, 0, 20, 10}, kBlue);
    Dropper dropper(1, &victim);
    Shown(&dropper, RECT{0, 0, 10, 10}, kRed);
    XWindow last(3);
    Shown(&last, RECT{20, 0, 30, 10}, kGreen);
    // Attach order is drawing order: the dropper has to come before its victim, so that the victim
    // is gone before its own turn comes.
    d->AttachWnd(&dropper);
    d->AttachWnd(victim);
    d->AttachWnd(&last);
    d->SetCanvas(frame.Canvas());
    d->Render();
    EXPECT_EQ(1, dropper.draws);
    EXPECT_EQ(nullptr, victim);
    EXPECT_EQ(kRed, frame.Pixel(5, 5));
    EXPECT_EQ(kBackground, frame.Pixel(15, 5));
    // The last window is still drawn although two entries ahead of it vanished during the same
    // pass; it is also the one window left in the count.
    EXPECT_EQ(kGreen, frame.Pixel(25, 5));
    EXPECT_EQ(1, d->GetWndCount());
}

}  // namespace
