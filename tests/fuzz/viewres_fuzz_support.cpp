#include "viewres_fuzz_support.h"

#include "CGlobal.h"
#include "win32.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

namespace viewresfuzz {
namespace {

const char* g_name = "";
const uint8_t* g_data = nullptr;
size_t g_size = 0;

}  // namespace

void SetFile(const char* name, const uint8_t* data, size_t size) {
    g_name = name;
    g_data = data;
    g_size = size;
}

CGlobal* Global() {
    alignas(CGlobal) static unsigned char storage[sizeof(CGlobal)];
    memset(storage, 0, sizeof storage);
    CGlobal* global = reinterpret_cast<CGlobal*>(storage);
    strcpy(global->m_szRootDir, "C:\\Varda");
    return global;
}

}  // namespace viewresfuzz

// ---- the platform functions the resource object calls ----
extern "C" {
FILE* PlatOpenFile(const char* path, const char* mode) {
    size_t n = strlen(path), m = strlen(viewresfuzz::g_name);
    if (strchr(mode, 'w') || m == 0 || n < m || strcasecmp(path + n - m, viewresfuzz::g_name) != 0) return nullptr;
    // fmemopen takes no buffer of 0 bytes: an empty file is a scratch file.
    if (viewresfuzz::g_size == 0) return tmpfile();
    return fmemopen(const_cast<uint8_t*>(viewresfuzz::g_data), viewresfuzz::g_size, "rb");
}
// Loading modules, message boxes and error texts: nothing is loaded or shown here.
HMODULE WINAPI LoadLibraryA(LPCSTR) { return nullptr; }
FARPROC WINAPI GetProcAddress(HMODULE, LPCSTR) { return nullptr; }
int WINAPI MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
void WINAPI OutputDebugStringA(LPCSTR) {}
DWORD WINAPI GetLastError(void) { return 0; }
DWORD WINAPI FormatMessageA(DWORD, LPCVOID, DWORD, DWORD, LPSTR buffer, DWORD size, void*) {
    if (buffer && size) buffer[0] = '\0';
    return 0;
}
}  // extern "C"
