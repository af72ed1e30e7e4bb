// The serialisation stream of the client and its modules: a cursor over a byte buffer with
// bounded transfers. Every transfer stays inside the buffer; a refused one leaves the
// position where it was.
#ifndef CLIENT_INCLUDE_IARCHIVE_H
#define CLIENT_INCLUDE_IARCHIVE_H

#include "win32.h"

#include <stdint.h>

// Operations in slot order.
struct IArchive {
    // 0: copies length bytes in at the position and advances; 0 when refused.
    virtual BOOL Write(const void* data, int32_t length) = 0;
    // 1: copies length bytes out from the position and advances; 0 when refused.
    virtual BOOL Read(void* out, int32_t length) = 0;
    // 2: the byte at the current position (null for an archive without a buffer).
    virtual void* GetBuffer() = 0;
    // 3: moves the position by n (either way); answers the previous position, or -1 when
    // the new position would leave [0, capacity].
    virtual int32_t Skip(int32_t n) = 0;
    // 4: moves to position; answers the previous position, or -1 when position is outside
    // [0, capacity].
    virtual int32_t Seek(int32_t position) = 0;
    // 5
    virtual int32_t GetPosition() = 0;
    // 6: capacity - position.
    virtual int32_t GetRemaining() = 0;
};

// The first 6 bytes of every message the client sends: main type, sub type and message id,
// each a little-endian u16.
struct MsgHeader {
    uint16_t mainType;
    uint16_t subType;
    uint16_t msgId;

    MsgHeader() : mainType(5), subType(0), msgId(0) {}
    MsgHeader(uint16_t main, uint16_t sub, uint16_t id) : mainType(main), subType(sub), msgId(id) {}
};
static_assert(sizeof(MsgHeader) == 6, "message header is 6 bytes on the wire");

// Main and sub type of every message the host sends.
#define HOST_MSG_MAIN_TYPE 5
#define HOST_MSG_SUB_TYPE 5

#endif
