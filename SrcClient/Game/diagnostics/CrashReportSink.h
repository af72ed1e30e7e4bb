// The host's callbacks for the crash-dump module: after a fault they name the report files
// ("Errorlog.txt", "Report.dmp"), add the client's own report lines and start the report
// sender:
//     Courier.dll  "<executable file name>" "<fault text>"
// The fault text is frame n's module name in lower case, its build number (%04d) and its
// offset (%08x), then the region and world text and the local player's text when there are
// an application object and a local player; at most 255 characters. The line stays within
// 259 characters: a longer fault text is shortened (on a character boundary).
#ifndef GAME_SHELL_CRASHREPORTSINK_H
#define GAME_SHELL_CRASHREPORTSINK_H

#include "ICrashDump.h"

// What a report tells about the running game, supplied by the host once its application
// object exists.
struct ICrashReportInfo {
    // The region and world text of the status line (at most 255 bytes); false when there is
    // no application object.
    virtual BOOL GetRegionWorldText(char* out, int cap) = 0;
    // The local player's text; false when there is no local player.
    virtual BOOL GetLocalPlayerText(char* out, int cap) = 0;
};

#define CRASH_LOG_FILE_NAME "Errorlog.txt"
#define CRASH_DUMP_FILE_NAME "Report.dmp"
#define CRASH_SENDER_PROGRAM "Courier.dll"
#define CRASH_SENDER_LINE_CAPACITY 260

class CCrashReportSink : public ICrashReportSink {
public:
    CCrashReportSink();
    virtual ~CCrashReportSink();

    // The source of the report's game texts (null: no application object, no local player).
    void SetReportInfo(ICrashReportInfo* info) { m_info = info; }

    BOOL GetFileNames(ICrashContext* context) override;
    BOOL AddReportLines(ICrashContext* context, void* exceptionInfo) override;
    BOOL StartSender(ICrashContext* context, int32_t n) override;

    // The fault text of frame n into out[cap] (cut on a character boundary to cap - 1).
    void BuildFaultText(ICrashContext* context, int32_t n, char* out, int cap);
    // The sender's command line into out[cap] (cap >= CRASH_SENDER_LINE_CAPACITY); false (a
    // log line) when even an empty fault text would not fit.
    bool BuildSenderCommandLine(ICrashContext* context, int32_t n, char* out, int cap);

private:
    ICrashReportInfo* m_info;
};

// The host's sink; defined with the other process-wide objects of the host.
extern CCrashReportSink g_CrashReportSink;

#endif
