// System functions the host finds by name the first time it needs them: the module is taken
// with GetModuleHandleA (loaded with LoadLibraryA when it is not loaded yet, and then kept),
// the function with GetProcAddress, and the address is kept for the process. A function that
// cannot be found answers null, now and on every later use. Main thread only.
#ifndef GAME_SHELL_SYSTEMFUNCTIONS_H
#define GAME_SHELL_SYSTEMFUNCTIONS_H

#include "win32.h"

class CBoundFunction {
public:
    // Both texts must live for the process (literals).
    CBoundFunction(const char* module, const char* name);

    FARPROC Get();

    template <typename F>
    F As() {
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(Get()));
    }

private:
    const char* m_module;
    const char* m_name;
    FARPROC m_address;
    bool m_looked;
};

#endif
