// Modules: LoadLibraryA over dlopen, with Windows' names and counts.
//
// "X.dll" names the shared object "X.so" (a name without an ending means ".dll", as on
// Windows). A bare name is looked for in the executable's folder, then in the current
// folder; a name with folders is resolved like any Windows-form path. File names are
// matched without regard to case. An HMODULE points at a record of this file, never at the
// loader's own handle, so a made-up module handle is refused instead of being followed.
//
// KERNEL32.DLL is built in: its handle answers GetProcAddress for the process functions
// that the client looks up by name.
//
// Exports by ordinal come from the module's ordinal table (platform_ext.h), the stand-in of
// the ordinals that a .def file gives a Windows library.
#include "internal.h"

#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace plat {
namespace {

enum class ModuleKind { Library, Executable, Kernel32, Resident };

struct Module {
    explicit Module(ModuleKind k) : kind(k) {}
    const ModuleKind kind;
    std::string host;  // the file, in host form (the executable's is read when asked)
    void* dl = nullptr;
    int loads = 0;
};

// Recursive: a library's constructors and destructors may load and free libraries.
std::recursive_mutex& ModuleLock() {
    static auto* m = new std::recursive_mutex;
    return *m;
}
std::vector<Module*>& Modules() {
    static auto* v = new std::vector<Module*>;
    return *v;
}
Module& ExeModule() {
    static auto* m = new Module(ModuleKind::Executable);
    return *m;
}
Module& KernelModule() {
    static auto* m = new Module(ModuleKind::Kernel32);
    return *m;
}

HMODULE ToHandle(Module* m) { return reinterpret_cast<HMODULE>(m); }

// Call with ModuleLock() held. Null for a handle that is no module of ours.
Module* FromHandle(HMODULE h) {
    auto* m = reinterpret_cast<Module*>(h);
    if (m == &ExeModule() || m == &KernelModule()) return m;
    for (Module* have : Modules())
        if (have == m) return m;
    return nullptr;
}

std::string BaseName(const std::string& s) {
    size_t cut = s.find_last_of("\\/");
    return cut == std::string::npos ? s : s.substr(cut + 1);
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
    size_t n = strlen(tail);
    return s.size() >= n && EqualsNoCase(s.data() + s.size() - n, n, tail, n);
}

std::string TrimBlanks(const char* name) {
    std::string s = name;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return s.substr(b);
}

// ADVAPI32.DLL is answered by the same built-in module: its registry functions are among
// the exports below.
bool IsKernel32(const std::string& name) {
    std::string base = BaseName(name);
    return EqualsNoCase(base, "kernel32.dll") || EqualsNoCase(base, "kernel32") ||
           EqualsNoCase(base, "advapi32.dll") || EqualsNoCase(base, "advapi32");
}

// The shared object's file name for a module's file name.
std::string SharedObjectName(const std::string& base) {
    if (EndsWithNoCase(base, ".dll")) return base.substr(0, base.size() - 4) + ".so";
    if (!base.empty() && base.back() == '.') return base.substr(0, base.size() - 1) + ".so";
    if (base.find('.') == std::string::npos) return base + ".so";
    return base;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FindInFolder(const std::string& folder, const std::string& name, std::string* out) {
    std::string exact = folder + "/" + name;
    if (IsRegularFile(exact)) {
        *out = exact;
        return true;
    }
    DIR* d = opendir(folder.empty() ? "/" : folder.c_str());
    if (!d) return false;
    std::string best;
    while (struct dirent* e = readdir(d)) {
        if (!EqualsNoCase(e->d_name, strlen(e->d_name), name.data(), name.size())) continue;
        std::string cand = folder + "/" + e->d_name;
        if (!IsRegularFile(cand)) continue;
        if (best.empty() || cand < best) best = cand;
    }
    closedir(d);
    if (best.empty()) return false;
    *out = best;
    return true;
}

std::string CurrentFolder() {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

// The shared object a module name stands for, in host form.
bool Locate(const std::string& name, std::string* host) {
    bool hasFolder = name.find_first_of("\\/") != std::string::npos || (name.size() >= 2 && name[1] == ':');
    std::string found;
    if (hasFolder) {
        std::string resolved = ResolvePath(name.c_str());
        size_t cut = resolved.rfind('/');
        std::string folder = resolved.substr(0, cut);
        if (!FindInFolder(folder, SharedObjectName(resolved.substr(cut + 1)), &found)) return false;
    } else {
        std::string so = SharedObjectName(name);
        if (!FindInFolder(ExecutableFolder(), so, &found) && !FindInFolder(CurrentFolder(), so, &found)) return false;
    }
    char* real = realpath(found.c_str(), nullptr);
    *host = real ? real : found;
    free(real);
    return true;
}

// The loader's complaint, as the Windows code for the same trouble.
DWORD ErrorFromLoader(const char* message) {
    if (!message) return ERROR_MOD_NOT_FOUND;
    if (strstr(message, "undefined symbol")) return ERROR_PROC_NOT_FOUND;
    if (strstr(message, "cannot open shared object")) return ERROR_MOD_NOT_FOUND;
    return ERROR_BAD_EXE_FORMAT;
}

std::string ExecutablePath() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return std::string();
        if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
        buf.resize(buf.size() * 2);
    }
}

// The platform library itself stands for KERNEL32.DLL on disk.
std::string PlatformLibraryPath() {
    Dl_info info;
    if (!dladdr(reinterpret_cast<void*>(&ExecutablePath), &info) || !info.dli_fname) return std::string();
    char* real = realpath(info.dli_fname, nullptr);
    std::string path = real ? real : info.dli_fname;
    free(real);
    return path;
}

void* ExeHandle() {
    static void* h = dlopen(nullptr, RTLD_NOW);
    return h;
}

// dlsym also finds what a library's own dependencies define; Windows answers only the
// module's own exports.
void* OwnSymbol(void* dl, const char* name) {
    void* sym = dlsym(dl, name);
    if (!sym) return nullptr;
    struct link_map* mine = nullptr;
    struct link_map* owner = nullptr;
    Dl_info info;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &mine) != 0 ||
        !dladdr1(sym, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP))
        return sym;
    return owner == mine ? sym : nullptr;
}

// The entry of an ordinal in the module's own ordinal table (platform_ext.h), or null.
FARPROC OrdinalExport(void* dl, unsigned int ordinal) {
    const auto* table = static_cast<const PlatOrdinalExport*>(OwnSymbol(dl, PLAT_ORDINAL_TABLE_NAME));
    if (!table) return nullptr;
    for (int i = 0; i < PLAT_ORDINAL_TABLE_CAP && table[i].ordinal != 0; ++i)
        if (table[i].ordinal == ordinal) return reinterpret_cast<FARPROC>(table[i].proc);
    return nullptr;
}

struct BuiltinExport {
    const char* name;
    FARPROC proc;
};

template <typename F>
FARPROC AsProc(F* f) {
    // Through void (*)(void), the type that stands for any function.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(f));
}

FARPROC KernelExport(const char* name) {
    static const BuiltinExport kExports[] = {
        {"CreateToolhelp32Snapshot", AsProc(&CreateToolhelp32Snapshot)},
        {"Process32First", AsProc(&Process32First)},
        {"Process32Next", AsProc(&Process32Next)},
        {"GetTickCount", AsProc(&GetTickCount)},
        {"GetCurrentProcessId", AsProc(&GetCurrentProcessId)},
        {"GetCurrentThreadId", AsProc(&GetCurrentThreadId)},
        {"GetLastError", AsProc(&GetLastError)},
        {"SetLastError", AsProc(&SetLastError)},
        {"CloseHandle", AsProc(&CloseHandle)},
        {"LoadLibraryA", AsProc(&LoadLibraryA)},
        {"FreeLibrary", AsProc(&FreeLibrary)},
        {"GetProcAddress", AsProc(&GetProcAddress)},
        {"GetModuleHandleA", AsProc(&GetModuleHandleA)},
        {"GetModuleFileNameA", AsProc(&GetModuleFileNameA)},
        {"RegOpenKeyExA", AsProc(&RegOpenKeyExA)},
        {"RegQueryValueExA", AsProc(&RegQueryValueExA)},
        {"RegCloseKey", AsProc(&RegCloseKey)},
    };
    for (const BuiltinExport& e : kExports)
        if (!strcmp(e.name, name)) return e.proc;
    return nullptr;
}

}  // namespace
}  // namespace plat

using namespace plat;

extern "C" {

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
    if (!lpLibFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!*lpLibFileName) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::string name = TrimBlanks(lpLibFileName);
    if (IsKernel32(name)) return ToHandle(&KernelModule());
    std::lock_guard<std::recursive_mutex> g(ModuleLock());
    std::string host;
    if (!Locate(name, &host)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    for (Module* m : Modules()) {
        if (m->host != host) continue;
        if (m->kind == ModuleKind::Library) ++m->loads;
        return ToHandle(m);
    }
    dlerror();
    void* dl = dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl) {
        const char* why = dlerror();
        if (getenv("PLAT_DEBUG_STDERR") && why) fprintf(stderr, "LoadLibraryA(%s): %s\n", lpLibFileName, why);
        SetLastError(ErrorFromLoader(why));
        return nullptr;
    }
    auto* m = new Module(ModuleKind::Library);
    m->host = host;
    m->dl = dl;
    m->loads = 1;
    Modules().push_back(m);
    return ToHandle(m);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
    std::lock_guard<std::recursive_mutex> g(ModuleLock());
    Module* m = FromHandle(hLibModule);
    if (!m) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (m->kind != ModuleKind::Library) return TRUE;
    if (--m->loads > 0) return TRUE;
    auto& v = Modules();
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] == m) {
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    void* dl = m->dl;
    delete m;
    dlclose(dl);
    return TRUE;
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
    // An ordinal (a value below 64K in place of a name) is looked up in the module's ordinal
    // table (platform_ext.h); the built-in KERNEL32.DLL has none.
    const uintptr_t ordinal = reinterpret_cast<uintptr_t>(lpProcName);
    const bool byOrdinal = ordinal < 0x10000;
    if (byOrdinal && ordinal == 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* dl = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(ModuleLock());
        Module* m = hModule ? FromHandle(hModule) : &ExeModule();
        if (!m) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        if (m->kind == ModuleKind::Kernel32) {
            FARPROC p = byOrdinal ? nullptr : KernelExport(lpProcName);
            if (!p) SetLastError(ERROR_PROC_NOT_FOUND);
            return p;
        }
        dl = m->kind == ModuleKind::Executable ? ExeHandle() : m->dl;
    }
    if (byOrdinal) {
        FARPROC p = dl ? OrdinalExport(dl, static_cast<unsigned int>(ordinal)) : nullptr;
        if (!p) SetLastError(ERROR_PROC_NOT_FOUND);
        return p;
    }
    // The table itself is no export of the module.
    void* sym = dl && strcmp(lpProcName, PLAT_ORDINAL_TABLE_NAME) != 0 ? OwnSymbol(dl, lpProcName) : nullptr;
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
    if (!lpModuleName) return ToHandle(&ExeModule());
    std::string name = TrimBlanks(lpModuleName);
    if (IsKernel32(name)) return ToHandle(&KernelModule());
    std::string so = SharedObjectName(BaseName(name));
    std::lock_guard<std::recursive_mutex> g(ModuleLock());
    for (Module* m : Modules())
        if (EqualsNoCase(BaseName(m->host), so)) return ToHandle(m);
    std::string exe = BaseName(ExecutablePath());
    std::string base = BaseName(name);
    if (EqualsNoCase(base, exe) || EqualsNoCase(base, exe + ".exe")) return ToHandle(&ExeModule());
    // A library the system loaded (a dependency of the executable): it stays for good.
    std::string host;
    if (Locate(name, &host)) {
        if (void* dl = dlopen(host.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            auto* m = new Module(ModuleKind::Resident);
            m->host = host;
            m->dl = dl;
            m->loads = 1;
            Modules().push_back(m);
            return ToHandle(m);
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    std::string path;
    {
        std::lock_guard<std::recursive_mutex> g(ModuleLock());
        Module* m = hModule ? FromHandle(hModule) : &ExeModule();
        if (!m) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
        if (m->kind == ModuleKind::Executable)
            path = ExecutablePath();
        else if (m->kind == ModuleKind::Kernel32)
            path = PlatformLibraryPath();
        else
            path = m->host;
    }
    if (path.empty()) {
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    std::string win = ToWindowsPath(path);
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (win.size() + 1 <= nSize) {
        memcpy(lpFilename, win.c_str(), win.size() + 1);
        return static_cast<DWORD>(win.size());
    }
    // Cut: nSize - 1 characters and the terminator, answering nSize.
    memcpy(lpFilename, win.data(), nSize - 1);
    lpFilename[nSize - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
}

}  // extern "C"
