// The one operating-system header of the client.
//
// On Windows it includes the system headers. Elsewhere it declares the subset of the
// Windows API that the client uses, with its documented Windows meaning, implemented in
// platform/posix/. Both forms add the platform extensions of platform_ext.h (test controls,
// path and file helpers, the module export macro), which behave the same on every target.
#ifndef CLIENT_PLATFORM_WIN32_H
#define CLIENT_PLATFORM_WIN32_H

#if defined(_WIN32)
#  ifndef WIN32_LEAN_AND_MEAN
#    define WIN32_LEAN_AND_MEAN
#  endif
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#  include <mmsystem.h>
#  include <tlhelp32.h>
#else
#  include "win32_posix.h"
#endif

#include "platform_ext.h"

#endif
