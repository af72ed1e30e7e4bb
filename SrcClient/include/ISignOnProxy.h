// The platform's sign-on proxy, from "Keyhole.dll" in the current folder:
//   Invoke(SIGNON_PROXY_REQUEST, &object) -> the proxy object (object null on failure)
// The proxy hands over the values and data blocks the platform gave the game at launch, by
// key. The host initialises it once, reads what it needs, and calls EndRead when done.
#ifndef CLIENT_INCLUDE_ISIGNONPROXY_H
#define CLIENT_INCLUDE_ISIGNONPROXY_H

#define SIGNON_PROXY_REQUEST 1382

// Keys of the proxy's values and data blocks.
#define SIGNON_KEY_ACCOUNT 2          // value: the account number
#define SIGNON_KEY_SIGNATURE_LEN 3    // data: one byte, the game signature's length
#define SIGNON_KEY_SIGNATURE 4        // data: the game signature
#define SIGNON_KEY_SIGNON_TEXT 5      // data: the sign-on text
#define SIGNON_KEY_SIGNATURE_TIME 6   // value: the signature time
#define SIGNON_KEY_NETBAR 7           // data: the internet-cafe signature text

struct ISignOnProxy {
    // slot 0
    virtual void Reserved0() = 0;
    // slot 1: nonzero on success
    virtual int Initialize() = 0;
    // slots 2 to 5
    virtual void Reserved2() = 0;
    virtual void Reserved3() = 0;
    virtual void Reserved4() = 0;
    virtual void Reserved5() = 0;
    // slot 6: called once when every value has been read
    virtual void EndRead() = 0;
    // slots 7 and 8
    virtual void Reserved7() = 0;
    virtual void Reserved8() = 0;
    // slot 9: the value of a key
    virtual int GetValue(int key, unsigned int* value) = 0;
    // slot 10: the data block of a key into buffer; *length holds the buffer's size on the
    // way in and the block's length on the way out
    virtual int GetData(int key, unsigned char* buffer, int* length) = 0;
};

// The export "Invoke" of Keyhole.dll.
typedef int (*PFN_SignOnInvoke)(int request, void** object);

#endif
