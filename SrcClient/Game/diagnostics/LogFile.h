// A plain text log: a dated banner when it is opened, one formatted line per call, and an
// end line when it is closed. Every line ends with "\r\n", on every target.
#ifndef GAME_SHELL_LOGFILE_H
#define GAME_SHELL_LOGFILE_H

#include <stdio.h>

class CLogFile {
public:
    CLogFile();
    ~CLogFile();  // closes the file (with its end line) when it is still open
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Enables the log and opens the file for writing (an existing file is replaced), then
    // writes the banner with the local time of the call. Answers whether the file is open.
    bool Open(const char* path);
    // One line of at most 1023 characters (a longer text is cut), written and flushed.
    // Nothing happens unless the log is enabled and its file is open.
    void WriteLine(const char* format, ...);
    // Writes the end line and closes the file; nothing when it is not open.
    void Close();

    bool IsOpen() const { return m_file != nullptr; }
    bool IsEnabled() const { return m_enabled; }

private:
    void PutLine(const char* text);

    FILE* m_file;
    bool m_enabled;
};

// The process's log file (the profiler's report, "log\Profile.txt"); defined with the other
// process-wide objects of the host.
extern CLogFile g_LogFile;

#endif
