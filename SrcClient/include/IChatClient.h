// The chat client of TalkLink.dll, reached through IGlobal::GetChatClient.
#ifndef CLIENT_INCLUDE_ICHATCLIENT_H
#define CLIENT_INCLUDE_ICHATCLIENT_H

class CGlobal;
struct ICanvas;
struct IIndependentChatWnd;

struct IChatClient {
    // slots 0-3
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    // slot 4
    virtual void Release() = 0;
    // slots 5-6
    virtual int Reserved5() = 0;
    virtual int Reserved6() = 0;
    // slot 7: draws the chat into the frame canvas
    virtual void Draw(ICanvas* canvas) = 0;
    // slot 8: shows a line of the given kind (2: a system line) in the chat
    virtual void AddSystemLine(int kind, const char* text) = 0;
    // slots 9-16
    virtual int Reserved9() = 0;
    virtual int Reserved10() = 0;
    virtual int Reserved11() = 0;
    virtual int Reserved12() = 0;
    virtual int Reserved13() = 0;
    virtual int Reserved14() = 0;
    virtual int Reserved15() = 0;
    virtual int Reserved16() = 0;
    // slot 17: registers the host's independent chat window
    virtual void SetIndependentChatWnd(IIndependentChatWnd* window) = 0;
};

// Export of TalkLink.dll: (version 1, global, out client) -> nonzero on success.
typedef int (*PFN_CreateChatClient)(int version, CGlobal* global, IChatClient** out);

#endif
