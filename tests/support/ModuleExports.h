// A module library loaded by file name, as the client binds it, and its exports looked up by
// name. The suites that drive a stand-in through its factory and test controls keep one table
// of export pointers and fill it through this:
//
//     ModuleExports m("Raster.dll");
//     m.Get(api.createCanvas, "CreateICanvas");
//
// An export that is missing (or every export, when the library did not load) is left null, so
// a suite checks its table once and reports what is missing instead of calling through null.
// The library stays loaded for the process.
#ifndef TESTS_SUPPORT_MODULEEXPORTS_H
#define TESTS_SUPPORT_MODULEEXPORTS_H

#include "win32.h"

// One export of a module already in hand (loaded, or found with GetModuleHandleA) as the
// pointer type it has; null when the module is null or has no export of that name (or
// ordinal, given with MAKEINTRESOURCEA).
template <typename T>
T ModuleExport(HMODULE module, const char* name) {
    if (!module) return nullptr;
    return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(GetProcAddress(module, name)));
}

class ModuleExports {
public:
    explicit ModuleExports(const char* file) : m_module(LoadLibraryA(file)) {}

    HMODULE Module() const { return m_module; }
    bool Loaded() const { return m_module != nullptr; }

    // The export's address as the pointer type of the slot, or null.
    template <typename T>
    T Export(const char* name) const {
        return ModuleExport<T>(m_module, name);
    }

    template <typename T>
    void Get(T& slot, const char* name) const {
        slot = Export<T>(name);
    }

private:
    HMODULE m_module;
};

#endif
