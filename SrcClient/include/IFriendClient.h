// The friend client of BuddyLink.dll: three interfaces from one factory, reached through
// IGlobal::GetFriendClient, GetFriendClient2 and GetFriendClient3.
#ifndef CLIENT_INCLUDE_IFRIENDCLIENT_H
#define CLIENT_INCLUDE_IFRIENDCLIENT_H

#include "win32.h"

class CGlobal;

struct IFriendClient {
    // slot 0
    virtual void Release() = 0;
};

struct IFriendClient2 {
    // slot 0
    virtual void Release() = 0;
};

struct IFriendClient3 {
    // slot 0
    virtual void Release() = 0;
    // slots 1-27
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    virtual int Reserved5() = 0;
    virtual int Reserved6() = 0;
    virtual int Reserved7() = 0;
    virtual int Reserved8() = 0;
    virtual int Reserved9() = 0;
    virtual int Reserved10() = 0;
    virtual int Reserved11() = 0;
    virtual int Reserved12() = 0;
    virtual int Reserved13() = 0;
    virtual int Reserved14() = 0;
    virtual int Reserved15() = 0;
    virtual int Reserved16() = 0;
    virtual int Reserved17() = 0;
    virtual int Reserved18() = 0;
    virtual int Reserved19() = 0;
    virtual int Reserved20() = 0;
    virtual int Reserved21() = 0;
    virtual int Reserved22() = 0;
    virtual int Reserved23() = 0;
    virtual int Reserved24() = 0;
    virtual int Reserved25() = 0;
    virtual int Reserved26() = 0;
    virtual int Reserved27() = 0;
    // slot 28: the morale of the player whose identity value (IClientThing slot 39) is given;
    // -1 when it has none
    virtual int GetMorale(LONGLONG identity) = 0;
};

// Export of BuddyLink.dll: (version 1, global, out first, out second, out third) -> nonzero on
// success; the host needs all three interfaces.
typedef int (*PFN_CreateFriendClient)(int version, CGlobal* global, IFriendClient** first, IFriendClient2** second,
                                      IFriendClient3** third);

#endif
