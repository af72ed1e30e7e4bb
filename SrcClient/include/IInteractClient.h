// The interaction client of GestureLink.dll, reached through IGlobal::GetInteractClient.
#ifndef CLIENT_INCLUDE_IINTERACTCLIENT_H
#define CLIENT_INCLUDE_IINTERACTCLIENT_H

class CGlobal;

struct IInteractClient {
    // slots 0-3
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    // slot 4
    virtual void Release() = 0;
};

// Export of GestureLink.dll: (version 1, global, out client) -> nonzero on success.
typedef int (*PFN_CreateInteractClient)(int version, CGlobal* global, IInteractClient** out);

#endif
