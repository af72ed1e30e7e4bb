// Modules: loading by file name (case, ending and folder forms), exports, load counts,
// module handles and file names, and the built-in KERNEL32.DLL.
#include "win32.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

// Loads a small test module and the built-in kernel module, and checks lookup by name and ordinal,
// load counts and reported paths. A test takes a handle from LoadLibraryA, turns exports into
// callable pointers, mostly through Proc, and returns its loads with FreeLibrary. That balance
// matters across tests: the counts belong to the process, and one test expects the module to be
// gone after its last release and its counter to start again at 1.
typedef int (*AddFn)(int, int);
typedef int (*CounterFn)(void);
typedef DWORD (*TickFn)(void);
typedef HANDLE(WINAPI* SnapshotFn)(DWORD, DWORD);
typedef BOOL(WINAPI* FirstFn)(HANDLE, LPPROCESSENTRY32);

const char* const kModule = "PlatTestModule.dll";

// Casts by way of a plain void function pointer, which compilers accept as a neutral step between
// function types. Nothing checks that F fits the export, and a missing export stays null, so
// callers test the result before calling it.
template <typename F>
F Proc(HMODULE m, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)(void)>(GetProcAddress(m, name)));
}

// The cast to unsigned char is needed because tolower is undefined for negative char values.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string ModulePath(HMODULE m) {
    char buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(m, buf, sizeof buf);
    EXPECT_GT(n, 0u);
    // A count equal to the buffer size would mean a cut-off path.
    EXPECT_LT(n, sizeof buf);
    return std::string(buf, n);
}

// "C:\a\b.dll" gives "C:\a" here and "b.dll" below. Without a backslash both return the whole
// string, as rfind then yields npos and npos + 1 wraps to 0.
std::string FolderOf(const std::string& p) { return p.substr(0, p.rfind('\\')); }
std::string NameOf(const std::string& p) { return p.substr(p.rfind('\\') + 1); }

TEST(Modules, LoadsAndFindsExports) {
    HMODULE m = LoadLibraryA(kModule);
    ASSERT_NE(nullptr, m);
    AddFn add = Proc<AddFn>(m, "PlatTestAdd");
    ASSERT_NE(nullptr, add);
    EXPECT_EQ(5, add(2, 3));
    SetLastError(0);
    EXPECT_EQ(nullptr, GetProcAddress(m, "NoSuchExport"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), GetLastError());
    // What the module uses from elsewhere is not one of its exports.
    EXPECT_EQ(nullptr, GetProcAddress(m, "GetTickCount"));
    EXPECT_EQ(nullptr, GetProcAddress(m, "malloc"));
    EXPECT_TRUE(FreeLibrary(m));
}

TEST(Modules, ExportsByOrdinal) {
    HMODULE m = LoadLibraryA(kModule);
    ASSERT_NE(nullptr, m);
    // The macro packs the number 7 into the name argument itself, so no string is read.
    CounterFn seven = reinterpret_cast<CounterFn>(reinterpret_cast<void (*)(void)>(GetProcAddress(m, MAKEINTRESOURCEA(7))));
    CounterFn nine = reinterpret_cast<CounterFn>(reinterpret_cast<void (*)(void)>(GetProcAddress(m, MAKEINTRESOURCEA(9))));
    ASSERT_NE(nullptr, seven);
    ASSERT_NE(nullptr, nine);
    EXPECT_EQ(7, seven());
    EXPECT_EQ(9, nine());
    // An ordinal the module does not give, and ordinal-only exports asked for by name.
    for (int missing : {4, 8, 0xFFFF}) {
        // Reset in each round, or the code left by the previous ordinal would satisfy the check.
        SetLastError(0);
        EXPECT_EQ(nullptr, GetProcAddress(m, MAKEINTRESOURCEA(missing))) << missing;
        EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), GetLastError()) << missing;
    }
    // These exist in the module but are not offered by name.
    EXPECT_EQ(nullptr, GetProcAddress(m, "PlatTestSeven"));
    EXPECT_EQ(nullptr, GetProcAddress(m, "PlatOrdinalTable"));
    EXPECT_TRUE(FreeLibrary(m));
}

#if !defined(_WIN32)
TEST(Modules, OrdinalsWithoutATable) {
    // The executable and the built-in KERNEL32.DLL have no ordinal table; 0 is no ordinal.
    HMODULE k = LoadLibraryA("KERNEL32.DLL");
    ASSERT_NE(nullptr, k);
    EXPECT_EQ(nullptr, GetProcAddress(k, MAKEINTRESOURCEA(1)));
    // A null module stands for the executable.
    EXPECT_EQ(nullptr, GetProcAddress(nullptr, MAKEINTRESOURCEA(7)));
    HMODULE m = LoadLibraryA(kModule);
    ASSERT_NE(nullptr, m);
    EXPECT_EQ(nullptr, GetProcAddress(m, MAKEINTRESOURCEA(0)));
    EXPECT_TRUE(FreeLibrary(m));
}
#endif

TEST(Modules, NameFormsReachTheSameModule) {
    HMODULE m = LoadLibraryA(kModule);
    ASSERT_NE(nullptr, m);
    const std::string path = ModulePath(m);
    // The module lies beside the executable.
    EXPECT_TRUE(EqualNoCase(FolderOf(ModulePath(nullptr)), FolderOf(path))) << path;
    // Compares the 15 characters up to and including the dot, leaving the ending open.
    EXPECT_TRUE(EqualNoCase("PlatTestModule.", NameOf(path).substr(0, 15))) << path;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));

    const std::string folderForm = FolderOf(ModulePath(nullptr)) + "\\PlatTestModule.dll";
    for (const char* name : {"plattestmodule.DLL", "PlatTestModule", "PLATTESTMODULE.dll", folderForm.c_str()}) {
        HMODULE again = LoadLibraryA(name);
        EXPECT_EQ(m, again) << name;
        // Gives back only the extra load, so the count held through m stays at one.
        if (again) FreeLibrary(again);
    }
    // GetModuleHandleA adds no load, so the single FreeLibrary below is enough.
    EXPECT_EQ(m, GetModuleHandleA("platTestModule.dll"));
    EXPECT_TRUE(FreeLibrary(m));
}

TEST(Modules, LoadCountsDecideTheUnload) {
    HMODULE a = LoadLibraryA(kModule);
    HMODULE b = LoadLibraryA(kModule);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, b);
    CounterFn count = Proc<CounterFn>(a, "PlatTestCounter");
    ASSERT_NE(nullptr, count);
    // The counter lives inside the module, so its values reveal whether the module was reloaded in
    // between.
    EXPECT_EQ(1, count());
    EXPECT_EQ(2, count());
    EXPECT_TRUE(FreeLibrary(b));
    // Still loaded once: the same instance, its state kept.
    EXPECT_EQ(a, GetModuleHandleA(kModule));
    // Going on to 3 shows that the first FreeLibrary only lowered the count from two to one.
    EXPECT_EQ(3, count());
    EXPECT_TRUE(FreeLibrary(a));
    SetLastError(0);
    EXPECT_EQ(nullptr, GetModuleHandleA(kModule));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError());
    // A fresh load starts afresh.
    HMODULE c = LoadLibraryA(kModule);
    ASSERT_NE(nullptr, c);
    // Back at 1, because the unload discarded the module's data.
    EXPECT_EQ(1, Proc<CounterFn>(c, "PlatTestCounter")());
    EXPECT_TRUE(FreeLibrary(c));
}

TEST(Modules, MissingModulesAreReported) {
    // The last name has a folder part, so the module of that name beside the executable must not
    // be found in its place.
    for (const char* name : {"NoSuchModule.dll", "NoSuchModule", ".\\nofolder\\PlatTestModule.dll"}) {
        SetLastError(0);
        EXPECT_EQ(nullptr, LoadLibraryA(name)) << name;
        EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), GetLastError()) << name;
    }
    EXPECT_EQ(nullptr, GetModuleHandleA("NoSuchModule.dll"));
}

TEST(Modules, ExecutableHandleAndFileName) {
    HMODULE exe = GetModuleHandleA(nullptr);
    ASSERT_NE(nullptr, exe);
    const std::string path = ModulePath(nullptr);
    // The null handle and the executable's own handle must name the same file.
    EXPECT_EQ(path, ModulePath(exe));
    const std::string name = NameOf(path);
    EXPECT_TRUE(EqualNoCase(name, "platform_tests") || EqualNoCase(name, "platform_tests.exe")) << path;
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));

    // A short buffer: nSize - 1 characters and the terminator, answering nSize. (Wine
    // keeps the older rule, nSize characters without a terminator.)
    char buf[6];
    // The filler makes bytes that the call did not touch visible.
    memset(buf, '#', sizeof buf);
    SetLastError(0);
    // The call is told 5 of the 6 bytes, so four characters and the terminator fit and the last
    // byte must keep its filler.
    EXPECT_EQ(5u, GetModuleFileNameA(nullptr, buf, 5));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(path.substr(0, 4), std::string(buf, 4));
#if !defined(_WIN32)
    EXPECT_EQ('\0', buf[4]);
#endif
    EXPECT_EQ('#', buf[5]);
}

TEST(Modules, Kernel32AnswersTheProcessFunctions) {
    HMODULE k = LoadLibraryA("KERNEL32.DLL");
    ASSERT_NE(nullptr, k);
    // This second load raises the count, which is why FreeLibrary is called twice below.
    EXPECT_EQ(k, LoadLibraryA("kernel32"));
    EXPECT_EQ(k, GetModuleHandleA("Kernel32.dll"));
    SnapshotFn snap = Proc<SnapshotFn>(k, "CreateToolhelp32Snapshot");
    FirstFn first = Proc<FirstFn>(k, "Process32First");
    ASSERT_NE(nullptr, snap);
    ASSERT_NE(nullptr, first);
    EXPECT_NE(nullptr, GetProcAddress(k, "Process32Next"));
    HANDLE s = snap(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, s);
    PROCESSENTRY32 pe;
    // Process32First fails unless the caller has set the structure's size beforehand.
    pe.dwSize = sizeof pe;
    EXPECT_TRUE(first(s, &pe));
    CloseHandle(s);
    SetLastError(0);
    EXPECT_EQ(nullptr, GetProcAddress(k, "NoSuchFunction"));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PROC_NOT_FOUND), GetLastError());
    EXPECT_TRUE(FreeLibrary(k));
    EXPECT_TRUE(FreeLibrary(k));
    // The built-in module stays present even after both loads are returned, unlike a module loaded
    // from a file.
    EXPECT_NE(nullptr, GetModuleHandleA("kernel32.dll"));
}

TEST(Modules, ModulesShareTheProcessClock) {
    HMODULE m = LoadLibraryA(kModule);
    ASSERT_NE(nullptr, m);
    TickFn tick = Proc<TickFn>(m, "PlatTestTick");
    ASSERT_NE(nullptr, tick);
    // The time is set from the test program and read inside the module; a clock of the module's
    // own would not answer 5000 and then 5000 + 25 = 5025.
    PlatClockSetManual(1, 5000);
    EXPECT_EQ(5000u, tick());
    PlatClockAdvance(25);
    EXPECT_EQ(5025u, tick());
    // Ends the manual setting, since the clock is shared with whatever runs next in the process.
    PlatClockSetManual(0, 0);
    EXPECT_TRUE(FreeLibrary(m));
}

#if !defined(_WIN32)
TEST(Modules, MadeUpHandlesAreRefused) {
    int notAModule = 0;
    // The address is readable memory but belongs to no module, so a handle has to be checked
    // against the known modules before it is used.
    auto* bogus = reinterpret_cast<HMODULE>(&notAModule);
    EXPECT_FALSE(FreeLibrary(bogus));
    EXPECT_EQ(nullptr, GetProcAddress(bogus, "PlatTestAdd"));
    char buf[64];
    EXPECT_EQ(0u, GetModuleFileNameA(bogus, buf, sizeof buf));
}
#endif

}  // namespace
