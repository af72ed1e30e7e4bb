// The system information trace with given facts, line by line and byte for byte, the
// operating system and DirectX tables, and the facts of the machine the tests run on.
#include "SystemInfo.h"

#include "ITimerAxis.h"
#include "LogPrintf.h"
#include "platform_ext.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

// Runs TraceSystemInfo on known facts and checks the text it sends to the platform's debug
// capture, either as whole bytes or split at CRLF into lines checked by index. FakeFacts stands
// for the machine and Frequency for its clock; a test changes a few facts, traces and reads the
// lines back. The capture is cleared before each trace, or texts would run together. The later
// tests use the real machine and, outside Windows, the seeded registry.
std::string Captured() {
    std::vector<char> buf(16384);
    int n = PlatDebugCaptureGet(buf.data(), int(buf.size()));
    // A length of 16384 or more is cut to 16383, so the string never takes in bytes beyond the
    // buffer.
    return std::string(buf.data(), size_t(n < int(buf.size()) ? n : int(buf.size()) - 1));
}

// Drops the separators. A CRLF at the very end adds no empty element, but a blank line does:
// "a\r\n\r\n" gives "a" and "". Text after the last CRLF is kept as a line, and an empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        if (end == std::string::npos) {
            out.push_back(text.substr(at));
            break;
        }
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// Facts as a test gives them; the registry journal tells whether the key was closed.
class FakeFacts : public ISystemFacts {
public:
    FakeFacts() {
        memset(&time, 0, sizeof time);
        time.wYear = 2024;
        time.wMonth = 3;
        time.wDay = 2;
        time.wHour = 9;
        time.wMinute = 5;
        time.wSecond = 7;
        memset(&version, 0, sizeof version);
        version.dwMajorVersion = 5;
        version.dwMinorVersion = 1;
        version.dwBuildNumber = 2600;
        version.dwPlatformId = VER_PLATFORM_WIN32_NT;
        strcpy(version.szCSDVersion, "Service Pack 2");
        memset(&cpu, 0, sizeof cpu);
        cpu.bMMX = 1;
        cpu.bSSE = 1;
        cpu.bSSE2 = 0;
        cpu.b3DNow = 1;
        memcpy(cpu.szVendor, "AuthenticAMD", 13);
        memset(&memory, 0, sizeof memory);
        memory.dwMemoryLoad = 43;
        memory.dwTotalPhys = SIZE_T(1023) * 1024 * 1024;
        // The odd 1023 bytes show that KB are rounded down: the trace must print 524288, not
        // 524289.
        memory.dwAvailPhys = SIZE_T(512) * 1024 * 1024 + 1023;
        memory.dwTotalPageFile = SIZE_T(2) * 1024 * 1024 * 1024 - 1;
        memory.dwAvailPageFile = 1024;
        memory.dwTotalVirtual = SIZE_T(2047) * 1024 * 1024;
        memory.dwAvailVirtual = 0;
        mode = DisplayModeFacts{1024, 768, 32, 60};
    }

    void LocalTime(SYSTEMTIME* t) override { *t = time; }
    BOOL GetVersion(OSVERSIONINFOA* v) override {
        *v = version;
        return versionKnown;
    }
    DWORD GetProcessorCount() override { return processors; }
    void GetCpuInfo(CpuInfo* info) override { *info = cpu; }
    void GetMemoryStatus(MEMORYSTATUS* status) override { *status = memory; }
    // The mode is filled in even when the answer is FALSE, so a trace that ignored the result
    // would print it and fail the line count.
    BOOL GetDisplayMode(DisplayModeFacts* m) override {
        *m = mode;
        return modeKnown;
    }
    // The attempt is journaled before it can fail, so a refused open still shows. The handle given
    // out is the address of the journal, which differs for each FakeFacts; the query and the close
    // recognise their key by it.
    LONG OpenRegKey(HKEY root, const char* subKey, REGSAM access, HKEY* key) override {
        journal += "open ";
        journal += subKey;
        journal += root == HKEY_LOCAL_MACHINE ? " HKLM" : " other";
        journal += (access & KEY_QUERY_VALUE) ? " read\n" : " noread\n";
        if (!keyOpens) return ERROR_FILE_NOT_FOUND;
        *key = reinterpret_cast<HKEY>(&journal);
        return ERROR_SUCCESS;
    }
    LONG QueryRegValue(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) override {
        journal += std::string("query ") + name + " " + std::to_string(*size) + "\n";
        if (key != reinterpret_cast<HKEY>(&journal) || !valueThere) return ERROR_FILE_NOT_FOUND;
        if (type) *type = REG_SZ;
        // Copies what fits and reports success even if the value is longer. A value of 256 bytes
        // fills a 256-byte buffer with no terminator.
        size_t n = value.size() < *size ? value.size() : *size;
        memcpy(data, value.data(), n);
        *size = DWORD(n);
        return ERROR_SUCCESS;
    }
    LONG CloseRegKey(HKEY key) override {
        journal += key == reinterpret_cast<HKEY>(&journal) ? "close\n" : "close other\n";
        return ERROR_SUCCESS;
    }

    SYSTEMTIME time;
    OSVERSIONINFOA version;
    BOOL versionKnown = TRUE;
    DWORD processors = 4;
    CpuInfo cpu;
    MEMORYSTATUS memory;
    DisplayModeFacts mode;
    BOOL modeKnown = TRUE;
    // keyOpens and valueThere fail at different depths: without the key nothing may be closed,
    // without the value the opened key still must be.
    bool keyOpens = true;
    bool valueThere = true;
    // The explicit length 13 keeps the terminator as part of the value; built from the literal
    // alone, the string would stop after 12 characters.
    std::string value = std::string("4.09.00.0904\0", 13);
    std::string journal;
};

// A clock that stands still at 0 and reports a chosen rate in Hz, which the trace prints in MHz:
// 2993012345 becomes 2993.
class Frequency : public ITimerAxisAux {
public:
    explicit Frequency(ULONGLONG hz) : m_hz(hz) {}
    ULONGLONG GetCounter() override { return 0; }
    BOOL Remeasure() override { return TRUE; }
    ULONGLONG GetFrequency() override { return m_hz; }

private:
    ULONGLONG m_hz;
};

class SystemInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogAttachTrace(nullptr);
        PlatDebugCaptureBegin();
        PlatDebugCaptureClear();
    }
    void TearDown() override { PlatDebugCaptureEnd(); }

    std::vector<std::string> Trace(ISystemFacts* facts, ITimerAxisAux* aux) {
        PlatDebugCaptureClear();
        TraceSystemInfo(facts, aux);
        return Lines(Captured());
    }
};

TEST_F(SystemInfoTest, WholeTraceByteForByte) {
    FakeFacts facts;
    Frequency cpuHz(2993012345ull);
    PlatDebugCaptureClear();
    TraceSystemInfo(&facts, &cpuHz);
    // The KB figures follow from the bytes in FakeFacts, for example 1023 * 1024 * 1024 / 1024 =
    // 1047552. The indexes in the other tests count from 0 in this text: the date is 0, the CPU
    // speed 9, the DirectX version 30.
    const std::string expected =
        "3/2/2024 9:5:7\r\n"
        "******BEGIN TRACE SYSTEM INFO******\r\n"
        "\r\n"
        "操作系统 : Windows XP Service Pack 2\r\n"
        "系统版本 : 5.1.2600\r\n"
        "系统类型 : SI_OS_XP\r\n"
        "\r\n"
        "CPU ID: PROCESSOR_ARCHITECTURE_INTEL\r\n"
        "CPU数量 : 4\r\n"
        "CPU速度 : ~2993 mhz\r\n"
        "CPU标识 : AuthenticAMD\r\n"
        "\r\n"
        "MMX: yes\r\n"
        "SSE: yes\r\n"
        "SSE2: no\r\n"
        "3dNow!: yes\r\n"
        "\r\n"
        "内存使用百分比 : 43\r\n"
        "     1047552 KB 物理内存.\r\n"
        "      524288 KB 可用物理内存.\r\n"
        "\r\n"
        "     2097151 KB 页面文件.\r\n"
        "           1 KB 可用页面文件.\r\n"
        "\r\n"
        "     2096128 KB 虚拟内存.\r\n"
        "           0 KB 可用虚拟内存.\r\n"
        "\r\n"
        "显示信息\r\n"
        "显示模式 : 1024X768X32 60\r\n"
        "\r\n"
        "DirectX Version = 9.0c\r\n"
        "\r\n"
        "******END TRACE SYSTEM INFO******\r\n"
        "\r\n";
    EXPECT_EQ(expected, Captured());
    EXPECT_EQ("open SOFTWARE\\Microsoft\\DirectX HKLM read\nquery Version 256\nclose\n", facts.journal);
}

TEST_F(SystemInfoTest, MissingFrequencyDisplayAndDirectX) {
    FakeFacts facts;
    facts.modeKnown = FALSE;
    facts.keyOpens = false;
    std::vector<std::string> lines = Trace(&facts, nullptr);
    // Three fewer than the full 34: the display mode line is gone, and so are the DirectX line and
    // the blank one after it.
    ASSERT_EQ(31u, lines.size());
    EXPECT_EQ("CPU速度 : ~0 mhz", lines[9]);
    EXPECT_EQ("显示信息", lines[27]);
    EXPECT_EQ("", lines[28]);
    EXPECT_EQ("******END TRACE SYSTEM INFO******", lines[29]);
    EXPECT_EQ("", lines[30]);
    EXPECT_EQ("open SOFTWARE\\Microsoft\\DirectX HKLM read\n", facts.journal);  // nothing to close

    // The key opens but has no value: nothing written, the key closed.
    FakeFacts noValue;
    noValue.valueThere = false;
    lines = Trace(&noValue, nullptr);
    ASSERT_EQ(32u, lines.size());
    EXPECT_EQ("显示模式 : 1024X768X32 60", lines[28]);
    EXPECT_EQ("******END TRACE SYSTEM INFO******", lines[30]);
    EXPECT_NE(std::string::npos, noValue.journal.find("close\n"));
}

TEST_F(SystemInfoTest, DirectXNames) {
    struct Case {
        std::string value;
        const char* line;
    };
    // Several values may share a name, as 4.08.01.0810 and 4.08.01.0881 do. "9.0c +" is the
    // fallback, both for a later 4.09.00.0905 and for a shortened 4.09.00.090. The lengths 13 and
    // 12 count the embedded terminator.
    const Case cases[] = {
        {std::string("4.05.00.0155\0", 13), "DirectX Version = 5.0"},
        {std::string("4.05.01.1721\0", 13), "DirectX Version = 5.0"},
        {std::string("4.05.01.1998\0", 13), "DirectX Version = 5.0"},
        {std::string("4.06.02.0436\0", 13), "DirectX Version = 6.0"},
        {std::string("4.07.00.0700\0", 13), "DirectX Version = 7.0"},
        {std::string("4.07.00.0716\0", 13), "DirectX Version = 7.0a"},
        {std::string("4.08.00.0400\0", 13), "DirectX Version = 8.0"},
        {std::string("4.08.01.0810\0", 13), "DirectX Version = 8.1"},
        {std::string("4.08.01.0881\0", 13), "DirectX Version = 8.1"},
        {std::string("4.09.00.0900\0", 13), "DirectX Version = 9.0"},
        {std::string("4.09.00.0901\0", 13), "DirectX Version = 9.0a"},
        {std::string("4.09.00.0902\0", 13), "DirectX Version = 9.0b"},
        {std::string("4.09.00.0904\0", 13), "DirectX Version = 9.0c"},
        {std::string("4.09.00.0905\0", 13), "DirectX Version = 9.0c +"},
        {std::string("4.09.00.090\0", 12), "DirectX Version = 9.0c +"},
        {std::string("", 0), "DirectX Version = 9.0c +"},
        // A value without its terminator, as long as the query allows, stays in bounds.
        {std::string(256, '4'), "DirectX Version = 9.0c +"},
        // Without a terminator the exact bytes still name their version.
        {std::string("4.08.00.0400"), "DirectX Version = 8.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakeFacts facts;
        facts.value = c.value;
        std::vector<std::string> lines = Trace(&facts, nullptr);
        // Each value yields a DirectX line, known or not, so the trace has its full length and
        // index 30 is right.
        ASSERT_EQ(34u, lines.size());
        EXPECT_EQ(c.line, lines[30]);
        EXPECT_EQ("", lines[31]);
    }
}

TEST_F(SystemInfoTest, OperatingSystems) {
    struct Case {
        DWORD platform, major, minor;
        const char* name;
        const char* kind;
    };
    // On the NT platform major version 5 is told apart by its minor number, 0 to 2; the other
    // majors listed, 4, 6 and 10, are all named NT 4. On the Windows 9x platform minors 0, 10 and
    // 90 have names and 20 has none.
    const Case cases[] = {
        {VER_PLATFORM_WIN32_NT, 4, 0, "Windows NT 4", "SI_OS_NT"},
        {VER_PLATFORM_WIN32_NT, 6, 1, "Windows NT 4", "SI_OS_NT"},
        {VER_PLATFORM_WIN32_NT, 10, 0, "Windows NT 4", "SI_OS_NT"},
        {VER_PLATFORM_WIN32_NT, 5, 0, "Windows 2000", "SI_OS_2K"},
        {VER_PLATFORM_WIN32_NT, 5, 1, "Windows XP", "SI_OS_XP"},
        {VER_PLATFORM_WIN32_NT, 5, 2, "Windows .NET", "SI_OS_DOTNET"},
        {VER_PLATFORM_WIN32_NT, 5, 3, "Unknown", "SI_OS_UNKNOWN"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, "Windows 95", "SI_OS_95"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, "Windows 98", "SI_OS_98"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, "Windows ME", "SI_OS_ME"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 20, "Unknown", "SI_OS_UNKNOWN"},
        {VER_PLATFORM_WIN32s, 3, 10, "Unknown", "SI_OS_UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.major) + "." + std::to_string(c.minor));
        FakeFacts facts;
        facts.version.dwPlatformId = c.platform;
        facts.version.dwMajorVersion = c.major;
        facts.version.dwMinorVersion = c.minor;
        facts.version.dwBuildNumber = 77;
        strcpy(facts.version.szCSDVersion, "SP");
        std::vector<std::string> lines = Trace(&facts, nullptr);
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(std::string("操作系统 : ") + c.name + " SP", lines[3]);
        EXPECT_EQ("系统版本 : " + std::to_string(c.major) + "." + std::to_string(c.minor) + ".77", lines[4]);
        EXPECT_EQ(std::string("系统类型 : ") + c.kind, lines[5]);
    }
    // No row above leads to these kinds, so the tables are asked directly. 42 is no kind with a
    // name and falls back to "Unknown".
    EXPECT_STREQ("Linux", GetOsName(SI_OS_LINUX));
    EXPECT_STREQ("SI_OS_FREEBSD", GetOsKindName(SI_OS_FREEBSD));
    EXPECT_STREQ("Unknown", GetOsName(42));
}

TEST_F(SystemInfoTest, UnterminatedFactsStayInBounds) {
    FakeFacts facts;
    // Neither field has a terminator now. Of the 128 bytes of szCSDVersion 127 are printed, and of
    // the vendor 12; code that relied on a terminator would run into the bytes behind.
    memset(facts.version.szCSDVersion, 'P', sizeof facts.version.szCSDVersion);
    memset(facts.cpu.szVendor, 'V', sizeof facts.cpu.szVendor);
    std::vector<std::string> lines = Trace(&facts, nullptr);
    ASSERT_GE(lines.size(), 11u);
    EXPECT_EQ("操作系统 : Windows XP " + std::string(127, 'P'), lines[3]);
    EXPECT_EQ("CPU标识 : " + std::string(12, 'V'), lines[10]);
}

// ---- this machine ---------------------------------------------------------------------------

TEST_F(SystemInfoTest, ThisMachine) {
    CpuInfo cpu;
    GetCpuInfo(&cpu);
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_EQ(12u, strlen(cpu.szVendor));
#if defined(__x86_64__)
    EXPECT_EQ(1, cpu.bMMX);  // every x86-64 processor has MMX, SSE and SSE2
    EXPECT_EQ(1, cpu.bSSE);
    EXPECT_EQ(1, cpu.bSSE2);
#endif
    // Only one side can be checked: a processor of another vendor must not report 3DNow!, while an
    // AuthenticAMD one may or may not have it.
    if (strcmp(cpu.szVendor, "AuthenticAMD") != 0) {
        EXPECT_EQ(0, cpu.b3DNow);
    }
#endif
    ISystemFacts* facts = GetPlatformSystemFacts();
    EXPECT_GE(facts->GetProcessorCount(), 1u);
    MEMORYSTATUS memory;
    facts->GetMemoryStatus(&memory);
    EXPECT_GT(memory.dwTotalPhys, 0u);
    EXPECT_LE(memory.dwAvailPhys, memory.dwTotalPhys);
    EXPECT_LE(memory.dwMemoryLoad, 100u);
    OSVERSIONINFOA version;
    EXPECT_TRUE(facts->GetVersion(&version));
    std::vector<std::string> lines = Trace(facts, nullptr);
    // 31 is the length without a display mode and a DirectX version, the two parts a machine may
    // lack. Since they shift what follows, the closing line is found from the end.
    ASSERT_GE(lines.size(), 31u);
    EXPECT_EQ("******BEGIN TRACE SYSTEM INFO******", lines[1]);
    EXPECT_EQ("CPU ID: PROCESSOR_ARCHITECTURE_INTEL", lines[7]);
    EXPECT_EQ("CPU标识 : " + std::string(cpu.szVendor), lines[10]);
    EXPECT_EQ("******END TRACE SYSTEM INFO******", lines[lines.size() - 2]);
}

#if !defined(_WIN32)
// The platform reports Windows XP Service Pack 3 and a registry that is empty until seeded.
TEST_F(SystemInfoTest, PosixPlatformFacts) {
    ISystemFacts* facts = GetPlatformSystemFacts();
    OSVERSIONINFOA version;
    // The structure goes in unfilled: this call needs no dwOSVersionInfoSize from its caller,
    // while GetVersionExA below refuses a size of 8.
    ASSERT_TRUE(facts->GetVersion(&version));
    EXPECT_EQ(5u, version.dwMajorVersion);
    EXPECT_EQ(1u, version.dwMinorVersion);
    EXPECT_EQ(2600u, version.dwBuildNumber);
    EXPECT_EQ(DWORD(VER_PLATFORM_WIN32_NT), version.dwPlatformId);
    EXPECT_STREQ("Service Pack 3", version.szCSDVersion);
    OSVERSIONINFOA small;
    small.dwOSVersionInfoSize = 8;
    EXPECT_FALSE(GetVersionExA(&small));

    // The registry outlives a test, so it is emptied before and after; a value left behind would
    // add a DirectX line to later traces.
    PlatRegistryClear();
    std::vector<std::string> lines = Trace(facts, nullptr);
    for (const std::string& line : lines) EXPECT_EQ(std::string::npos, line.find("DirectX"));

    PlatRegistrySetString("SOFTWARE\\Microsoft\\DirectX", "Version", "4.08.01.0881");
    lines = Trace(facts, nullptr);
    ASSERT_GE(lines.size(), 4u);
    // A blank line, the closing line and another blank line follow the version, hence the fourth
    // from the end.
    EXPECT_EQ("DirectX Version = 8.1", lines[lines.size() - 4]);
    PlatRegistryClear();
}

TEST(PosixRegistry, SeededValuesOnly) {
    PlatRegistryClear();
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", 0, KEY_READ, &key));
    EXPECT_EQ(nullptr, key);
    PlatRegistrySetString("Software\\Microsoft\\DirectX", "Version", "4.09.00.0904");
    // Keys and names without regard to case; parent keys open too.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\MICROSOFT", 0, KEY_READ, &key));
    HKEY sub = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(key, "directx", 0, KEY_READ, &sub));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
    DWORD type = 0, size = 0;
    // Without a data buffer the call only tells type and size; 13 is the 12 characters plus the
    // terminator.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(sub, "VERSION", nullptr, &type, nullptr, &size));
    EXPECT_EQ(DWORD(REG_SZ), type);
    EXPECT_EQ(13u, size);
    char small[4];
    size = sizeof small;
    // Four bytes are too few, so the call fails but sets size to the 13 it needs, and a caller can
    // retry with a larger buffer.
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueExA(sub, "Version", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size));
    EXPECT_EQ(13u, size);
    char value[32];
    size = sizeof value;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(sub, "Version", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size));
    EXPECT_STREQ("4.09.00.0904", value);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValueExA(sub, "Other", nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(sub));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(sub));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExA(sub, "Version", nullptr, nullptr, nullptr, nullptr));
    // A parent key has to match up to a separator: "Direct" is only the start of "DirectX" and
    // does not open.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Direct", 0, KEY_READ, &key));
    // A null value removes the entry, and with its only value gone the key no longer opens.
    PlatRegistrySetString("Software\\Microsoft\\DirectX", "Version", nullptr);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", 0, KEY_READ, &key));
    PlatRegistryClear();
}
#endif

}  // namespace
