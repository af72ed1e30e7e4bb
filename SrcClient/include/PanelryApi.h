// The export macro of the window library Panelry.dll, which Game and ViewCore link.
#ifndef CLIENT_INCLUDE_PANELRYAPI_H
#define CLIENT_INCLUDE_PANELRYAPI_H

#if defined(_WIN32)
#  if defined(PANELRY_BUILD)
#    define PANELRY_API __declspec(dllexport)
#  else
#    define PANELRY_API __declspec(dllimport)
#  endif
#else
#  define PANELRY_API __attribute__((visibility("default")))
#endif

#endif
