// Debugger output and message boxes. Neither ever blocks: there is no debugger and no
// modal dialog on POSIX, so both are recorded for tests and echoed for the user.
#include "internal.h"
#include "../common/controls.h"

#include <stdio.h>

using namespace plat;

extern "C" {

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
    if (!lpOutputString) return;
    if (DebugToStderr()) {
        std::string utf8 = GbkToUtf8(lpOutputString);
        DeliverDebugOutput(lpOutputString, utf8.c_str());
    } else {
        DeliverDebugOutput(lpOutputString, nullptr);
    }
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
    int answer = RecordMessageBox(hWnd, lpText, lpCaption, uType, nullptr);
    std::string text = GbkToUtf8(lpText ? lpText : "");
    std::string caption = GbkToUtf8(lpCaption ? lpCaption : "");
    fprintf(stderr, "[MessageBox] %s%s%s (answered %d)\n", caption.c_str(), caption.empty() ? "" : ": ", text.c_str(),
            answer);
    fflush(stderr);
    return answer;
}

}  // extern "C"
