// The clan client of GuildLink.dll, reached through IGlobal::GetClanClient.
#ifndef CLIENT_INCLUDE_ICLANCLIENT_H
#define CLIENT_INCLUDE_ICLANCLIENT_H

class CGlobal;

struct IClanClient {
    // slot 0
    virtual void Release() = 0;
};

// Export of GuildLink.dll: (version 1, global, out client) -> nonzero on success.
typedef int (*PFN_getClanClientInstance)(int version, CGlobal* global, IClanClient** out);

#endif
