/*
 * Switches the screen between the desktop mode and a fullscreen mode. The constructor records the
 * desktop mode, so the object has to be made before the first switch. Toggle moves between the two
 * states and repositions the window, relying on SetFullscreenMode to pick a mode from the
 * display's list. m_nWindowed changes only after the system has accepted a change, and the exit
 * handler reads it to decide whether anything has to be undone.
 */
#include "DisplayMode.h"

#if HOST_WINDOWING

#include "LogPrintf.h"

#include <stdlib.h>
#include <string.h>

namespace {

CDisplayMode* g_pDisplayMode = nullptr;

void RestoreDisplayModeAtExit() {
    if (g_pDisplayMode) g_pDisplayMode->RestoreAtExit();
}

}  // namespace

CDisplayMode::CDisplayMode() : m_nWindowed(1), m_bSaved(0) {
    memset(&m_saved, 0, sizeof(m_saved));
    m_saved.dmSize = sizeof(DEVMODEA);
    m_saved.dmFields |= DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    m_bSaved = EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &m_saved) ? 1 : 0;
    if (!m_bSaved) {
        // Nothing read: keep no mode that a restore could apply.
        memset(&m_saved, 0, sizeof(m_saved));
        m_saved.dmSize = sizeof(DEVMODEA);
    }
}

CDisplayMode& CDisplayMode::Instance() {
    static CDisplayMode* s_instance = nullptr;
    if (!s_instance) {
        // Made on the heap and not deleted here, so the object still exists when the exit handler
        // runs.
        s_instance = new CDisplayMode();
        g_pDisplayMode = s_instance;
        atexit(RestoreDisplayModeAtExit);
    }
    return *s_instance;
}

int CDisplayMode::SetFullscreenMode(int width, int height, int bits, int refreshLimit) {
    int savedFreq = m_bSaved ? (int)m_saved.dmDisplayFrequency : 0;
    int limit = savedFreq != 0 ? savedFreq : refreshLimit;
    LogPrintf("OriginFreq = %d", savedFreq);

    DEVMODEA best;
    memset(&best, 0, sizeof(best));
    bool found = false;
    for (DWORD i = 0;; ++i) {
        DEVMODEA mode;
        memset(&mode, 0, sizeof(mode));
        mode.dmSize = sizeof(DEVMODEA);
        if (!EnumDisplaySettingsA(nullptr, i, &mode)) break;
        if ((int)mode.dmPelsWidth != width || (int)mode.dmPelsHeight != height || (int)mode.dmBitsPerPel != bits)
            continue;
        LogPrintf("%d*%d*%d %d", (int)mode.dmPelsWidth, (int)mode.dmPelsHeight, (int)mode.dmBitsPerPel,
                  (int)mode.dmDisplayFrequency);
        // With a desktop rate of 60 and modes at 56, 60 and 75, the 75 is passed over and 60
        // replaces 56. Because best starts at rate 0, the >= also accepts a mode that reports 0,
        // and among equal rates the later entry wins.
        if ((int)mode.dmDisplayFrequency <= limit) {
            LogPrintf("TestMode Ok! %d*%d*%d %d", (int)mode.dmPelsWidth, (int)mode.dmPelsHeight,
                      (int)mode.dmBitsPerPel, (int)mode.dmDisplayFrequency);
            if (mode.dmDisplayFrequency >= best.dmDisplayFrequency) {
                best = mode;
                found = true;
            }
        }
    }
    if (!found) return 0;
    if (best.dmDisplayFrequency == 0) best.dmDisplayFrequency = (DWORD)refreshLimit;
    best.dmFields |= DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_DISPLAYORIENTATION;
    best.dmDisplayOrientation = DMDO_DEFAULT;
    // CDS_FULLSCREEN makes the change temporary: the registry keeps the desktop mode, which is
    // what the call with a null mode goes back to.
    int result = ChangeDisplaySettingsA(&best, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL ? 1 : 0;
    LogPrintf("DEVMODE = %d*%d*%d %d", (int)best.dmPelsWidth, (int)best.dmPelsHeight, (int)best.dmBitsPerPel,
              (int)best.dmDisplayFrequency);
    return result;
}

int CDisplayMode::Toggle(HWND window, int width, int height, int bits, int refreshLimit) {
    if (m_nWindowed) {
        if (SetFullscreenMode(width, height, bits, refreshLimit)) {
            // Put the client area's top-left corner at the screen's origin.
            RECT rc;
            if (window && GetWindowRect(window, &rc)) {
                POINT corner = {rc.left, rc.top};
                // Turns the window's corner into the offset of its frame. For a window at
                // (200,100) with a 3 pixel border and 22 pixels above the client area this gives
                // (-3,-22), and moving the window there puts the client area at (0,0).
                ScreenToClient(window, &corner);
                SetWindowPos(window, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            }
            m_nWindowed = 0;
        }
    } else {
        // Without a saved desktop mode there is nothing to go back to: the reset to the
        // registry's mode stands in for it.
        LONG result = m_bSaved ? ChangeDisplaySettingsA(&m_saved, CDS_FULLSCREEN) : ChangeDisplaySettingsA(nullptr, 0);
        if (result == DISP_CHANGE_SUCCESSFUL) {
            RECT rc;
            if (window && GetWindowRect(window, &rc)) {
                // The screen size is read after the mode change, so it is the desktop's again. On
                // a 1280 wide screen a 1024 wide window gets x = 128.
                int x = (GetSystemMetrics(SM_CXSCREEN) - (rc.right - rc.left)) / 2;
                int y = (GetSystemMetrics(SM_CYSCREEN) - (rc.bottom - rc.top)) / 2;
                SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                ShowWindow(window, SW_SHOWNORMAL);
                UpdateWindow(window);
            }
            m_nWindowed = 1;
        }
    }
    return m_nWindowed;
}

void CDisplayMode::RestoreAtExit() {
    if (m_nWindowed) return;
    if (m_bSaved)
        ChangeDisplaySettingsA(&m_saved, CDS_FULLSCREEN);
    else
        ChangeDisplaySettingsA(nullptr, 0);
    m_nWindowed = 1;
}

#endif  // HOST_WINDOWING
