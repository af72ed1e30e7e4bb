// Modal dialogs: DialogBoxParamA's window, its dialog procedure and the modal loop.
#include "window_internal.h"

#include <string.h>

#include <map>

namespace plat {
namespace win {
namespace {

// Runs a modal dialog as a nested message loop on the calling thread. DialogBoxParamA allocates a
// record, creates the window and pumps messages; the window procedure finds the record by handle
// and offers messages to the caller's dialog procedure first. EndDialog only marks the record,
// which makes the loop stop, and DialogBoxParamA then destroys the window and frees the record.
// The handle map is shared state, touched under WinLock.
struct Dialog {
    DLGPROC proc = nullptr;
    bool ended = false;
    INT_PTR result = 0;
};

std::map<HWND, Dialog*>& Dialogs() {
    static auto* m = new std::map<HWND, Dialog*>;
    return *m;
}

// The lock covers the lookup only; the pointer stays good until DialogBoxParamA deletes the
// record.
Dialog* DialogOf(HWND h) {
    Hold g(WinLock());
    auto it = Dialogs().find(h);
    return it == Dialogs().end() ? nullptr : it->second;
}

// The dialog's creation: the procedure is known once the handle is.
thread_local Dialog* t_creating = nullptr;

LRESULT CALLBACK DialogWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Dialog* d = DialogOf(h);
    // The first messages arrive while CreateWindowExA is still running, before its caller has the
    // handle, so the record is bound here.
    if (!d && t_creating) {
        Hold g(WinLock());
        Dialogs()[h] = t_creating;
        d = t_creating;
    }
    // A nonzero answer becomes the message's result; zero falls through to the default handling
    // below.
    if (d && d->proc && m != WM_NCCREATE && m != WM_NCDESTROY) {
        INT_PTR r = d->proc(h, m, w, l);
        if (r) return r;
    }
    switch (m) {
        case WM_CLOSE:
            // As the dialog manager does: closing is the Cancel button.
            if (d && d->proc) d->proc(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
            return 0;
        case WM_NCDESTROY: {
            Hold g(WinLock());
            // Drops the map entry only: the modal loop still reads the record after the window is
            // gone.
            Dialogs().erase(h);
            return 0;
        }
        default: return DefWindowProcA(h, m, w, l);
    }
}

ATOM DialogClass() {
    static ATOM atom = [] {
        WNDCLASSEXA wc;
        memset(&wc, 0, sizeof wc);
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DialogWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(16));  // COLOR_BTNFACE + 1
        wc.lpszClassName = "#32770";
        return RegisterClassExA(&wc);
    }();
    return atom;
}

}  // namespace
}  // namespace win
}  // namespace plat

using namespace plat;
using namespace plat::win;

extern "C" {

INT_PTR WINAPI DialogBoxParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam) {
    std::string caption;
    int width, height;
    if (!FindDialogTemplate(hInstance, lpTemplateName, &caption, &width, &height)) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    if (hWndParent && !IsWindow(hWndParent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    ATOM cls = DialogClass();
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    DWORD ex = WS_EX_DLGMODALFRAME;
    RECT r{0, 0, width, height};
    // The template's size is the client area; this grows it by the frame and caption.
    AdjustWindowRectEx(&r, style, FALSE, ex);
    int w = r.right - r.left, h = r.bottom - r.top;
    // Centred on the owner, or on the screen.
    RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (hWndParent) GetWindowRect(hWndParent, &around);
    // An owner spanning 100 to 900 and a dialog 300 wide give x = 100 + (800 - 300) / 2 = 350.
    int x = around.left + ((around.right - around.left) - w) / 2, y = around.top + ((around.bottom - around.top) - h) / 2;
    auto* d = new Dialog;
    d->proc = lpDialogFunc;
    t_creating = d;
    HWND dlg = CreateWindowExA(ex, MAKEINTATOM(cls), caption.c_str(), style, x, y, w, h, hWndParent, nullptr,
                               hInstance, nullptr);
    t_creating = nullptr;
    if (!dlg) {
        delete d;
        return -1;
    }
    // The procedure may call EndDialog already here; the dialog is then never shown and the owner
    // never disabled.
    if (lpDialogFunc && lpDialogFunc(dlg, WM_INITDIALOG, 0, dwInitParam)) SetFocus(dlg);
    // Remembered so that an owner disabled beforehand stays disabled afterwards.
    bool ownerWasEnabled = hWndParent && IsWindowEnabled(hWndParent);
    bool quit = false;
    int quitCode = 0;
    if (!d->ended) {
        if (ownerWasEnabled) EnableWindow(hWndParent, FALSE);
        ShowWindow(dlg, SW_SHOW);
        SetFocus(dlg);
        while (!d->ended && IsWindow(dlg)) {
            MSG m;
            // No window filter, so the thread's other windows keep getting their messages.
            BOOL got = GetMessageA(&m, nullptr, 0, 0);
            if (got <= 0) {
                quit = got == 0;
                quitCode = static_cast<int>(m.wParam);
                break;
            }
            // The dialog's keys: Esc is Cancel, Enter is OK.
            if (m.message == WM_KEYDOWN && m.hwnd == dlg && (m.wParam == VK_ESCAPE || m.wParam == VK_RETURN)) {
                if (lpDialogFunc)
                    lpDialogFunc(dlg, WM_COMMAND, MAKEWPARAM(m.wParam == VK_ESCAPE ? IDCANCEL : IDOK, 0), 0);
                continue;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        // Enabled before the dialog is destroyed, so that activation can go back to the owner.
        if (ownerWasEnabled) EnableWindow(hWndParent, TRUE);
    }
    INT_PTR result = d->ended ? d->result : 0;
    // Must precede the delete, as destruction still sends messages that reach the procedure
    // through the record.
    if (IsWindow(dlg)) DestroyWindow(dlg);
    {
        Hold g(WinLock());
        Dialogs().erase(dlg);
    }
    delete d;
    if (hWndParent && IsWindowVisible(hWndParent)) SetActiveWindow(hWndParent);
    // The loop consumed WM_QUIT, so it is posted again for the caller's own loop.
    if (quit) PostQuitMessage(quitCode);
    return result;
}

BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
    Dialog* d = DialogOf(hDlg);
    if (!d) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    d->ended = true;
    d->result = nResult;
    // The loop looks again: a posted nothing wakes a waiting GetMessageA.
    PostMessageA(hDlg, WM_NULL, 0, 0);
    return TRUE;
}

}  // extern "C"
