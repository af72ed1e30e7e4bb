// The host's independent chat window as the chat client module sees it once the host has
// registered it (IChatClient slot 17).
#ifndef CLIENT_INCLUDE_IINDEPENDENTCHATWND_H
#define CLIENT_INCLUDE_IINDEPENDENTCHATWND_H

struct IIndependentChatWnd {
    // slot 0: shows (nonzero) or hides the popup.
    virtual void Show(int show) = 0;
    // slot 1: switches the independent style on or off.
    virtual void SetIndependentStyle(int on) = 0;
    // slot 2
    virtual unsigned char GetIndependentStyle() = 0;
    // slot 3: the game runs in full screen (nonzero): the independent style is unavailable.
    virtual void SetDisabled(int on) = 0;
    // slot 4
    virtual int IsDisabled() = 0;
};

#endif
