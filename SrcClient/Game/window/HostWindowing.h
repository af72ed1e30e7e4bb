// Whether the platform offers the windowing part of the Windows subset (window classes and
// procedures, GDI objects, display settings). Windows always does; the POSIX subset does once
// its windowing functions are declared. The main window, the software cursor and the display
// modes are built only then; the screenshot writer and the render lock need none of it.
#ifndef CLIENT_GAME_SHELL_HOSTWINDOWING_H
#define CLIENT_GAME_SHELL_HOSTWINDOWING_H

#include "win32.h"

#if defined(_WIN32) || (defined(WM_NCPAINT) && defined(WM_NCCALCSIZE) && defined(CDS_FULLSCREEN) && \
                        defined(ENUM_CURRENT_SETTINGS) && defined(RGN_OR) && defined(SC_KEYMENU) && \
                        defined(WS_THICKFRAME) && defined(DIB_RGB_COLORS) && defined(SRCCOPY))
#define HOST_WINDOWING 1
#else
#define HOST_WINDOWING 0
#endif

#endif
