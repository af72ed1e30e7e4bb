// The user-interface manager a sibling module places in CGlobal member m_pUIManager. The host
// only passes window ids and values through.
#ifndef CLIENT_INCLUDE_IUIMANAGER_H
#define CLIENT_INCLUDE_IUIMANAGER_H

#include "win32.h"

#include <stdint.h>

struct IUIManager {
    // slot 0: (window id)
    virtual int OnWindow(int windowId) = 0;
    // slots 1-3
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    // slot 4: (window id, value)
    virtual int SetWindowValue(int windowId, int value) = 0;
    // slots 5-11
    virtual int Reserved5() = 0;
    virtual int Reserved6() = 0;
    virtual int Reserved7() = 0;
    virtual int Reserved8() = 0;
    virtual int Reserved9() = 0;
    virtual int Reserved10() = 0;
    virtual int Reserved11() = 0;
    // slot 12: a command to one of the user interface's windows (id, kind, two values)
    virtual int SendWindowCommand(int id, int kind, intptr_t value, intptr_t extra) = 0;
    // slot 13: a window message for the user interface; 0 when it consumed the message
    virtual int OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

#endif
