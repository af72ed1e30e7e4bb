// The team client of PartyLink.dll, reached through IGlobal::GetTeamClient.
#ifndef CLIENT_INCLUDE_ITEAMCLIENT_H
#define CLIENT_INCLUDE_ITEAMCLIENT_H

class CGlobal;

struct ITeamClient {
    // slot 0
    virtual void Release() = 0;
    // slots 1-2
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    // slot 3: called when the micro client gives up waiting for map files
    virtual void OnDownloadTimeout() = 0;
};

// Export of PartyLink.dll: (version 1, global, out client) -> nonzero on success.
typedef int (*PFN_CreateTeamClient)(int version, CGlobal* global, ITeamClient** out);

#endif
