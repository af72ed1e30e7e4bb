// CClientWorld: the client world embedded in CGlobal (member m_ClientWorld). It will hold the
// world's things, the server-message handlers and the event sinks; for now it is an empty
// object with a fixed place in CGlobal's layout.
#ifndef CLIENT_GAME_SHELL_CCLIENTWORLD_H
#define CLIENT_GAME_SHELL_CCLIENTWORLD_H

class CClientWorld {
public:
    CClientWorld();
    ~CClientWorld();
    CClientWorld(const CClientWorld&) = delete;
    CClientWorld& operator=(const CClientWorld&) = delete;
};

#endif
