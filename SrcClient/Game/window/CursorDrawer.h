// The software cursor. Over the client area the system cursor is hidden and the window
// library's current cursor is drawn by the host: into every frame by the tick
// (DrawOnCanvas, under the render lock), and between frames straight onto the window by the
// cursor thread (Update, every 5 ms under the render lock). A 100x100 save-under bitmap keeps
// the pixels the cursor covers so that the thread can put them back before drawing the cursor
// at its new place.
#ifndef CLIENT_GAME_SHELL_CURSORDRAWER_H
#define CLIENT_GAME_SHELL_CURSORDRAWER_H

#include "HostWindowing.h"

#include <atomic>

#if HOST_WINDOWING

struct ICanvas;
struct IBitmap;
class XCursor;

// The save-under bitmap's size: a cursor rectangle is never larger.
#define CURSOR_SAVE_UNDER_SIZE 100

class CCursorDrawer {
public:
    CCursorDrawer();
    ~CCursorDrawer();
    CCursorDrawer(const CCursorDrawer&) = delete;
    CCursorDrawer& operator=(const CCursorDrawer&) = delete;

    // Makes the save-under bitmap through Raster.dll; 1 on success.
    int Create();
    // The canvas the thread draws on (not owned); kept only while the thread's running flag
    // is set.
    void SetCanvas(ICanvas* canvas);
    // The tick's step: saves what the cursor will cover on the frame canvas and draws the
    // cursor into it.
    void DrawOnCanvas(ICanvas* frameCanvas);
    // The cursor thread's step (called under the render lock).
    void Update();
    // The output switch (IGlobal::EnableSoftCursor): 0 stops the thread's drawing and the
    // tick's presentation.
    void SetOutput(int on) { m_nOutput = on; }
    int GetOutput() const { return m_nOutput; }
    // Marks the first frame drawn; the thread draws nothing before it.
    void SetFrameReady(int ready) { m_nFrameReady = ready; }
    // Whether a first frame was drawn (any thread may ask).
    int IsFrameReady() const { return m_nFrameReady; }
    // Empties the saved rectangle: the canvas holds no cursor whose cover the save-under keeps.
    void ForgetSaved() { m_rcSaved = RECT{0, 0, 0, 0}; }
    // Copies the whole canvas to the main window when the output switch is on.
    void Present(ICanvas* canvas);
    // Releases the save-under bitmap and clears every field (output back on).
    void Reset();

    // The cursor's rectangle (with a one-pixel margin) at the position, clamped to the client
    // area and to the save-under bitmap. Moves the cursor there.
    static RECT ComputeCursorRect(XCursor* cursor, int x, int y);
    // The cursor position in main-window client coordinates, clamped to the client area.
    static POINT GetClampedCursorPos();

    ICanvas* GetCanvas() const { return m_pCanvas; }
    IBitmap* GetSaveUnder() const { return m_pSaveUnder; }
    RECT GetSavedRect() const { return m_rcSaved; }

private:
    ICanvas* m_pCanvas;
    IBitmap* m_pSaveUnder;
    RECT m_rcSaved;
    POINT m_ptLast;
    std::atomic<int> m_nFrameReady;  // written by the main thread, read by the cursor thread
    std::atomic<int> m_nOutput;
};

// The client area of the client type (800x600 for type 1, else 1024x768).
void GetClientAreaSize(int* width, int* height);

// The thread function: the parameter is the application object's cursor drawer.
DWORD WINAPI CursorThreadProc(LPVOID drawer);

// Makes the cursor thread: CreateThread, unless a test puts in one that fails.
typedef HANDLE(WINAPI* PFN_CreateCursorThread)(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize,
                                               LPTHREAD_START_ROUTINE proc, LPVOID param, DWORD flags, LPDWORD id);
extern PFN_CreateCursorThread g_pfnCreateCursorThread;

// Starts the cursor thread over the drawer at time-critical priority; when it cannot be
// created the running flag is cleared (the cursor is then drawn only into the frames). 1 when
// the thread runs.
int StartCursorThread(CCursorDrawer* drawer);
// Shut-down: clears the running flag under the render lock, then waits for the thread to end
// and closes its handle. Safe to call when no thread runs, and more than once.
void StopCursorThread();

#endif  // HOST_WINDOWING

#endif
