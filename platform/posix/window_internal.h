// Shared internals of the windowing files: windows, thread queues, input, regions, GDI
// objects and the presentation through SDL.
//
// One lock (WinLock) guards every structure here: windows, classes, queues, activation, the
// cursor, GDI objects and surfaces. It is never held while a window procedure runs or while
// SDL is called, so a procedure may call any function of the subset.
#ifndef CLIENT_PLATFORM_POSIX_WINDOW_INTERNAL_H
#define CLIENT_PLATFORM_POSIX_WINDOW_INTERNAL_H

#include "internal.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat {
namespace win {

std::recursive_mutex& WinLock();
typedef std::unique_lock<std::recursive_mutex> Hold;

// ---- regions (gdi_region.cpp) ------------------------------------------------------------
// Bands from top to bottom, each a row of disjoint rectangles from left to right with the
// same top and bottom; touching bands with equal rows are joined. This is the form Windows
// keeps and GetRegionData hands out.
class Region {
public:
    Region() = default;
    static Region FromRect(int left, int top, int right, int bottom);
    static Region FromRect(const RECT& r) { return FromRect(r.left, r.top, r.right, r.bottom); }
    // Any rectangles, overlapping or not, in any order; empty ones add nothing.
    static Region FromRects(const std::vector<RECT>& rects);
    static Region Combine(const Region& a, const Region& b, int mode);  // RGN_AND/OR/XOR/DIFF

    bool Empty() const { return m_rects.empty(); }
    RECT Box() const;
    int Type() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
    bool Contains(int x, int y) const;
    bool Intersects(const RECT& r) const;
    void Offset(int dx, int dy);
    const std::vector<RECT>& Rects() const { return m_rects; }
    bool operator==(const Region& o) const;
    Region Intersect(const RECT& r) const;

private:
    std::vector<RECT> m_rects;  // banded order
};

// ---- GDI objects (gdi.cpp) -------------------------------------------------------------
enum class GdiKind { Bitmap, Region, Brush, Pen, Font, Palette, DC, Icon };

// Paletted formats read their colours from the bitmap's table (a device-dependent monochrome
// bitmap is Pal1 with black and white).
enum class PixelFormat { Pal1, Pal4, Pal8, Rgb555, Rgb565, Rgb24, Rgb32 };

struct GdiObject {
    explicit GdiObject(GdiKind k) : kind(k) {}
    virtual ~GdiObject() = default;
    const GdiKind kind;
    bool stock = false;
    bool deletePending = false;  // DeleteObject while selected: deleted when deselected
    int selections = 0;          // device contexts that hold it selected
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(GdiKind::Bitmap) {}
    ~BitmapObject() override;
    int width = 0, height = 0;
    int bitsPerPixel = 32;
    PixelFormat format = PixelFormat::Rgb32;
    bool dib = false;         // a DIB section (bits handed out)
    bool topDown = false;     // DIB row order
    int pitch = 0;            // bytes per row, DWORD aligned
    uint8_t* bits = nullptr;
    bool ownsBits = true;
    DWORD masks[3] = {0, 0, 0};
    std::vector<RGBQUAD> colors;  // paletted formats
    BITMAPINFOHEADER header{};    // as created (DIB sections)
    // Row y from the top of the picture.
    uint8_t* Row(int y) const { return bits + static_cast<size_t>(topDown ? y : height - 1 - y) * pitch; }
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(GdiKind::Region) {}
    Region rgn;
};

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(GdiKind::Brush) {}
    COLORREF color = 0;
    bool null = false;
};

struct PlainObject : GdiObject {  // pens, fonts, palettes: kept and selected only
    explicit PlainObject(GdiKind k) : GdiObject(k) {}
};

struct IconObject : GdiObject {  // icons and cursors
    IconObject() : GdiObject(GdiKind::Icon) {}
    bool cursor = false;
    int systemId = 0;  // IDC_/IDI_ number of a system one, else 0
    int width = 32, height = 32;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first; may be empty
};

enum class DcKind { Memory, Window, Screen };

struct DcObject : GdiObject {
    DcObject() : GdiObject(GdiKind::DC) {}
    DcKind dcKind = DcKind::Memory;
    HWND hwnd = nullptr;
    bool wholeWindow = false;  // GetWindowDC
    bool painting = false;     // from BeginPaint: clipped to the update region
    Region paintClip;          // DC coordinates
    HGDIOBJ bitmap = nullptr;  // memory DC
    HGDIOBJ brush = nullptr, pen = nullptr, font = nullptr, palette = nullptr;
    bool hasClip = false;
    Region clip;  // DC coordinates
    int stretchMode = BLACKONWHITE;
};

// Registry of live GDI objects (handle = object address). Lookups under WinLock.
HGDIOBJ GdiAdd(GdiObject* obj);
GdiObject* GdiGet(HGDIOBJ h);
template <class T>
T* GdiGetAs(HGDIOBJ h, GdiKind k) {
    GdiObject* o = GdiGet(h);
    return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
void GdiDestroy(HGDIOBJ h);  // removes and deletes (not for stock objects)

// Bitmap from a .bmp file image (file header included), checked throughout; null when the
// data is not a bitmap this layer reads. asDib keeps the file's depth as a DIB section,
// otherwise a 32-bit device-dependent bitmap.
BitmapObject* BitmapFromBmp(const uint8_t* data, size_t size, bool asDib);
BitmapObject* NewBitmapObject(int width, int height, int bpp, PixelFormat fmt, bool dib, bool topDown);
// Copies w x h pixels of a window's surface from (x, y); outside pixels read 0. Under the lock.
bool ReadSurface(HWND hwnd, int x, int y, int w, int h, uint32_t* out);
struct Window;
// Rows [top, bottom) of the w-pixel-wide area at (x, y) of the window's surface as the
// presenter hands them to the display (0x00RRGGBB): black outside the surface and outside the
// window region. Row r of the area goes to out + r * pitch. Under the lock.
void ReadPresented(const Window& win, int x, int y, int w, int top, int bottom, uint32_t* out, size_t pitch);
// PlatWindowsPixelByPixel: blits and the presenter's copy go pixel by pixel, each pixel tested
// against the regions on its own (the plain form the span paths are compared with).
extern bool g_pixelByPixel;
// PlatWindowsWidestLanes: the most pixels the row copies take at a time (0: as many as the
// processor allows; 8; 1).
extern int g_widestLanes;
// Pixels of a bitmap as 0x00RRGGBB, top row first.
std::vector<uint32_t> BitmapPixels(const BitmapObject* bm);
HICON MakeIcon(bool cursor, int systemId, const BitmapObject* picture);

// ---- windows (window.cpp) ----------------------------------------------------------------
struct WindowClass {
    std::string name;
    ATOM atom = 0;
    HINSTANCE module = nullptr;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0, wndExtra = 0;
    HICON icon = nullptr, iconSm = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    int windows = 0;
};

struct Surface {  // a window's pixels, 0x00RRGGBB, the whole window
    int width = 0, height = 0;
    std::vector<uint32_t> px;
    bool dirty = false;  // all of it to be presented again
    // Rows [changedTop, changedBottom) changed since the presenter last copied them.
    int changedTop = 0, changedBottom = 0;
    void Resize(int w, int h);
    void RowsChanged(int top, int bottom) {
        if (top >= bottom) return;
        if (changedTop >= changedBottom) {
            changedTop = top;
            changedBottom = bottom;
            return;
        }
        if (top < changedTop) changedTop = top;
        if (bottom > changedBottom) changedBottom = bottom;
    }
};

struct Window {
    HWND handle = nullptr;
    DWORD threadId = 0;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0, exStyle = 0;
    HWND owner = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0, userData = 0;
    std::vector<uint8_t> extra;
    std::string text;
    RECT rect{};    // window, screen coordinates
    RECT client{};  // client area, screen coordinates
    bool minimized = false, maximized = false;
    bool restoreToMaximized = false;
    RECT normalRect{};
    POINT minPos{-1, -1}, maxPos{-1, -1};
    bool needSize = false;  // WM_SIZE and WM_MOVE wait for the first showing
    bool destroying = false, destroyed = false;
    bool created = false;  // WM_CREATE answered
    bool hasRegion = false;
    Region region;               // window coordinates
    HRGN regionHandle = nullptr;  // the region given to SetWindowRgn, owned by the window
    Region update;  // client coordinates
    bool erase = false, ncPaint = false, internalPaint = false;
    Surface surface;
    void* presenter = nullptr;  // window_sdl.cpp's record
    uint64_t serial = 0;        // creation order
};

typedef std::shared_ptr<Window> WindowRef;

// Live window for a handle (destroyed ones excluded unless allowDestroying).
WindowRef FindWindowRef(HWND h, bool allowDestroying = false);
// The window of a call's handle when its other arguments are valid too; otherwise null, with
// the error Windows sets (no such window before bad arguments).
WindowRef FindWindowForCall(HWND h, bool argumentsValid, bool allowDestroying = false);
HWND DesktopHandle();
// Top-level windows from the top of the z-order down.
std::vector<WindowRef> ZOrder();
void RaiseToTop(HWND h);
// Screen point to the topmost window under it, skipping `skip`; null for none.
WindowRef WindowAt(POINT pt);
// The non-client insets of a style (left, top, right, bottom, all >= 0).
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);
// Window procedures are called without the lock.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l);
LRESULT SendTo(HWND hwnd, UINT msg, WPARAM w, LPARAM l);  // SendMessageA
// Delivered at once on the owner thread, queued without waiting for another thread.
void NotifyTo(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
void ActivateWindow(HWND hwnd, int how);  // WA_ACTIVE or WA_CLICKACTIVE; null = app loses
void DeactivateApplication();
HWND ActiveWindow();
HWND FocusWindow();
// Paint bookkeeping.
void InvalidateClient(Window* w, const Region* rgn, bool erase);  // under the lock
bool TakePaintWindow(DWORD threadId, HWND filter, HWND* out);     // under the lock
void AfterWindowDrawn(Window* w);                                 // surface changed
void AfterWindowRowsDrawn(Window* w, int top, int bottom);        // drawn; these rows changed
// The window side of DefWindowProcA: WM_NCCALCSIZE, WM_WINDOWPOSCHANGING/CHANGED.
bool DefWindowGeometry(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
LRESULT DefHitTest(HWND h, POINT screenPt);
void SetWindowTextInternal(HWND h, const char* text);
LRESULT GetWindowTextInternal(HWND h, char* buf, size_t cap);
LRESULT GetWindowTextLengthInternal(HWND h);
HBRUSH ClassBackground(HWND h);
HCURSOR ClassCursor(HWND h);

// ---- queues and input (window_messages.cpp) ----------------------------------------------
struct SentMessage {
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    bool notify = false;         // nobody waits
    std::function<void()> task;  // run on the owner thread instead of a message
};

enum class InputKind { MouseMove, MouseButton, Key };

struct InputEvent {
    InputKind kind = InputKind::MouseMove;
    POINT pt{};          // screen
    int button = 0;      // 0 left, 1 right, 2 middle
    bool down = false;
    UINT vk = 0;
    UINT scan = 0;
    bool extended = false;
    bool repeat = false;
    DWORD time = 0;
    // The input state right after this event, as the message reports it.
    WORD mk = 0;        // MK_ flags
    bool alt = false;   // Alt held (context bit of key messages)
    bool ctrl = false;  // Ctrl held
    bool prevDown = false;
    uint64_t seq = 0;  // identity in the queue
};

struct ThreadQueue {
    DWORD threadId = 0;
    bool alive = true;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<MSG> posted;
    std::deque<InputEvent> input;
    bool quit = false;
    int quitCode = 0;
    BYTE keys[256] = {};  // the thread's key state (0x80 down, 0x01 toggled)
    LONG lastTime = 0;
    HWND ncPressed = nullptr;  // a caption button pressed (DefWindowProcA), with its hit code
    int ncPressedHit = 0;
    POINT lastClickPt{};
    DWORD lastClickTime = 0;
    int lastClickButton = -1;
    HWND lastClickWnd = nullptr;
    uint64_t generation = 0;  // moves with every arrival, so a waiter sees what it missed
    std::condition_variable_any wake;
};

// The calling thread's queue, made on first use.
ThreadQueue* CurrentQueue();
ThreadQueue* QueueOf(DWORD threadId);  // under the lock; null for none or ended
void WakeQueue(ThreadQueue* q);  // under the lock: something arrived
// Runs fn on the window's thread (directly when it is the caller's) and waits for it.
bool RunOnOwner(HWND hwnd, const std::function<void()>& fn);
// Input as if from the user (any thread).
void InjectMouseMove(POINT pt, bool coalesce);
void InjectMouseButton(int button, bool down);
void InjectKey(UINT vk, bool down, UINT scan, bool extended, bool repeat);
POINT CursorPos();
void SetCursorPosition(POINT pt, bool makeMove);
void DropWindowMessages(HWND h);      // under the lock: a window is gone
void DropHotKeysOf(HWND h);           // under the lock
void DropCaptureOf(HWND h);           // under the lock
BYTE AsyncKeyState(int vk);

// ---- presentation (window_sdl.cpp) -----------------------------------------------------
// Whether windows are shown on a display; decided once, at the first question.
bool Presenting();
// Called on the window's thread without the lock.
void PresenterUpdate(HWND hwnd);   // geometry, visibility, title, style changed
void PresenterDestroy(HWND hwnd);  // the window is going
// Pumps SDL events into input and presents changed windows; on the presenting thread only.
void PresenterPump();
bool PresenterThread();  // the caller is the presenting thread
// Desktop size of the real display, when presenting.
bool PresenterDesktop(int* width, int* height, int* frequency);
void PresenterCursorChanged();

// ---- display (display.cpp) -------------------------------------------------------------
void ScreenSize(int* width, int* height);
int ScreenBits();
int Metric(int index);  // GetSystemMetrics; -1 the refresh rate in force
POINT ClipCursorPoint(POINT pt);  // inside ClipCursor's rectangle and the screen
void CursorShape(HCURSOR* cursor, int* showCount);
int CursorSystemId(HCURSOR cursor);  // IDC_ number of a system cursor, else 0

// Resources of a module (gdi_resources.cpp).
HINSTANCE NormalModule(HINSTANCE module);
bool FindDialogTemplate(HINSTANCE module, LPCSTR name, std::string* caption, int* width, int* height);

}  // namespace win
}  // namespace plat

#endif
