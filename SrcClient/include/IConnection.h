// The network connection, placed in CGlobal member m_pConnection by a sibling module and only
// read by the host. Declared so far with the one operation the host's message senders use;
// the connection's other operations (its state, its link) join here in slot order when the
// host first calls them.
#ifndef CLIENT_INCLUDE_ICONNECTION_H
#define CLIENT_INCLUDE_ICONNECTION_H

#include "win32.h"

struct IConnection {
    // Hands a message (header first, then its body) of length bytes to the connection.
    virtual BOOL Send(const void* data, int length) = 0;
};

#endif
