// The user-interface manager a sibling module places in CGlobal member m_pUIManager. The host
// only passes window ids and values through.
#ifndef CLIENT_INCLUDE_IUIMANAGER_H
#define CLIENT_INCLUDE_IUIMANAGER_H

struct IUIManager {
    // slot 0: (window id)
    virtual int OnWindow(int windowId) = 0;
    // slots 1-3
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    // slot 4: (window id, value)
    virtual int SetWindowValue(int windowId, int value) = 0;
};

#endif
