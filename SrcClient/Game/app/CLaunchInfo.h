// What the client learns before it opens its window: how it was started (by the launcher
// with "-h <launch token>", or in platform mode with "-q <number>" / "-q ZellAutoLogin"),
// whether it is the micro client, and in platform mode the sign-on results of the platform's
// sign-on proxy (Keyhole.dll). Outside platform mode the internet-cafe information comes from
// the cafe gateway (CafeGate.dll). One process-wide instance; main thread only.
#ifndef GAME_SHELL_CLAUNCHINFO_H
#define GAME_SHELL_CLAUNCHINFO_H

#include "ILaunchInfo.h"
#include "win32.h"

struct ISignOnProxy;

// The launcher's launch token, the value of "-h" (compared without regard to case).
#define LAUNCH_TOKEN "VardaLaunchToken18"
// The longest command line taken (in characters), its tokens and their length.
#define LAUNCH_COMMAND_LINE_MAX 1024
#define LAUNCH_MAX_TOKENS 32
#define LAUNCH_TOKEN_MAX 256

#define LAUNCH_TEXT_CAP 33
#define LAUNCH_SIGNATURE_CAP 128
#define LAUNCH_RESERVED_CAP 256
#define LAUNCH_NETBAR_CAP 768
#define LAUNCH_NETBAR_PROXY_MAX 512
#define LAUNCH_NETBAR_GATEWAY_MAX 256
#define LAUNCH_SIGNON_TEXT_CAP 256

// SignOn's answers.
enum {
    SIGNON_OK = 0,
    SIGNON_INIT_FAILED = 1,
    SIGNON_NO_ACCOUNT = 2,
    SIGNON_NO_SIGNATURE_TIME = 3,
    SIGNON_NO_SIGNATURE = 5,
    SIGNON_NO_NETBAR = 6,
    SIGNON_NO_PROXY = 100,
};

class CLaunchInfo : public ILaunchInfo {
public:
    CLaunchInfo();
    ~CLaunchInfo() override;
    CLaunchInfo(const CLaunchInfo&) = delete;
    CLaunchInfo& operator=(const CLaunchInfo&) = delete;

    // Reads the micro-client flag from .\config.ini and the launch mode from the command
    // line. Answers whether the command line is one the client may run with.
    BOOL ParseCommandLine(const char* commandLine);
    // Platform mode: reads the sign-on results from the proxy. Answers a SIGNON_ code.
    int SignOn();
    // Outside platform mode: asks the cafe gateway for the cafe's information.
    BOOL QueryNetbarInfo();

    int IsAutoLogin() const { return m_bAutoLogin; }

    // ILaunchInfo
    int IsPlatformMode() override;
    int IsMicroClient() override;
    const char* GetAccountText() override;
    const char* GetSignTimeText() override;
    const unsigned char* GetGameSignature(int* length) override;
    int GetReservedValue() override;
    const unsigned char* GetReservedBlock(int* length) override;
    const unsigned char* GetNetbarInfo(int* length) override;
    const char* GetSignOnText(int* length) override;
    const unsigned char* GetGameSignature2(int* length) override;

private:
    // Loads "<current folder>\Keyhole.dll" and asks it for the proxy (the library stays
    // loaded). Each failure shows its message box. Answers the proxy or null.
    ISignOnProxy* LoadSignOnProxy();

    int m_bPlatformMode;
    int m_bAutoLogin;
    int m_bMicroClient;
    char m_szAccount[LAUNCH_TEXT_CAP];
    char m_szSignTime[LAUNCH_TEXT_CAP];
    int m_nSignatureLen;
    unsigned char m_Signature[LAUNCH_SIGNATURE_CAP];
    int m_nReservedValue;
    int m_nReservedLen;
    unsigned char m_Reserved[LAUNCH_RESERVED_CAP];
    int m_nNetbarLen;
    unsigned char m_Netbar[LAUNCH_NETBAR_CAP];
    char m_szSignOnText[LAUNCH_SIGNON_TEXT_CAP];
    int m_nSignOnTextLen;
    ISignOnProxy* m_pProxy;
};

// The process's launch information (defined with the other process-wide objects).
extern CLaunchInfo g_LaunchInfo;

#endif
