/*
 * Draws the mouse cursor in software from two sides that share one drawer. The tick draws it into
 * the frame canvas, and between frames the cursor thread moves it by repairing the old place,
 * saving the new one and presenting just the area that changed. Both sides depend on m_rcSaved
 * describing exactly what the save-under bitmap holds, so they have to exclude each other through
 * g_RenderLock. StartCursorThread has to come before SetCanvas, which ignores the canvas while the
 * running flag is clear.
 */
#include "CursorDrawer.h"

#if HOST_WINDOWING

#include "GameObjects.h"
#include "ICanvas.h"
#include "MainWindowHooks.h"
#include "RenderLock.h"
#include "XCursor.h"
#include "XDesktop.h"

namespace {

HANDLE g_hCursorThread = nullptr;

bool RectEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

PFN_CreateCursorThread g_pfnCreateCursorThread = CreateThread;

void GetClientAreaSize(int* width, int* height) {
    if (g_Global.m_nClientType == 1) {
        *width = 800;
        *height = 600;
    } else {
        *width = 1024;
        *height = 768;
    }
}

CCursorDrawer::CCursorDrawer()
    : m_pCanvas(nullptr), m_pSaveUnder(nullptr), m_rcSaved{0, 0, 0, 0}, m_ptLast{0, 0}, m_nFrameReady(0), m_nOutput(1) {}

CCursorDrawer::~CCursorDrawer() { Reset(); }

// A second call keeps the bitmap already made. The member is set only after SetSize has succeeded,
// so a failure leaves it null and the drawing steps skip saving and restoring.
int CCursorDrawer::Create() {
    if (m_pSaveUnder) return 1;
    IBitmap* bitmap = nullptr;
    if (!g_Global.m_CanvasHelper.CreateIBitmap(&bitmap, 0) || !bitmap) return 0;
    if (!bitmap->SetSize(CURSOR_SAVE_UNDER_SIZE, CURSOR_SAVE_UNDER_SIZE)) {
        bitmap->Release();
        return 0;
    }
    m_pSaveUnder = bitmap;
    return 1;
}

void CCursorDrawer::SetCanvas(ICanvas* canvas) {
    if (CursorThreadRunning()) m_pCanvas = canvas;
}

RECT CCursorDrawer::ComputeCursorRect(XCursor* cursor, int x, int y) {
    RECT rc = {0, 0, 0, 0};
    if (!cursor) return rc;
    cursor->MoveTo(x, y);
    cursor->GetRect(&rc);
    XImage* image = cursor->GetImage();
    if (image) {
        int width = image->GetWidth();
        int height = image->GetHeight();
        // Centres the picture on the corner GetRect gave and adds a pixel on each side. With left
        // 100, a 32 pixel wide picture and hot spot x 0, left becomes 100 - 17 = 83 and right 83 +
        // 34 = 117.
        rc.left -= width / 2 + 1;
        rc.top -= height / 2 + 1;
        rc.right = rc.left + width + 2;
        rc.bottom = rc.top + height + 2;
        POINT hot = cursor->GetHotSpot();
        rc.left -= hot.x;
        rc.right -= hot.x;
        rc.top -= hot.y;
        rc.bottom -= hot.y;
    }
    int w, h;
    GetClientAreaSize(&w, &h);
    if (rc.left < 1) rc.left = 0;
    if (rc.top < 1) rc.top = 0;
    if (rc.right > w) rc.right = w;
    if (rc.bottom > h) rc.bottom = h;
    // The save-under bitmap holds at most 100x100 pixels: a larger picture keeps its top-left
    // part (the part around the tip of an ordinary arrow) saved and restored.
    if (rc.right - rc.left > CURSOR_SAVE_UNDER_SIZE) rc.right = rc.left + CURSOR_SAVE_UNDER_SIZE;
    if (rc.bottom - rc.top > CURSOR_SAVE_UNDER_SIZE) rc.bottom = rc.top + CURSOR_SAVE_UNDER_SIZE;
    // Clamping can turn a rectangle inside out: left 810 with right cut to 800. It is collapsed to
    // zero size so that widths and heights taken from it are not negative.
    if (RectEmpty(rc)) rc.right = rc.left, rc.bottom = rc.top;
    return rc;
}

POINT CCursorDrawer::GetClampedCursorPos() {
    POINT pt = {0, 0};
    GetCursorPos(&pt);
    if (g_Global.m_hWnd) ScreenToClient(g_Global.m_hWnd, &pt);
    int w, h;
    GetClientAreaSize(&w, &h);
    if (pt.x < 1) pt.x = 0;
    if (pt.y < 1) pt.y = 0;
    if (pt.x > w) pt.x = w;
    if (pt.y > h) pt.y = h;
    return pt;
}

void CCursorDrawer::Update() {
    if (!CursorThreadRunning()) return;
    // While the mouse is in the chat popup, the popup draws its own cursor. The hooks are null
    // until the chat window installs them, hence the tests before the calls.
    if (g_MainWindowHooks.getIndependentStyle && g_MainWindowHooks.isInIndependentChat &&
        g_MainWindowHooks.getIndependentStyle() && g_MainWindowHooks.isInIndependentChat())
        return;
    HWND window = g_Global.m_hWnd;
    if (!window) return;
    WINDOWPLACEMENT placement;
    memset(&placement, 0, sizeof(placement));
    placement.length = sizeof(placement);
    if (GetWindowPlacement(window, &placement) && placement.showCmd == SW_SHOWMINIMIZED) return;
    if (!m_nOutput || !m_nFrameReady || !g_nWndActive) return;

    POINT pt = GetClampedCursorPos();
    // An unmoved cursor costs no drawing. The returns above leave m_ptLast alone, so a move made
    // in the meantime is still noticed later.
    if (pt.x == m_ptLast.x && pt.y == m_ptLast.y) return;
    m_ptLast = pt;

    XCursor* cursor = XDesktop::GetInstance()->GetCurrentCursor();
    if (!cursor) return;
    RECT rcNew = ComputeCursorRect(cursor, pt.x, pt.y);
    RECT rcOld = m_rcSaved;

    // The old place is repaired before the new one is saved. Where the two overlap, saving first
    // would store the old cursor picture and later paint it back as background.
    IBitmap* surface = m_pCanvas ? m_pCanvas->GetSurface() : nullptr;
    // Put back what the cursor covered at its old place.
    if (surface && m_pSaveUnder && !RectEmpty(rcOld))
        surface->Blit(rcOld.left, rcOld.top, rcOld.right - rcOld.left, rcOld.bottom - rcOld.top, m_pSaveUnder, 0, 0, 0);

    // One rectangle covers both places, so a single Present erases the old cursor and shows the
    // new one. Old 83..117 and new 93..127 give 83..127.
    RECT rcUnion = rcNew;
    if (RectEmpty(rcUnion)) {
        rcUnion = rcOld;
    } else if (!RectEmpty(rcOld)) {
        if (rcOld.left < rcUnion.left) rcUnion.left = rcOld.left;
        if (rcOld.top < rcUnion.top) rcUnion.top = rcOld.top;
        if (rcOld.right > rcUnion.right) rcUnion.right = rcOld.right;
        if (rcOld.bottom > rcUnion.bottom) rcUnion.bottom = rcOld.bottom;
    }
    m_rcSaved = rcNew;

    // Save what the cursor will cover at its new place.
    if (m_pSaveUnder && surface && !RectEmpty(rcNew))
        m_pSaveUnder->Blit(0, 0, rcNew.right - rcNew.left, rcNew.bottom - rcNew.top, surface, rcNew.left, rcNew.top, 0);
    if (m_pCanvas) cursor->Draw(m_pCanvas);

    if (m_pCanvas && !RectEmpty(rcUnion)) {
        HDC dc = GetDC(window);
        if (dc) {
            m_pCanvas->Present(dc, rcUnion.left, rcUnion.top, rcUnion.left, rcUnion.top, rcUnion.right - rcUnion.left,
                               rcUnion.bottom - rcUnion.top);
            ReleaseDC(window, dc);
        }
    }
}

// The previous save is overwritten without being put back, so the canvas has to hold a frame with
// no cursor in it yet. The pixels are saved before the cursor is drawn, or the thread would
// restore a picture of the cursor itself.
void CCursorDrawer::DrawOnCanvas(ICanvas* frameCanvas) {
    XCursor* cursor = XDesktop::GetInstance()->GetCurrentCursor();
    if (!cursor) return;
    POINT pt = GetClampedCursorPos();
    cursor->MoveTo(pt.x, pt.y);
    if (CursorThreadRunning() && frameCanvas) {
        m_rcSaved = ComputeCursorRect(cursor, pt.x, pt.y);
        IBitmap* surface = frameCanvas->GetSurface();
        if (m_pSaveUnder && surface && !RectEmpty(m_rcSaved))
            m_pSaveUnder->Blit(0, 0, m_rcSaved.right - m_rcSaved.left, m_rcSaved.bottom - m_rcSaved.top, surface,
                               m_rcSaved.left, m_rcSaved.top, 0);
    }
    if (frameCanvas) cursor->Draw(frameCanvas);
}

void CCursorDrawer::Present(ICanvas* canvas) {
    if (!m_nOutput || !canvas) return;
    HWND window = g_Global.m_hWnd;
    if (!window) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    int w, h;
    GetClientAreaSize(&w, &h);
    canvas->Present(dc, 0, 0, 0, 0, w, h);
    ReleaseDC(window, dc);
}

// Update uses these same fields, so the cursor thread must have ended, or be kept out by the
// render lock, when this runs.
void CCursorDrawer::Reset() {
    if (m_pSaveUnder) m_pSaveUnder->Release();
    m_pSaveUnder = nullptr;
    m_pCanvas = nullptr;
    m_rcSaved = RECT{0, 0, 0, 0};
    m_ptLast = POINT{0, 0};
    m_nFrameReady = 0;
    m_nOutput = 1;
}

DWORD WINAPI CursorThreadProc(LPVOID param) {
    CCursorDrawer* drawer = static_cast<CCursorDrawer*>(param);
    while (CursorThreadRunning()) {
        g_RenderLock.Enter();
        // An exception is swallowed here so that Leave is still reached; otherwise the lock would
        // stay held and the tick could not draw.
        try {
            if (drawer) drawer->Update();
        } catch (...) {
        }
        g_RenderLock.Leave();
        // The pause is taken outside the lock, which leaves the tick room to enter.
        Sleep(5);
    }
    return 0;
}

int StartCursorThread(CCursorDrawer* drawer) {
    if (g_hCursorThread) return 1;
    // Set before the thread exists: its loop tests the flag first and would end at once if it ran
    // before the flag was set.
    SetCursorThreadRunning(1);
    DWORD id = 0;
    HANDLE thread = g_pfnCreateCursorThread(nullptr, 0, CursorThreadProc, drawer, 0, &id);
    if (!thread) {
        SetCursorThreadRunning(0);
        return 0;
    }
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    g_hCursorThread = thread;
    return 1;
}

// Once the lock is obtained no Update is in progress. It is left again before the wait because the
// thread may itself be waiting to enter; that last pass ends at the flag test in Update.
void StopCursorThread() {
    g_RenderLock.Enter();
    SetCursorThreadRunning(0);
    g_RenderLock.Leave();
    if (g_hCursorThread) {
        WaitForSingleObject(g_hCursorThread, INFINITE);
        CloseHandle(g_hCursorThread);
        g_hCursorThread = nullptr;
    }
}

#endif  // HOST_WINDOWING
