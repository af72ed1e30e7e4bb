// The utility library stand-in. SysLogSave appends one record per call to "Log\syslog.txt"
// under the current folder (the folder is made when missing):
//     YYYY-MM-DD hh:mm:ss <text>\r\n
// with the local time; the text is formatted into 2048 bytes (at most 2047 kept), GBK bytes
// unchanged. Any thread may call it; records do not mix.
#include "Groundwork.h"
#include "win32.h"

#include <mutex>
#include <stdarg.h>
#include <stdio.h>

namespace {

std::mutex g_lock;

// A text cut to fit ends before a two-byte character whose second byte did not fit.
void EndOnCharacter(char* text, size_t length) {
    size_t i = 0;
    while (i < length) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && c <= 0xFE) {
            if (i + 1 >= length) break;
            i += 2;
        } else {
            ++i;
        }
    }
    text[i] = '\0';
}

}  // namespace

GROUNDWORK_API void SysLogSave(const char* format, ...) {
    if (!format) return;
    char text[2048];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return;
    if (static_cast<size_t>(n) >= sizeof text) EndOnCharacter(text, sizeof text - 1);

    SYSTEMTIME now;
    GetLocalTime(&now);
    std::lock_guard<std::mutex> hold(g_lock);
    CreateDirectoryA("Log", nullptr);
    FILE* file = PlatOpenFile("Log\\syslog.txt", "ab");
    if (!file) return;
    fprintf(file, "%04u-%02u-%02u %02u:%02u:%02u %s\r\n", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
            now.wSecond, text);
    fclose(file);
}
