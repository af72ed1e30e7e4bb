// Error codes: the thread's last error and the system's message texts.
#include "win32.h"

#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// Checks that each thread keeps its own last error and that system codes turn into text.
// SystemMessage lets FormatMessageA allocate the text, copies it and frees the original; other
// tests pass their own buffers to reach the size, width-mask and unknown-code rules. Where a
// failing call's code is read, SetLastError(0) runs first, so a leftover value cannot pass the
// check. The last test covers LocalAlloc and LocalFree on their own.
TEST(LastError, BelongsToEachThread) {
    // The threads meet through atomics only: any system call could change the last error.
    std::atomic<int> step{0};
    DWORD inThread = 0;
    std::thread t([&] {
        SetLastError(77);
        step.store(1);
        while (step.load() != 2) {
        }
        inThread = GetLastError();
    });
    while (step.load() != 1) {
    }
    // Runs after the worker stored 77 and before it reads back, so a slot shared by both threads
    // would give the worker 1234.
    SetLastError(1234);
    step.store(2);
    // Read before join, which may make system calls that change the value.
    const DWORD inMain = GetLastError();
    t.join();
    EXPECT_EQ(1234u, inMain);
    EXPECT_EQ(77u, inThread);
}

// Returns an empty string when the code has no text. With the allocating flag the buffer argument
// is really the address of a pointer, hence the cast.
std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (!n) return std::string();
    std::string s(text, n);
    // The count leaves out the terminator, so equality also rules out a zero inside the text.
    EXPECT_EQ(n, strlen(text));
    LocalFree(text);
    return s;
}

TEST(SystemMessage, SystemTextsEndInALineBreak) {
    for (DWORD code : {static_cast<DWORD>(ERROR_FILE_NOT_FOUND), static_cast<DWORD>(ERROR_ACCESS_DENIED),
                       static_cast<DWORD>(ERROR_MOD_NOT_FOUND), static_cast<DWORD>(ERROR_ALREADY_EXISTS)}) {
        std::string s = SystemMessage(code);
        // Guards the substr below, whose start would wrap around on a text shorter than two
        // characters.
        ASSERT_GT(s.size(), 2u) << code;
        EXPECT_EQ("\r\n", s.substr(s.size() - 2)) << code;
    }
#if !defined(_WIN32)
    // The texts are the system's own English ones.
    EXPECT_EQ("The system cannot find the file specified.\r\n", SystemMessage(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ("The system cannot find the path specified.\r\n", SystemMessage(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ("Access is denied.\r\n", SystemMessage(ERROR_ACCESS_DENIED));
    // Ignoring inserts keeps %1 as literal text; no argument is passed that could fill it.
    EXPECT_EQ("%1 is not a valid Win32 application.\r\n", SystemMessage(ERROR_BAD_EXE_FORMAT));
#endif
}

TEST(SystemMessage, CallerBufferMustHoldTheTerminator) {
    const std::string full = SystemMessage(ERROR_FILE_NOT_FOUND);
    ASSERT_FALSE(full.empty());
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    char buf[512];
    EXPECT_EQ(full.size(), FormatMessageA(flags, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, sizeof buf, nullptr));
    EXPECT_EQ(full, std::string(buf));
    SetLastError(0);
    // Five bytes cannot hold the text, so nothing is counted as written.
    EXPECT_EQ(0u, FormatMessageA(flags, nullptr, ERROR_FILE_NOT_FOUND, 0, buf, 5, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
}

TEST(SystemMessage, WidthMaskTurnsLineBreaksIntoBlanks) {
    char buf[512];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                             nullptr, ERROR_FILE_NOT_FOUND, 0, buf, sizeof buf, nullptr);
    ASSERT_GT(n, 1u);
    std::string s(buf, n);
    EXPECT_EQ(std::string::npos, s.find_first_of("\r\n")) << s;
    // The line break that ended the text is now a single trailing blank.
    EXPECT_EQ(' ', s.back());
}

TEST(SystemMessage, UnknownCodesHaveNoText) {
    char buf[256];
    SetLastError(0);
    EXPECT_EQ(0u, FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, 0x2ABCDEF, 0, buf,
                                 sizeof buf, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND), GetLastError());
}

TEST(LocalAlloc, ZeroInitAndFree) {
    auto* p = static_cast<unsigned char*>(LocalAlloc(LPTR, 64));
    ASSERT_NE(nullptr, p);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(0, p[i]);
    EXPECT_EQ(nullptr, LocalFree(p));
    // Null is the success answer of LocalFree, and freeing null succeeds too.
    EXPECT_EQ(nullptr, LocalFree(nullptr));
}

}  // namespace
