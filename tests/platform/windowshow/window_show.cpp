// A small program that shows windows for a look at the presentation by eye: a skinned
// window without a caption (its outline cut by a window region, its frame painted in
// WM_NCPAINT, its client area presented from a 16-bit RGB565 picture as a canvas does) and a
// framed window with a title. It pumps its messages for the seconds given (default 3), then
// closes both windows and ends. Reports whether windows were presented on a display, and
// prints the input messages the skinned window gets (mouse buttons, keys, characters,
// activation), so that input from the display can be checked too.
//
//   window_show [seconds]
#include "win32.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const int kClientW = 320, kClientH = 240;
const int kFrameL = 12, kFrameT = 24, kFrameR = 12, kFrameB = 12;
HWND g_skinned = nullptr;

// The client picture: colour bars over a grey ramp, a white diagonal.
void PaintClient(HWND h) {
    static WORD pic[kClientW * kClientH];
    for (int y = 0; y < kClientH; ++y)
        for (int x = 0; x < kClientW; ++x) {
            WORD c;
            if (y < kClientH / 2) {
                static const WORD bars[8] = {0xFFFF, 0xFFE0, 0x07FF, 0x07E0, 0xF81F, 0xF800, 0x001F, 0x0000};
                c = bars[x * 8 / kClientW];
            } else {
                int g = x * 32 / kClientW;
                c = static_cast<WORD>((g << 11) | ((g * 2) << 5) | g);
            }
            if (x == y || x == y + 1) c = 0xFFFF;
            pic[y * kClientW + x] = c;
        }
    struct {
        BITMAPINFOHEADER h;
        DWORD masks[3];
    } bmi;
    memset(&bmi, 0, sizeof bmi);
    bmi.h.biSize = sizeof(BITMAPINFOHEADER);
    bmi.h.biWidth = kClientW;
    bmi.h.biHeight = -kClientH;
    bmi.h.biPlanes = 1;
    bmi.h.biBitCount = 16;
    bmi.h.biCompression = BI_BITFIELDS;
    bmi.masks[0] = 0xF800;
    bmi.masks[1] = 0x07E0;
    bmi.masks[2] = 0x001F;
    HDC dc = GetDC(h);
    StretchDIBits(dc, 0, 0, kClientW, kClientH, 0, 0, kClientW, kClientH, pic, reinterpret_cast<BITMAPINFO*>(&bmi),
                  DIB_RGB_COLORS, SRCCOPY);
    ReleaseDC(h, dc);
}

// The skin: a dark blue frame with a lighter band where a caption would be.
void PaintFrame(HWND h) {
    RECT wr;
    GetWindowRect(h, &wr);
    int w = wr.right - wr.left, ht = wr.bottom - wr.top;
    HDC dc = GetWindowDC(h);
    HBRUSH frame = CreateSolidBrush(RGB(20, 40, 120));
    HBRUSH band = CreateSolidBrush(RGB(90, 140, 230));
    RECT all{0, 0, w, ht};
    ExcludeClipRect(dc, kFrameL, kFrameT, w - kFrameR, ht - kFrameB);
    FillRect(dc, &all, frame);
    RECT top{0, 4, w, kFrameT - 4};
    FillRect(dc, &top, band);
    ReleaseDC(h, dc);
    DeleteObject(frame);
    DeleteObject(band);
}

void Report(UINT m, WPARAM w, LPARAM l) {
    const char* name = nullptr;
    switch (m) {
        case WM_LBUTTONDOWN: name = "WM_LBUTTONDOWN"; break;
        case WM_LBUTTONUP: name = "WM_LBUTTONUP"; break;
        case WM_RBUTTONDOWN: name = "WM_RBUTTONDOWN"; break;
        case WM_NCLBUTTONDOWN: name = "WM_NCLBUTTONDOWN"; break;
        case WM_KEYDOWN: name = "WM_KEYDOWN"; break;
        case WM_KEYUP: name = "WM_KEYUP"; break;
        case WM_CHAR: name = "WM_CHAR"; break;
        case WM_ACTIVATE: name = "WM_ACTIVATE"; break;
        case WM_ACTIVATEAPP: name = "WM_ACTIVATEAPP"; break;
        case WM_SYSCOMMAND: name = "WM_SYSCOMMAND"; break;
        case WM_MOVE: name = "WM_MOVE"; break;
        default: return;
    }
    printf("%s wParam=0x%llx lParam=0x%llx\n", name, static_cast<unsigned long long>(w),
           static_cast<unsigned long long>(l));
    fflush(stdout);
}

LRESULT CALLBACK SkinProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Report(m, w, l);
    switch (m) {
        case WM_NCCALCSIZE:
            if (w) {
                RECT* r = &reinterpret_cast<NCCALCSIZE_PARAMS*>(l)->rgrc[0];
                r->left += kFrameL;
                r->top += kFrameT;
                r->right -= kFrameR;
                r->bottom -= kFrameB;
            }
            break;
        case WM_NCPAINT: PaintFrame(h); return 0;
        case WM_NCHITTEST: {
            LRESULT hit = DefWindowProcA(h, m, w, l);
            return hit == HTCLIENT ? HTCLIENT : HTCAPTION;  // the frame drags the window
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(h, &ps);
            EndPaint(h, &ps);
            PaintClient(h);
            return 0;
        }
        case WM_KEYDOWN:
            if (w == VK_ESCAPE) DestroyWindow(h);
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: break;
    }
    return DefWindowProcA(h, m, w, l);
}

LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT c;
        GetClientRect(h, &c);
        for (int i = 0; i < 8; ++i) {
            RECT r{c.right * i / 8, 0, c.right * (i + 1) / 8, c.bottom};
            HBRUSH b = CreateSolidBrush(RGB(i * 32, 255 - i * 32, 128));
            FillRect(dc, &r, b);
            DeleteObject(b);
        }
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

// An outline with cut corners, as a bitmap outline would give it.
HRGN Outline(int w, int h) {
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    const int cut = 16;
    for (int y = 0; y < h; ++y) {
        int inset = y < cut ? cut - y : y >= h - cut ? y - (h - cut) + 1 : 0;
        HRGN row = CreateRectRgn(inset, y, w - inset, y + 1);
        CombineRgn(r, r, row, RGN_OR);
        DeleteObject(row);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? atof(argv[1]) : 3.0;
    HINSTANCE inst = GetModuleHandleA(nullptr);
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = SkinProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "WindowShowSkin";
    RegisterClassExA(&wc);
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = "WindowShowPlain";
    RegisterClassExA(&wc);

    int outerW = kClientW + kFrameL + kFrameR, outerH = kClientH + kFrameT + kFrameB;
    g_skinned = CreateWindowExA(0, "WindowShowSkin", "skinned",
                                WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, 0, 0,
                                0, 0, nullptr, nullptr, inst, nullptr);
    if (!g_skinned) {
        fprintf(stderr, "no window\n");
        return 1;
    }
    LONG style = GetWindowLongA(g_skinned, GWL_STYLE);
    SetWindowLongA(g_skinned, GWL_STYLE, style & ~(WS_CAPTION | WS_THICKFRAME));
    SetWindowPos(g_skinned, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    SetWindowRgn(g_skinned, Outline(outerW, outerH), TRUE);
    MoveWindow(g_skinned, 40, 40, outerW, outerH, TRUE);
    // The title is code page 936 text ("Varda 窗口"), shown in UTF-8 by the window manager.
    HWND plain = CreateWindowExA(0, "WindowShowPlain", "Varda \xB4\xB0\xBF\xDA", WS_OVERLAPPEDWINDOW, 420, 60, 260,
                                 200, nullptr, nullptr, inst, nullptr);
    ShowWindow(plain, SW_SHOW);
    ShowWindow(g_skinned, SW_SHOW);
    UpdateWindow(g_skinned);
    RECT c;
    GetClientRect(g_skinned, &c);
    printf("presented %d, skinned client %dx%d, screen %dx%d\n", PlatWindowsPresented(), static_cast<int>(c.right), static_cast<int>(c.bottom),
           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    fflush(stdout);

    DWORD start = GetTickCount();
    MSG m;
    bool quit = false;
    while (!quit && GetTickCount() - start < static_cast<DWORD>(seconds * 1000)) {
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                quit = true;
                break;
            }
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        Sleep(10);
    }
    if (IsWindow(plain)) DestroyWindow(plain);
    if (IsWindow(g_skinned)) DestroyWindow(g_skinned);
    return 0;
}
