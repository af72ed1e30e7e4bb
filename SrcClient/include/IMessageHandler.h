// The callback through which the controller delivers one kind of server message (main type,
// sub type) to the host. The payload is what follows the message header.
#ifndef CLIENT_INCLUDE_IMESSAGEHANDLER_H
#define CLIENT_INCLUDE_IMESSAGEHANDLER_H

struct IMessageHandler {
    // slot 0: 1 when handled, 0 when refused
    virtual int OnMessage(const void* data, int length) = 0;
};

#endif
