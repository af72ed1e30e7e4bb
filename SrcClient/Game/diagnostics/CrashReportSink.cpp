/*
 * Answers the crash-dump module's callbacks with file names, extra report text and a separately
 * started sender process. StartSender gets its line from BuildSenderCommandLine, which wraps the
 * text of BuildFaultText; that text and AddReportLines both draw on RegionWorldText and
 * LocalPlayerText. The class adds no fields of its own, so each call reads the context and
 * g_Global afresh. Texts pass through fixed stack buffers and are cut to fit.
 */
#include "CrashReportSink.h"

#include "CGlobal.h"
#include "CommandLine.h"
#include "GameApp.h"
#include "GameObjects.h"
#include "IClientThing.h"
#include "LogPrintf.h"
#include "TextCut.h"

#include <string.h>
#include <string>

namespace {

// The executable's file name without its folder; "Game.exe" when the path has no folder or
// cannot be read.
std::string ExecutableFileName() {
    char module[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
    // GetModuleFileNameA answers the buffer size when it had to cut the path, so a cut path counts
    // as unreadable too.
    if (n == 0 || n >= sizeof module) {
        LogPrintf("CCrashReportSink : the path of the executable cannot be read");
        return "Game.exe";
    }
    const char* slash = strrchr(module, '\\');
    return slash ? std::string(slash + 1) : std::string("Game.exe");
}

// The fault text contains spaces, so it needs the quoting to reach the sender as one argument.
std::string SenderLine(const std::string& exe, const char* fault) {
    return std::string(CRASH_SENDER_PROGRAM) + "  " + QuotedArgument(exe.c_str()) + " " + QuotedArgument(fault);
}

}  // namespace

CCrashReportSink::CCrashReportSink() {}

CCrashReportSink::~CCrashReportSink() {}

BOOL CCrashReportSink::GetFileNames(ICrashContext* context) {
    if (!context) return FALSE;
    context->SetLogFileName(CRASH_LOG_FILE_NAME);
    context->SetDumpFileName(CRASH_DUMP_FILE_NAME);
    return TRUE;
}

bool CCrashReportSink::RegionWorldText(char* out, int cap) {
    if (!out || cap <= 0) return false;
    // Emptied before the lookups, so a caller that gets false for a missing object still holds a
    // valid empty string.
    out[0] = '\0';
    CGameApp* app = g_Global.m_pGameApp;
    if (!app) return false;
    // The command writes at most 255 bytes; a smaller buffer takes a cut copy of them.
    char text[256];
    // If the command writes nothing, the text stays empty and the answer is still true.
    memset(text, 0, sizeof text);
    // The buffer's address travels as the command's integer parameter, hence the cast.
    app->OnCommand(GAME_CMD_GET_REGION_WORLD, reinterpret_cast<intptr_t>(text), 0);
    text[sizeof text - 1] = '\0';
    CopyCut(out, cap, text);
    return true;
}

bool CCrashReportSink::LocalPlayerText(char* out, int cap) {
    if (!out || cap <= 0) return false;
    out[0] = '\0';
    IClientThing* player = g_Global.m_pLocalPlayer;
    if (!player) return false;
    const char* text = player->GetInfoText();
    if (!text) return false;
    // Outside text: read no further than the field takes.
    char bounded[256];
    // The length is at most 255, which leaves room for the terminator.
    size_t length = strnlen(text, sizeof bounded - 1);
    memcpy(bounded, text, length);
    bounded[length] = '\0';
    CopyCut(out, cap, bounded);
    return true;
}

BOOL CCrashReportSink::AddReportLines(ICrashContext* context, void* /*exceptionInfo*/) {
    if (!context) return TRUE;
    char text[256];
    // The answer is TRUE even when there is no text to add.
    if (!RegionWorldText(text, sizeof text)) return TRUE;
    context->AddReportText(text);
    if (LocalPlayerText(text, sizeof text)) context->AddReportText(text);
    return TRUE;
}

void CCrashReportSink::BuildFaultText(ICrashContext* context, int32_t n, char* out, int cap) {
    if (!out || cap <= 0) return;
    out[0] = '\0';
    if (!context) return;
    char module[256];
    CopyCut(module, sizeof module, context->GetFrameModule(n));
    // A to Z only, and only single-byte characters: the second byte of a two-byte character
    // may lie in that range too.
    for (char* p = module; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // A pair such as 0xC4 0x41 is stepped over whole, so its 0x41 is not taken for 'A'. The
        // test of p[1] keeps a lone lead byte at the end from moving p past the terminator.
        if (c >= 0x81 && c <= 0xFE && p[1]) {
            ++p;
            continue;
        }
        if (c >= 'A' && c <= 'Z') *p = static_cast<char>(c - 'A' + 'a');
    }
    CrashModuleVersion version;
    memset(&version, 0, sizeof version);
    // Cleared again on failure, so a partly filled version cannot show and the build prints as
    // 0000.
    if (!context->GetFrameModuleVersion(n, &version)) memset(&version, 0, sizeof version);

    char text[256];
    // Module Game.exe with build 42 and offset 0x1a2b0 gives "game.exe 0042 0001a2b0".
    FormatCut(text, sizeof text, nullptr, "%s %04d %08x", module, static_cast<int>(version.build),
              static_cast<unsigned>(context->GetFrameOffset(n)));
    char extra[256];
    char joined[256];
    if (RegionWorldText(extra, sizeof extra)) {
        // Formatted into a second buffer because text is also an input, and source and target must
        // not overlap. The copy back relies on both arrays having the same size.
        FormatCut(joined, sizeof joined, nullptr, "%s %s", text, extra);
        memcpy(text, joined, sizeof text);
    }
    if (LocalPlayerText(extra, sizeof extra)) {
        FormatCut(joined, sizeof joined, nullptr, "%s %s", text, extra);
        memcpy(text, joined, sizeof text);
    }
    CopyCut(out, cap, text);
}

bool CCrashReportSink::BuildSenderCommandLine(ICrashContext* context, int32_t n, char* out, int cap) {
    if (!out || cap <= 0) return false;
    out[0] = '\0';
    // The limit leaves out the terminator: a cap of 260 or more gives 259, a smaller cap gives cap
    // - 1.
    const size_t limit = static_cast<size_t>(cap < CRASH_SENDER_LINE_CAPACITY ? cap : CRASH_SENDER_LINE_CAPACITY) - 1;
    std::string exe = ExecutableFileName();
    char fault[256];
    BuildFaultText(context, n, fault, sizeof fault);
    std::string line = SenderLine(exe, fault);
    while (line.size() > limit && fault[0]) {
        // Shorten the fault text by what is too much (at least one character) and try again.
        int length = static_cast<int>(strlen(fault));
        int excess = static_cast<int>(line.size() - limit);
        // With a limit of 259, a line of 270 loses at least 11 bytes of fault text. When the
        // excess reaches the whole length the cut is at 0, never at a negative position.
        fault[GbkBoundary(fault, excess < length ? length - excess : 0)] = '\0';
        line = SenderLine(exe, fault);
    }
    if (line.size() > limit) {
        LogPrintf("CCrashReportSink : the command line of the report sender is too long");
        return false;
    }
    // The line is at most cap - 1 long here, so the terminator fits as well.
    memcpy(out, line.c_str(), line.size() + 1);
    return true;
}

BOOL CCrashReportSink::StartSender(ICrashContext* context, int32_t n) {
    char line[CRASH_SENDER_LINE_CAPACITY];
    if (!BuildSenderCommandLine(context, n, line, sizeof line)) return FALSE;
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    // Without this flag Windows ignores wShowWindow.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION process;
    memset(&process, 0, sizeof process);
    // With no application name given, Windows takes the program from the first word of the line.
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return FALSE;
    // Not waited for; the handles are not needed.
    CloseHandle(process.hThread);
    // Closing the handles does not end the sender; it runs on by itself.
    CloseHandle(process.hProcess);
    return TRUE;
}
