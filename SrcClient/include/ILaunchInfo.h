// What the client learned before it opened its window: launch mode, micro-client flag and the
// platform sign-on results. Reached through IGlobal::GetLaunchInfo.
#ifndef CLIENT_INCLUDE_ILAUNCHINFO_H
#define CLIENT_INCLUDE_ILAUNCHINFO_H

struct ILaunchInfo {
    // slot 0: 1 in platform mode, 0 when started by the launcher
    virtual int IsPlatformMode() = 0;
    // slot 1: 1 in the micro client
    virtual int IsMicroClient() = 0;
    // slot 2: the account number in decimal
    virtual const char* GetAccountText() = 0;
    // slot 3: the signature time in decimal
    virtual const char* GetSignTimeText() = 0;
    // slot 4: the game signature and its length
    virtual const unsigned char* GetGameSignature(int* length) = 0;
    // slot 5: always 0
    virtual int GetReservedValue() = 0;
    // slot 6: always empty (length 0)
    virtual const unsigned char* GetReservedBlock(int* length) = 0;
    // slot 7: the internet-cafe information and its length
    virtual const unsigned char* GetNetbarInfo(int* length) = 0;
    // slot 8: the sign-on text and its length
    virtual const char* GetSignOnText(int* length) = 0;
    // slot 9: the same as slot 4
    virtual const unsigned char* GetGameSignature2(int* length) = 0;
    // slot 10
    virtual ~ILaunchInfo() {}
};

#endif
