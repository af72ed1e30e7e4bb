// The host's callbacks for the crash-dump module: after a fault they name the report files
// ("Errorlog.txt", "Report.dmp"), add the client's own report lines and start the report
// sender:
//     Courier.dll  "<executable file name>" "<fault text>"
// The fault text is frame n's module name in lower case, its build number (%04d) and its
// offset (%08x), then the region and world text when CGlobal holds the application object
// (its command 1113) and the local player's text when it holds a local player; at most 255
// characters. The line stays within 259 characters: a longer fault text is shortened (on a
// character boundary). The report lines are those two texts, the player's only beside the
// application's.
#ifndef GAME_SHELL_CRASHREPORTSINK_H
#define GAME_SHELL_CRASHREPORTSINK_H

#include "ICrashDump.h"

#define CRASH_LOG_FILE_NAME "Errorlog.txt"
#define CRASH_DUMP_FILE_NAME "Report.dmp"
#define CRASH_SENDER_PROGRAM "Courier.dll"
#define CRASH_SENDER_LINE_CAPACITY 260

class CCrashReportSink : public ICrashReportSink {
public:
    CCrashReportSink();
    virtual ~CCrashReportSink();

    BOOL GetFileNames(ICrashContext* context) override;
    BOOL AddReportLines(ICrashContext* context, void* exceptionInfo) override;
    BOOL StartSender(ICrashContext* context, int32_t n) override;

    // The fault text of frame n into out[cap] (cut on a character boundary to cap - 1).
    void BuildFaultText(ICrashContext* context, int32_t n, char* out, int cap);
    // The sender's command line into out[cap] (cap >= CRASH_SENDER_LINE_CAPACITY); false (a
    // log line) when even an empty fault text would not fit.
    bool BuildSenderCommandLine(ICrashContext* context, int32_t n, char* out, int cap);

    // The game's texts as a report reads them from CGlobal at the moment of the fault: the
    // application object's region and world text, and the local player's text. False when
    // there is none (no application object, no local player, or a player without a text).
    static bool RegionWorldText(char* out, int cap);
    static bool LocalPlayerText(char* out, int cap);
};

// The host's sink; defined with the other process-wide objects of the host.
extern CCrashReportSink g_CrashReportSink;

#endif
