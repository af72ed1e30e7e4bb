// The network connection, placed in CGlobal member m_pConnection by a sibling module and only
// read by the host. Declared with the operations the host calls, in slot order.
#ifndef CLIENT_INCLUDE_ICONNECTION_H
#define CLIENT_INCLUDE_ICONNECTION_H

#include "win32.h"

// The connection's link to the server.
struct IConnectionLink {
    // slots 0-5
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    virtual int Reserved5() = 0;
    // slot 6: nonzero while connected to the server
    virtual int IsConnected() = 0;
};

struct IConnection {
    // Hands a message (header first, then its body) of length bytes to the connection.
    virtual BOOL Send(const void* data, int length) = 0;
    // slots 1-4
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    // slot 5: the link to the server, or null
    virtual IConnectionLink* GetLink() = 0;
    // slot 6: the connection's state (4: in the game)
    virtual int GetState() = 0;
};

#endif
