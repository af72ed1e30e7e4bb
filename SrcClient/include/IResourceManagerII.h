// The micro client's download component (the Fetchkit library), held by CGlobal member
// m_ResMgrHelper: fetches files of the download list on demand and reports to the game window.
#ifndef CLIENT_INCLUDE_IRESOURCEMANAGERII_H
#define CLIENT_INCLUDE_IRESOURCEMANAGERII_H

#include "win32.h"

// Bytes of one entry of the download list (slot 30).
#define DOWNLOAD_ENTRY_SIZE 1064

struct IResourceManagerII {
    // slot 0
    virtual int Reserved0() = 0;
    // slot 1: the download server's address ("http://server:port")
    virtual int SetServerAddress(const char* address) = 0;
    // slot 2: stops the component before its library releases it
    virtual void Shutdown() = 0;
    // slot 3
    virtual int Reserved3() = 0;
    // slot 4: the download-list index of a path, or -1
    virtual int FindIndex(const char* path) = 0;
    // slot 5: nonzero when the file of that index is present
    virtual BYTE HasFile(int index) = 0;
    // slot 6: asks for the file of that index; answers the request handle, or -1 when refused
    virtual int RequestDownload(int index, HWND window, int priority, int reserved1, int reserved2) = 0;
    // slots 7-13
    virtual int Reserved7() = 0;
    virtual int Reserved8() = 0;
    virtual int Reserved9() = 0;
    virtual int Reserved10() = 0;
    virtual int Reserved11() = 0;
    virtual int Reserved12() = 0;
    virtual int Reserved13() = 0;
    // slot 14: fills the 276-byte state record of a request
    virtual int GetRequestState(int request, void* record) = 0;
    // slots 15-20
    virtual int Reserved15() = 0;
    virtual int Reserved16() = 0;
    virtual int Reserved17() = 0;
    virtual int Reserved18() = 0;
    virtual int Reserved19() = 0;
    virtual int Reserved20() = 0;
    // slot 21: takes in a present pack file (index, UTF-8 root, 0)
    virtual int InstallFile(int index, const char* utf8Root, int flags) = 0;
    // slots 22-23
    virtual int Reserved22() = 0;
    virtual int Reserved23() = 0;
    // slot 24: the window that receives the component's reports
    virtual int SetNotifyWindow(HWND window) = 0;
    // slot 25: nonzero in the low byte when the folder of that index can be taken in
    virtual int QueryFolder(int index) = 0;
    // slot 26: takes in the folder of that index (index, UTF-8 root, 1)
    virtual int InstallFolder(int index, const char* utf8Root, int flags) = 0;
    // slots 27-33
    virtual int Reserved27() = 0;
    virtual int Reserved28() = 0;
    virtual int Reserved29() = 0;
    // slot 30: the downloads of a kind (3: files being fetched) into out, at most capacity
    // entries of 1064 bytes each (+0 int32 bytes done, +4 int32 parts done, +8 int32 bytes in
    // all, +12 int32 parts in all, then the entry's path); answers how many it wrote
    virtual int GetDownloads(void* out, int capacity, int kind) = 0;
    virtual int Reserved31() = 0;
    virtual int Reserved32() = 0;
    virtual int Reserved33() = 0;
    // slot 34: a download counter of kind 1 or 2 and its new total
    virtual void SetCounter(int kind, int total) = 0;
};

// Exports of the Fetchkit library.
typedef IResourceManagerII* (*PFN_GetResourceManagerII)(void);
typedef void (*PFN_ReleaseResourceManagerII)(IResourceManagerII* component);

#endif
