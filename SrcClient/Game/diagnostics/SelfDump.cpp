/*
 * Writes a snapshot of the running process into a file and lets the process go on. WriteSelfDump
 * is the entry: on Windows it builds a fault description from the live thread and hands it to
 * DumpFault, elsewhere it calls WriteDumpOfOurOwnForm. Both get the file name from SelfDumpPath,
 * which also makes the folder, and open the file with CreateDumpFile. The path must come first,
 * since the file can only be created once its folder exists.
 */
#include "SelfDump.h"

#include "LogPrintf.h"
#include "TextCut.h"
#include "win32.h"

#include <string.h>
#include <string>

#if defined(_WIN32)
#include <dbghelp.h>
#endif

namespace {

// The folder part: the current folder (at most 256 characters) and "\log".
bool DumpFolder(char* out, int cap) {
    // Room for 256 characters and the terminator. When the buffer is too small the call returns
    // the size it needs, so a result of sizeof current or more means that nothing usable was read.
    char current[257];
    DWORD n = GetCurrentDirectoryA(sizeof current, current);
    if (n == 0 || n >= sizeof current) {
        LogPrintf("WriteSelfDump : the current folder cannot be read or is too long");
        return false;
    }
    if (!FormatFits(out, cap, "%s\\log", current)) {
        LogPrintf("WriteSelfDump : the dump folder is too long");
        return false;
    }
    return true;
}

// An existing file is emptied and replaced, so two dumps with the same name and tick count leave
// only the later one.
HANDLE CreateDumpFile(const char* path) {
    return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

#if defined(_WIN32)

typedef BOOL(WINAPI* PFN_MiniDumpWriteDump)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                            PMINIDUMP_EXCEPTION_INFORMATION, PMINIDUMP_USER_STREAM_INFORMATION,
                                            PMINIDUMP_CALLBACK_INFORMATION);

// Looks for the writer once. A missing library or function is remembered as null, and later dumps
// then end before a file is created.
PFN_MiniDumpWriteDump MiniDumpWriter() {
    static PFN_MiniDumpWriteDump writer = nullptr;
    static bool looked = false;
    if (!looked) {
        looked = true;
        HMODULE dbghelp = LoadLibraryA("dbghelp.dll");  // kept for the process
        if (dbghelp)
            writer = reinterpret_cast<PFN_MiniDumpWriteDump>(
                reinterpret_cast<void (*)()>(GetProcAddress(dbghelp, "MiniDumpWriteDump")));
    }
    return writer;
}

// The dump filter: writes the dump for the given fault.
void DumpFault(EXCEPTION_POINTERS* fault, const char* name) {
    if (!fault) return;
    char path[256];
    if (!SelfDumpPath(name, GetTickCount(), path, sizeof path)) return;
    PFN_MiniDumpWriteDump writer = MiniDumpWriter();
    if (!writer) return;
    HANDLE file = CreateDumpFile(path);
    if (file == INVALID_HANDLE_VALUE) return;
    MINIDUMP_EXCEPTION_INFORMATION info;
    // Must be the thread whose context was captured; this holds because WriteSelfDump calls down
    // to here on the same thread.
    info.ThreadId = GetCurrentThreadId();
    info.ExceptionPointers = fault;
    info.ClientPointers = TRUE;
    writer(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal, &info, nullptr, nullptr);
    CloseHandle(file);
}

#else

void WriteDumpOfOurOwnForm(const char* name) {
    const DWORD tick = GetTickCount();
    char path[256];
    if (!SelfDumpPath(name, tick, path, sizeof path)) return;

    SelfDumpHeader header;
    // Clears the tail of the name field too, so no leftover stack bytes reach the file.
    memset(&header, 0, sizeof header);
    memcpy(header.magic, SELF_DUMP_MAGIC, sizeof header.magic);
    header.version = SELF_DUMP_VERSION;
    header.headerSize = sizeof header;
    header.processId = GetCurrentProcessId();
    header.threadId = GetCurrentThreadId();
    header.tickCount = tick;
    header.exceptionCode = SELF_DUMP_ACCESS_FAULT;
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The order is that of SYSTEMTIME, with the day of week before the day; readers of localTime
    // depend on it.
    const WORD fields[8] = {now.wYear, now.wMonth, now.wDayOfWeek, now.wDay,
                            now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
    for (int i = 0; i < 8; ++i) header.localTime[i] = fields[i];
    CopyCut(header.name, sizeof header.name, name && name[0] ? name : "Unknown");

    std::string text;
    char buffer[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    text += "module=";
    // A path that cannot be read leaves its key with an empty value, so the three lines are
    // present in every case.
    if (n > 0 && n < sizeof buffer) text += buffer;
    text += "\r\nfolder=";
    n = GetCurrentDirectoryA(sizeof buffer, buffer);
    if (n > 0 && n < sizeof buffer) text += buffer;
    text += "\r\ncommandline=";
    const char* commandLine = GetCommandLineA();
    if (commandLine) text += commandLine;
    text += "\r\n";
    // Set before the header is written, as the header goes out first and tells a reader how many
    // bytes follow.
    header.textLength = static_cast<uint32_t>(text.size());

    HANDLE file = CreateDumpFile(path);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, &header, sizeof header, &written, nullptr);
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

#endif

}  // namespace

// Name Hang at tick 5000 in C:\Game gives C:\Game\log\Hang_5000.dmp. The folder is made before the
// length is checked, so it can appear even when false is returned.
bool SelfDumpPath(const char* name, uint32_t tickCount, char* out, int cap) {
    char folder[300];
    if (!DumpFolder(folder, sizeof folder)) return false;
    CreateDirectoryA(folder, nullptr);  // an existing folder is fine
    // The smaller limit wins: a cap of 300 is held to 256 bytes with the terminator, a cap of 100
    // stays 100.
    int pathCap = cap < 256 ? cap : 256;  // the whole path stays within 255 characters
    if (!FormatFits(out, pathCap, "%s\\%s_%u.dmp", folder, name && name[0] ? name : "Unknown",
                    static_cast<unsigned>(tickCount))) {
        LogPrintf("WriteSelfDump : the dump path is too long");
        return false;
    }
    return true;
}

void WriteSelfDump(const char* name) {
#if defined(_WIN32)
    // No fault is raised: the calling thread's context is captured and described as the
    // access fault the dump stands for, and the program goes on.
    CONTEXT context;
    memset(&context, 0, sizeof context);
    // Fills the context with this thread's registers at this point. The context, record and fault
    // are locals, which is enough because DumpFault has finished with them when it returns.
    RtlCaptureContext(&context);
    EXCEPTION_RECORD record;
    memset(&record, 0, sizeof record);
    record.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
    // The return address of this function, so the recorded fault points into the code that asked
    // for the dump.
    record.ExceptionAddress = __builtin_return_address(0);
    EXCEPTION_POINTERS fault;
    fault.ExceptionRecord = &record;
    fault.ContextRecord = &context;
    DumpFault(&fault, name);
#else
    WriteDumpOfOurOwnForm(name);
#endif
}
