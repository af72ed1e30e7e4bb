// The display-mode switcher: changes the screen to the client size at 16 bits per pixel for
// fullscreen play and restores the desktop mode when the player returns to the window or the
// process ends. One per process, made on first use (CDisplayMode::Instance), which also
// registers the exit handler that undoes fullscreen.
#ifndef CLIENT_GAME_SHELL_DISPLAYMODE_H
#define CLIENT_GAME_SHELL_DISPLAYMODE_H

#include "HostWindowing.h"

#if HOST_WINDOWING

class CDisplayMode {
public:
    // Reads the display settings in force (the desktop mode) into the saved mode.
    CDisplayMode();

    static CDisplayMode& Instance();

    // Windowed -> fullscreen at the size, or back; answers the new windowed state (1 windowed,
    // 0 fullscreen). A refused change keeps the state.
    int Toggle(HWND window, int width, int height, int bits, int refreshLimit);
    int IsFullscreen() const { return m_nWindowed ? 0 : 1; }
    // Sets the mode of the size and depth with the highest refresh rate not above the
    // desktop's (or the limit when the desktop reports none); 1 when a mode was set.
    int SetFullscreenMode(int width, int height, int bits, int refreshLimit);
    // Applies the saved mode again when in fullscreen (the exit handler).
    void RestoreAtExit();
    // Whether the desktop mode could be read (without it there is nothing to restore).
    int HasSavedMode() const { return m_bSaved; }

private:
    DEVMODEA m_saved;
    int m_nWindowed;
    int m_bSaved;
};

#endif  // HOST_WINDOWING

#endif
