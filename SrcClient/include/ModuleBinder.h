// The module binder: one small record per sibling module library. It loads the library by
// file name, looks its factory export up by name, calls it with the host's arguments, keeps
// what it returned, and at release calls the interface's release operation and frees the
// library. A binder never lets an exception out; a failed create answers 0.
//
// What differs between modules is data (BinderSpec): the file and export names, the texts a
// failure raises, the create variant and the failure style.
//
//   Create variants:  BIND_RELEASE_FIRST (R)  release what is held, then bind again
//                     BIND_KEEP_HELD (H)      answer 1 at once while an interface is held
//                     BIND_LOAD_ONCE (L)      load the library only when it is not loaded
//   Failure styles:   FAIL_DEBUGGER (A)       the text and "\r\n" to the debugger output;
//                                             other exceptions write the catch text
//                     FAIL_ERROR_TEXT (B)     the text kept in the binder's 128-byte error
//                                             text; other exceptions keep "Unknown Error!"
//                     FAIL_MESSAGE_BOX (C)    as A, and a message box with the text and the
//                                             caption; other exceptions write the catch text
//                                             and show the system's message for the last
//                                             error code under the second caption
//                     FAIL_DEBUGGER_BARE      the text alone to the debugger output
//
// Binders are process-wide static objects. They have no virtual operations and their
// destructors leave every field cleared, so that a Release or Close reaching a binder from
// another static object's destructor after the binder's own destruction finds nothing to do.
//
// Everything here is inline: ViewCore binds PackStore.dll and Raster.dll through the host's
// binder records in CGlobal, with its own copy of this code.
#ifndef CLIENT_INCLUDE_MODULEBINDER_H
#define CLIENT_INCLUDE_MODULEBINDER_H

#include "win32.h"

#include "TextCut.h"

#include <string.h>

// ---- loading --------------------------------------------------------------------------------

// The operating-system calls a binder makes. The shipped program uses LoadLibraryA,
// GetProcAddress, FreeLibrary and GetModuleHandleA; tests install their own loader to make a
// library or an export go missing, or to hand out a factory of their own. A null member falls
// back to the system call.
struct ModuleLoader {
    HMODULE (*load)(const char* fileName);
    FARPROC (*find)(HMODULE module, const char* exportName);
    BOOL (*unload)(HMODULE module);
    HMODULE (*handle)(const char* fileName);
};

namespace binder_detail {
inline const ModuleLoader* g_pModuleLoader = nullptr;
}

// Installs a loader (null: the system calls again); answers the one it replaces. One per
// deliverable: ViewCore keeps its own.
inline const ModuleLoader* SetModuleLoader(const ModuleLoader* loader) {
    const ModuleLoader* old = binder_detail::g_pModuleLoader;
    binder_detail::g_pModuleLoader = loader;
    return old;
}

inline HMODULE BinderLoadLibrary(const char* fileName) {
    const ModuleLoader* l = binder_detail::g_pModuleLoader;
    return (l && l->load) ? l->load(fileName) : LoadLibraryA(fileName);
}

inline FARPROC BinderGetProcAddress(HMODULE module, const char* exportName) {
    const ModuleLoader* l = binder_detail::g_pModuleLoader;
    return (l && l->find) ? l->find(module, exportName) : GetProcAddress(module, exportName);
}

inline void BinderFreeLibrary(HMODULE module) {
    const ModuleLoader* l = binder_detail::g_pModuleLoader;
    if (l && l->unload)
        l->unload(module);
    else
        FreeLibrary(module);
}

inline HMODULE BinderGetModuleHandle(const char* fileName) {
    const ModuleLoader* l = binder_detail::g_pModuleLoader;
    return (l && l->handle) ? l->handle(fileName) : GetModuleHandleA(fileName);
}

// An export as the function type it has (through the generic function pointer type, which
// converts to any other).
template <class Fn>
inline Fn ExportAs(FARPROC proc) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(proc));
}

// ---- failure reporting ----------------------------------------------------------------------

#define BINDER_ERROR_TEXT_CAP 128

// One debugger-output call for text followed by "\r\n" (or by nothing).
inline void BinderDebugLine(const char* text, bool lineEnd) {
    if (!text) return;
    if (!lineEnd) {
        OutputDebugStringA(text);
        return;
    }
    char line[512];
    size_t n = strlen(text);
    if (n + 3 > sizeof line) {
        OutputDebugStringA(text);
        OutputDebugStringA("\r\n");
        return;
    }
    memcpy(line, text, n);
    memcpy(line + n, "\r\n", 3);
    OutputDebugStringA(line);
}

// A message box (no owner) with the system's text for the last error code.
inline void BinderLastErrorBox(DWORD code, const char* caption) {
    char text[512];
    text[0] = '\0';
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    if (n == 0 || n >= sizeof text) text[0] = '\0';
    MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
}

// ---- the binder -----------------------------------------------------------------------------

enum BinderVariant {
    BIND_RELEASE_FIRST,  // R
    BIND_KEEP_HELD,      // H
    BIND_LOAD_ONCE,      // L
};

enum BinderStyle {
    FAIL_DEBUGGER,       // A
    FAIL_ERROR_TEXT,     // B
    FAIL_MESSAGE_BOX,    // C
    FAIL_DEBUGGER_BARE,  // texts to the debugger without a line end
};

// When a binder's library is freed.
enum BinderUnload {
    UNLOAD_ON_RELEASE,  // by the release that releases the interface
    UNLOAD_AT_EXIT,     // only by the binder's destructor
    UNLOAD_NEVER,       // never: the library stays for the process
};

struct BinderSpec {
    const char* fileName;      // "TalkLink.dll"
    const char* exportName;    // "CreateChatClient"
    const char* libraryText;   // raised when the library does not load
    const char* exportText;    // raised when the export is missing
    const char* factoryText;   // raised when the factory answers 0 (null: no text)
    const char* catchText;     // A, C: written for any other exception (with its own "\r\n")
    const char* caption;       // C: the caption of the box with the raised text
    const char* errorCaption;  // C: the caption of the box with the system's message
    BinderVariant variant;
    BinderStyle style;
    BinderUnload unload;
    int releaseSlot;           // the interface's release operation (-1: never released)
};

// The library half of a binder: handle, error text and failure reporting.
class CModuleBinderCore {
public:
    explicit CModuleBinderCore(const BinderSpec& spec) : m_pSpec(&spec), m_hModule(nullptr) { m_szError[0] = '\0'; }
    ~CModuleBinderCore() { m_hModule = nullptr; }
    CModuleBinderCore(const CModuleBinderCore&) = delete;
    CModuleBinderCore& operator=(const CModuleBinderCore&) = delete;

    HMODULE GetModule() const { return m_hModule; }
    // The text of the last failure (style B binders); "" before any.
    const char* GetErrorText() const { return m_szError; }
    const BinderSpec& GetSpec() const { return *m_pSpec; }

    // Frees the library when it is loaded.
    void UnloadModule() {
        HMODULE module = m_hModule;
        m_hModule = nullptr;
        if (module) BinderFreeLibrary(module);
    }

protected:
    // Loads the library when it is not loaded and looks the export up. Answers the text to
    // raise on failure, or null with *proc set.
    const char* LoadExport(FARPROC* proc) {
        *proc = nullptr;
        if (!m_hModule) {
            m_hModule = BinderLoadLibrary(m_pSpec->fileName);
            if (!m_hModule) return m_pSpec->libraryText;
        }
        *proc = BinderGetProcAddress(m_hModule, m_pSpec->exportName);
        return *proc ? nullptr : m_pSpec->exportText;
    }

    // Reports a raised text in the binder's style. A null text reports nothing.
    void Raise(const char* text) {
        if (!text) return;
        switch (m_pSpec->style) {
        case FAIL_DEBUGGER:
            BinderDebugLine(text, true);
            break;
        case FAIL_ERROR_TEXT:
            CopyCut(m_szError, BINDER_ERROR_TEXT_CAP, text);
            break;
        case FAIL_MESSAGE_BOX:
            BinderDebugLine(text, true);
            MessageBoxA(nullptr, text, m_pSpec->caption, MB_OK);
            break;
        case FAIL_DEBUGGER_BARE:
            BinderDebugLine(text, false);
            break;
        }
    }

    // Reports an exception other than a raised text.
    void RaiseUnexpected() {
        DWORD code = GetLastError();
        switch (m_pSpec->style) {
        case FAIL_DEBUGGER:
        case FAIL_DEBUGGER_BARE:
            if (m_pSpec->catchText) OutputDebugStringA(m_pSpec->catchText);
            break;
        case FAIL_ERROR_TEXT:
            CopyCut(m_szError, BINDER_ERROR_TEXT_CAP, "Unknown Error!");
            break;
        case FAIL_MESSAGE_BOX:
            if (m_pSpec->catchText) OutputDebugStringA(m_pSpec->catchText);
            BinderLastErrorBox(code, m_pSpec->errorCaption);
            break;
        }
    }

    const BinderSpec* m_pSpec;
    HMODULE m_hModule;
    char m_szError[BINDER_ERROR_TEXT_CAP];
};

// How a binder releases its interface. Interfaces the host never releases specialise it.
template <class I>
struct BinderRelease {
    static constexpr bool kReleasable = true;
    static void Release(I* p) { p->Release(); }
};

// A binder holding one interface. mirror, when given, is a pointer elsewhere (a CGlobal
// member) that always names the bound interface: set when a create succeeds, cleared when the
// interface is released.
template <class I>
class CModuleBinder : public CModuleBinderCore {
public:
    explicit CModuleBinder(const BinderSpec& spec, I** mirror = nullptr)
        : CModuleBinderCore(spec), m_pInterface(nullptr), m_ppMirror(mirror) {}
    ~CModuleBinder() {
        if (m_pSpec->unload != UNLOAD_NEVER) {
            ReleaseInterface();
            UnloadModule();
        }
        Forget();
        m_hModule = nullptr;
        m_ppMirror = nullptr;
    }

    I* Get() const { return m_pInterface; }

    // Releases the interface and, for binders whose library goes with it, frees the library.
    void Release() {
        ReleaseInterface();
        if (m_pSpec->unload == UNLOAD_ON_RELEASE) UnloadModule();
    }

    // Releases the interface only (its release operation; an interface the host never
    // releases stays held).
    void ReleaseInterface() {
        if (!BinderRelease<I>::kReleasable) return;
        I* p = m_pInterface;
        Forget();
        if (!p) return;
        try {
            BinderRelease<I>::Release(p);
        } catch (...) {
        }
    }

    // Everything, as at static destruction: the interface (unless never released) and the
    // library; the fields are cleared either way.
    void ReleaseAll() {
        ReleaseInterface();
        Forget();
        UnloadModule();
    }

protected:
    // The shape every create shares. call(factory) calls the export with the module's
    // arguments (its interface out-pointer is &m_pInterface) and answers whether the factory
    // reported success.
    template <class Fn, class Call>
    BOOL Bind(Call call) {
        if (m_pSpec->variant == BIND_KEEP_HELD && m_pInterface) return TRUE;
        if (m_pSpec->variant == BIND_RELEASE_FIRST)
            Release();
        else if (m_pInterface)
            ReleaseInterface();  // a factory called again would overwrite the held interface
        if (!BinderRelease<I>::kReleasable) Forget();
        try {
            FARPROC proc = nullptr;
            if (const char* text = LoadExport(&proc)) {
                Raise(text);
                return FALSE;
            }
            if (!call(ExportAs<Fn>(proc))) {
                Raise(m_pSpec->factoryText);
                return FALSE;
            }
        } catch (...) {
            RaiseUnexpected();
            return FALSE;
        }
        if (!m_pInterface) return FALSE;
        if (m_ppMirror) *m_ppMirror = m_pInterface;
        return TRUE;
    }

    // Clears the interface and its mirror without releasing anything.
    void Forget() {
        if (m_ppMirror && m_pInterface && *m_ppMirror == m_pInterface) *m_ppMirror = nullptr;
        m_pInterface = nullptr;
    }

    I* m_pInterface;
    I** m_ppMirror;
};

#endif
