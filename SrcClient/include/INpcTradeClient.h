// The NPC trade client of BarterLink.dll, reached through IGlobal::GetNpcTradeClient.
#ifndef CLIENT_INCLUDE_INPCTRADECLIENT_H
#define CLIENT_INCLUDE_INPCTRADECLIENT_H

class CGlobal;

struct INpcTradeClient {
    // slot 0
    virtual void Release() = 0;
};

// Export of BarterLink.dll: (version 1, global, out client) -> nonzero on success.
typedef int (*PFN_CreateNpcTradeClient)(int version, CGlobal* global, INpcTradeClient** out);

#endif
