// The desktop and windows of the window library: XDesktop (one per process) and XWindow.
#include "PanelryInternal.h"

#include "XDesktop.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace panelry {
namespace {

// Every window alive, so that a window going away leaves no parent pointer behind.
std::mutex& WindowsLock() {
    // Allocated and never deleted, so that a window destroyed during static destruction still
    // finds the lock; the set below is kept the same way.
    static auto* m = new std::mutex;
    return *m;
}
std::set<XWindow*>& LiveWindows() {
    static auto* s = new std::set<XWindow*>;
    return *s;
}

// Keeps the attached windows in drawing order, the last on top: drawing walks the list forward,
// lookups walk it backward. Windows are held by plain pointer and not owned; XWindow's destructor
// calls Forget to take its pointer out. The trait read by IsIndependent splits them into two
// layers, one drawn by Render on the stored canvas, the other by Draw on the canvas it is given.
class CDesktop : public XDesktop {
public:
    CDesktop() : m_arrow(XCursor::GetArrowImage(), 0, 0) {}

    void SetCanvas(ICanvas* canvas) override {
        m_canvas = canvas;
        CountSetCanvas(canvas);
        // The fonts draw the texts of the canvas module's bitmaps from now on.
        EnsureRasterHook();
    }
    ICanvas* GetCanvas() override { return m_canvas; }
    XCursor* GetCurrentCursor() override {
        // Acquire pairs with the release in SetCurrentCursor, so a thread that sees a new cursor
        // also sees what was written to it before it was set. Null stands for the desktop's own
        // arrow, so callers always get a cursor.
        XCursor* c = m_cursor.load(std::memory_order_acquire);
        return c ? c : &m_arrow;
    }
    void SetCurrentCursor(XCursor* cursor) override { m_cursor.store(cursor, std::memory_order_release); }
    XWindow* FindWnd(int id) override {
        // Searched from the top, so among windows with the same ID the one attached last is found.
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it)
            if ((*it)->GetID() == id) return *it;
        return nullptr;
    }
    BOOL AttachWnd(XWindow* window) override {
        if (!window) return FALSE;
        Note("AttachWnd %d", window->GetID());
        // Removing first keeps each window in the list at most once, and makes attaching again a
        // way to raise it: with A, B, C attached, attaching A gives B, C, A.
        Remove(window);
        m_windows.push_back(window);
        return TRUE;
    }
    BOOL DetachWnd(XWindow* window) override {
        if (!window) return FALSE;
        Note("DetachWnd %d", window->GetID());
        // FALSE when the window was not attached. A tooltip pointer to the same window stays set;
        // only Forget and Reset clear it.
        return Remove(window) ? TRUE : FALSE;
    }
    void SetTooltip(XWindow* window) override { m_tooltip = window; }
    XWindow* GetTooltip() override { return m_tooltip; }
    void SetIndependentStyle(BOOL on) override {
        m_style = on ? TRUE : FALSE;
        CountStyle(m_style);
        Note("SetIndependentStyle %d", m_style);
    }
    BOOL GetIndependentStyle() override { return m_style; }
    void SetInIndependentChat(BOOL in) override {
        m_inChat = in ? TRUE : FALSE;
        CountInChat(m_inChat);
    }
    BOOL IsInIndependentChat() override { return m_inChat; }
    int GetWndCount() override { return int(m_windows.size()); }
    XWindow* GetWndAt(int index) override {
        return index >= 0 && size_t(index) < m_windows.size() ? m_windows[size_t(index)] : nullptr;
    }
    void Render() override {
        if (m_canvas) DrawLayer(m_canvas, false);
    }
    XWindow* WndFromPoint(int x, int y, BOOL popup) override {
        for (auto it = m_windows.rbegin(); it != m_windows.rend(); ++it) {
            XWindow* w = *it;
            // Both sides are compared with FALSE because a BOOL may hold any nonzero value for
            // true.
            if (w->IsVisible() && (w->IsIndependent() != FALSE) == (popup != FALSE) && w->HitTest(x, y)) return w;
        }
        return nullptr;
    }
    void Reset() override {
        // The windows are only dropped from the list, not destroyed or hidden; they must be
        // attached again to be drawn.
        m_windows.clear();
        m_tooltip = nullptr;
        m_canvas = nullptr;
        m_cursor.store(nullptr);
        m_arrow.SetImage(XCursor::GetArrowImage(), 0, 0);
        m_arrow.Show(TRUE);
        m_arrow.MoveTo(0, 0);
        m_style = FALSE;
        m_inChat = FALSE;
    }
    int Reserved18() override { return 0; }
    int Reserved19() override { return 0; }
    int Reserved20() override { return 0; }
    int Reserved21() override { return 0; }
    int Reserved22() override { return 0; }
    int Reserved23() override { return 0; }
    int Reserved24() override { return 0; }
    int Reserved25() override { return 0; }
    int Reserved26() override { return 0; }
    int Reserved27() override { return 0; }
    int Reserved28() override { return 0; }
    int Reserved29() override { return 0; }
    int Reserved30() override { return 0; }
    int Reserved31() override { return 0; }
    int Reserved32() override { return 0; }
    int Reserved33() override { return 0; }
    int Reserved34() override { return 0; }
    int Reserved35() override { return 0; }
    int Reserved36() override { return 0; }
    int Reserved37() override { return 0; }
    int Reserved38() override { return 0; }
    int Reserved39() override { return 0; }
    int Reserved40() override { return 0; }
    int Reserved41() override { return 0; }
    int Reserved42() override { return 0; }
    int Reserved43() override { return 0; }
    int Reserved44() override { return 0; }
    int Reserved45() override { return 0; }
    int Reserved46() override { return 0; }
    int Reserved47() override { return 0; }
    int Reserved48() override { return 0; }
    int Reserved49() override { return 0; }
    int Reserved50() override { return 0; }
    int Reserved51() override { return 0; }
    int Reserved52() override { return 0; }
    void Draw(ICanvas* canvas) override {
        if (canvas) DrawLayer(canvas, true);
    }

    // A window going away.
    void Forget(XWindow* window) {
        Remove(window);
        if (m_tooltip == window) m_tooltip = nullptr;
    }

private:
    bool Remove(XWindow* window) {
        auto it = std::find(m_windows.begin(), m_windows.end(), window);
        if (it == m_windows.end()) return false;
        m_windows.erase(it);
        return true;
    }
    bool Attached(XWindow* window) const {
        // Compares addresses without touching the window, so it may be asked about one that has
        // already been destroyed.
        return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
    }

    // The windows of one layer in drawing order, then the tooltip when it goes with that
    // layer. A window may detach or destroy windows while it draws: each is looked up again
    // before it draws.
    void DrawLayer(ICanvas* canvas, bool popup) {
        // A copy, because OnDraw may attach, detach or destroy windows and so change m_windows
        // under the loop. Windows attached meanwhile wait for the next drawing.
        std::vector<XWindow*> order = m_windows;
        for (XWindow* w : order) {
            // Must come before any call on w, whose object may be gone by now.
            if (!Attached(w)) continue;
            if (w->IsVisible() && (w->IsIndependent() != FALSE) == popup) w->OnDraw(canvas);
        }
        // Read only after the loop, since a window's drawing may have destroyed the tooltip and
        // Forget then set it to null. Its layer follows m_inChat, not its own traits.
        if (m_tooltip && m_tooltip->IsVisible() && (m_inChat != FALSE) == popup) m_tooltip->OnDraw(canvas);
    }

    ICanvas* m_canvas = nullptr;
    std::atomic<XCursor*> m_cursor{nullptr};
    XCursor m_arrow;
    std::vector<XWindow*> m_windows;
    XWindow* m_tooltip = nullptr;
    BOOL m_style = FALSE;
    BOOL m_inChat = FALSE;
};

CDesktop& Desktop() {
    // Never deleted, so the destructor of a window that outlives main can still call Forget.
    static auto* d = new CDesktop;
    return *d;
}

}  // namespace
}  // namespace panelry

using namespace panelry;

XDesktop* XDesktop::GetInstance() { return &Desktop(); }

// A new window is hidden, has an empty rectangle and paints no background until told otherwise.
XWindow::XWindow(int id)
    : m_nID(id), m_bVisible(FALSE), m_nAlpha(0), m_dwTraits(0), m_wBackground(0), m_bBackground(FALSE),
      m_pParent(nullptr) {
    m_rcWnd.left = m_rcWnd.top = m_rcWnd.right = m_rcWnd.bottom = 0;
    std::lock_guard<std::mutex> g(WindowsLock());
    LiveWindows().insert(this);
}

XWindow::~XWindow() {
    // Done before WindowsLock is taken; the desktop's own list is not guarded by that lock.
    Desktop().Forget(this);
    std::lock_guard<std::mutex> g(WindowsLock());
    LiveWindows().erase(this);
    // Windows keep no list of their children, so every live window is checked. Children survive
    // their parent and become parentless.
    for (XWindow* w : LiveWindows())
        if (w->m_pParent == this) w->m_pParent = nullptr;
}

int XWindow::GetID() { return m_nID; }

void XWindow::GetWndRect(RECT* out) {
    if (out) *out = m_rcWnd;
}

void XWindow::MoveWnd(const RECT* rect) {
    if (!rect) return;
    m_rcWnd = *rect;
    Note("MoveWnd %d %ld,%ld,%ld,%ld", m_nID, (long)rect->left, (long)rect->top, (long)rect->right, (long)rect->bottom);
}

void XWindow::Show(BOOL show) { m_bVisible = show ? TRUE : FALSE; }
BOOL XWindow::IsVisible() { return m_bVisible; }

void XWindow::SetAlpha(int alpha) {
    // Out-of-range values are clamped: -5 becomes 0 and 300 becomes 255.
    m_nAlpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    Note("SetAlpha %d %d", m_nID, m_nAlpha);
}

int XWindow::GetAlpha() { return m_nAlpha; }

void XWindow::SetWndTraits(DWORD traits, BOOL on) {
    if (on)
        m_dwTraits |= traits;
    else
        m_dwTraits &= ~traits;
    Note("SetWndTraits %d 0x%lX %d", m_nID, (unsigned long)traits, on ? 1 : 0);
}

DWORD XWindow::GetWndTraits() { return m_dwTraits; }

void XWindow::SetBackground(WORD colour, BOOL on) {
    m_wBackground = colour;
    m_bBackground = on ? TRUE : FALSE;
}

// Walks up from the new parent and refuses if it meets this window (a cycle) or if the chain, this
// window included, grows longer than XWND_MAX_DEPTH; a parent with two ancestors makes a chain of
// 4. A refusal leaves the old parent in place, and null always succeeds and detaches.
BOOL XWindow::SetParent(XWindow* parent) {
    int depth = 1;
    for (XWindow* p = parent; p; p = p->m_pParent) {
        if (p == this || ++depth > XWND_MAX_DEPTH) return FALSE;
    }
    m_pParent = parent;
    return TRUE;
}

XWindow* XWindow::GetParent() { return m_pParent; }

BOOL XWindow::IsIndependent() {
    int depth = 0;
    // The trait is inherited: one independent ancestor puts the window in that layer. The depth
    // limit bounds the walk.
    for (XWindow* w = this; w && depth <= XWND_MAX_DEPTH; w = w->m_pParent, ++depth)
        if (w->m_dwTraits & XWND_TRAIT_INDEPENDENT) return TRUE;
    return FALSE;
}

BOOL XWindow::HitTest(int x, int y) {
    // Left and top belong to the window, right and bottom do not: from 10 to 20, x = 19 hits and x
    // = 20 misses. Windows sharing an edge thus never both claim a point, and an empty rectangle
    // is never hit.
    return x >= m_rcWnd.left && x < m_rcWnd.right && y >= m_rcWnd.top && y < m_rcWnd.bottom ? TRUE : FALSE;
}

void XWindow::OnDraw(ICanvas* canvas) {
    if (!canvas || !m_bBackground) return;
    CanvasTarget target(canvas);
    if (!target.Ok()) return;
    long l = m_rcWnd.left, t = m_rcWnd.top, r = m_rcWnd.right, b = m_rcWnd.bottom;
    // m_nAlpha counts transparency while FillBlend takes opacity: the initial 0 fills with 255,
    // solid, and 255 fills with 0.
    FillBlend(target.Get(), int(l), int(t), int(r), int(b), m_wBackground, 255 - m_nAlpha);
}
