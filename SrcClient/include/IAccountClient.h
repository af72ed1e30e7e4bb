// The platform account client of PassportLink.dll, reached through IGlobal::GetAccountClient.
#ifndef CLIENT_INCLUDE_IACCOUNTCLIENT_H
#define CLIENT_INCLUDE_IACCOUNTCLIENT_H

class CGlobal;

struct IAccountClient {
    // slots 0-9
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    virtual int Reserved5() = 0;
    virtual int Reserved6() = 0;
    virtual int Reserved7() = 0;
    virtual int Reserved8() = 0;
    virtual int Reserved9() = 0;
    // slot 10
    virtual void Release() = 0;
};

// Export of PassportLink.dll: (version 1, out client) -> nonzero on success.
typedef int (*PFN_CreateZellAccountClient)(int version, IAccountClient** out);

#endif
