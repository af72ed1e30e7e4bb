// The thing factory of EntityLink.dll, CGlobal member m_pThingFactory: makes the client
// world's things from the server's synchronisation messages.
#ifndef CLIENT_INCLUDE_ICLIENTTHINGFACTORY_H
#define CLIENT_INCLUDE_ICLIENTTHINGFACTORY_H

#include "win32.h"

class CGlobal;
struct IClientThing;

struct IClientThingFactory {
    // slot 0: a new thing of a kind and 64-bit id (two halves) from its serialised data
    virtual IClientThing* CreateThing(WORD kind, DWORD idLow, DWORD idHigh, const void* data, int length) = 0;
    // slot 1: the same from the extended synchronisation form
    virtual IClientThing* CreateThingEx(WORD kind, DWORD idLow, DWORD idHigh, const void* data, int length) = 0;
    // slot 2
    virtual void Release() = 0;
};

// Export of EntityLink.dll: (version 2, global, out factory) -> nonzero on success.
typedef int (*PFN_CreateClientThingFactory)(int version, CGlobal* global, IClientThingFactory** out);

#endif
