// The sibling utility library Groundwork.dll, linked by Game and ViewCore.
#ifndef CLIENT_INCLUDE_GROUNDWORK_H
#define CLIENT_INCLUDE_GROUNDWORK_H

#if defined(_WIN32)
#  if defined(GROUNDWORK_BUILD)
#    define GROUNDWORK_API extern "C" __declspec(dllexport)
#  else
#    define GROUNDWORK_API extern "C" __declspec(dllimport)
#  endif
#else
#  define GROUNDWORK_API extern "C" __attribute__((visibility("default")))
#endif

// Appends one formatted record to the system log (printf-style format, GBK text).
GROUNDWORK_API void SysLogSave(const char* format, ...);

#endif
