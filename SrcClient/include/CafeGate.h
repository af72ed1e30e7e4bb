// The internet-cafe gateway client library CafeGate.dll, linked by Game.
#ifndef CLIENT_INCLUDE_CAFEGATE_H
#define CLIENT_INCLUDE_CAFEGATE_H

#if defined(_WIN32)
#  if defined(CAFEGATE_BUILD)
#    define CAFEGATE_API extern "C" __declspec(dllexport)
#  else
#    define CAFEGATE_API extern "C" __declspec(dllimport)
#  endif
#else
#  define CAFEGATE_API extern "C" __attribute__((visibility("default")))
#endif

// Asks the gateway at address for the cafe's information. out receives at most *outLength
// bytes and *outLength the answer's length; extra is the gateway's second buffer of
// extraSize bytes. Answers 0 on success, else an error code.
CAFEGATE_API int INFOGW_api_req_netbar_lv(int kind, int port, const char* address, unsigned char* out,
                                          int* outLength, unsigned char* extra, int extraSize);

#endif
