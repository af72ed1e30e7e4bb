/*
 * Keeps one log file behind a single FILE handle. Open and Close frame the content with the banner
 * and the end line, and WriteLine adds formatted text between them. All three write through
 * PutLine, which does not test the handle, so each makes sure it is open first.
 */
#include "LogFile.h"

#include "TextCut.h"
#include "win32.h"

#include <stdarg.h>
#include <string.h>

namespace {

const char* const kBanner1 = "//////////////////////////////////////////////////////////////////";
const char* const kBanner2 = "//                     ***  Varda ***                   //";
const char* const kBanner3 = "//                                                              //";
const char* const kBannerDate = "//                                             %4d-%2d-%2d   //";
const char* const kBannerTime = "//                                                    %02d:%02d:%02d  //";
const char* const kBanner6 = "//////////////////////////////////////////////////////////////////";
// Its own line breaks and the one PutLine adds leave an empty line on both sides of the END row.
const char* const kEndLine = "\r\n****************************** END ********************************\r\n";

}  // namespace

CLogFile::CLogFile() : m_file(nullptr), m_enabled(false) {}

CLogFile::~CLogFile() { Close(); }

bool CLogFile::Open(const char* path) {
    // Set even when opening fails, so IsEnabled does not imply IsOpen.
    m_enabled = true;
    Close();  // a log opened again ends its previous file properly
    if (!path) return false;
    // Binary mode keeps the C runtime from expanding the "\n" of each "\r\n" again.
    m_file = PlatOpenFile(path, "wb");
    if (!m_file) return false;

    SYSTEMTIME now;
    GetLocalTime(&now);
    char text[128];
    PutLine(kBanner1);
    PutLine(kBanner2);
    PutLine(kBanner3);
    FormatCut(text, sizeof text, nullptr, kBannerDate, now.wYear, now.wMonth, now.wDay);
    PutLine(text);
    FormatCut(text, sizeof text, nullptr, kBannerTime, now.wHour, now.wMinute, now.wSecond);
    PutLine(text);
    PutLine(kBanner6);
    fflush(m_file);
    return true;
}

void CLogFile::WriteLine(const char* format, ...) {
    if (!m_enabled || !m_file || !format) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    FormatCutV(text, sizeof text, nullptr, format, args);
    va_end(args);
    PutLine(text);
    // Flushed per line, so lines already written are not lost in the C buffer if the process dies.
    fflush(m_file);
}

void CLogFile::Close() {
    if (!m_file) return;
    PutLine(kEndLine);
    fclose(m_file);
    // Makes a second Close, such as the destructor's, do nothing.
    m_file = nullptr;
}

void CLogFile::PutLine(const char* text) {
    fwrite(text, 1, strlen(text), m_file);
    fwrite("\r\n", 1, 2, m_file);
}
