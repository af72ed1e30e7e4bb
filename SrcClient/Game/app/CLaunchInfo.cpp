/*
 * Gathers the start-up facts the rest of the client asks for through getters. ParseCommandLine
 * runs first and fixes the mode; in platform mode SignOn then fills the account, signature, cafe
 * block and sign-on text from the proxy, while outside it QueryNetbarInfo fills the same cafe
 * block from the gateway. Both sources write m_Netbar and m_nNetbarLen, so m_bPlatformMode decides
 * which one counts. The block getters hand out pointers into this object, so what a caller holds
 * changes when one of these methods runs again.
 */
#include "CLaunchInfo.h"

#include "CafeGate.h"
#include "ISignOnProxy.h"
#include "LogPrintf.h"
#include "platform_ext.h"

#include <stdio.h>
#include <string.h>

namespace {

const char kConfigFile[] = ".\\config.ini";
// The gateway's address is a setting of the installation: key "NetbarGateway" of section
// "Option", this address when it is not set.
const char kDefaultGateway[] = "127.0.0.1";
const int kGatewayRequest = 60;
const int kGatewayPort = 9000;

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The loop stops at the first terminator, so the last comparison is true just when both texts end
// together: "ab" against "abc" leaves '\0' against 'c' and answers false.
bool EqualsNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    return *a == *b;
}

// An empty text is refused, so a true answer means at least one digit. The number itself is not
// converted, so its size is not limited here.
bool IsDigitRun(const char* s) {
    if (!*s) return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9') return false;
    return true;
}

// The length of a text in a buffer of cap bytes (cap when it has no terminator).
int BoundedLength(const void* text, int cap) {
    const void* end = memchr(text, 0, size_t(cap));
    return end ? int(static_cast<const char*>(end) - static_cast<const char*>(text)) : cap;
}

}  // namespace

CLaunchInfo::CLaunchInfo()
    : m_bPlatformMode(0),
      m_bAutoLogin(0),
      m_bMicroClient(0),
      m_nSignatureLen(0),
      m_nReservedValue(0),
      m_nReservedLen(0),
      m_nNetbarLen(0),
      m_nSignOnTextLen(0),
      m_pProxy(nullptr) {
    memset(m_szAccount, 0, sizeof m_szAccount);
    memset(m_szSignTime, 0, sizeof m_szSignTime);
    memset(m_Signature, 0, sizeof m_Signature);
    memset(m_Reserved, 0, sizeof m_Reserved);
    memset(m_Netbar, 0, sizeof m_Netbar);
    memset(m_szSignOnText, 0, sizeof m_szSignOnText);
}

// The proxy belongs to its library, which stays loaded for the process.
CLaunchInfo::~CLaunchInfo() {}

BOOL CLaunchInfo::ParseCommandLine(const char* commandLine) {
    if (!commandLine || strlen(commandLine) > LAUNCH_COMMAND_LINE_MAX) return FALSE;
    // The leading ".\" makes Windows look in the current folder; a bare file name would be looked
    // up in the Windows folder instead.
    m_bMicroClient = int(GetPrivateProfileIntA("Option", "IsMicro", 0, kConfigFile));

    // Tokens between spaces; a longer token is cut, tokens past the last one kept are left.
    char tokens[LAUNCH_MAX_TOKENS][LAUNCH_TOKEN_MAX + 1];
    int count = 0;
    for (const char* p = commandLine; *p && count < LAUNCH_MAX_TOKENS;) {
        while (*p == ' ') ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && *p != ' ') ++p;
        size_t n = size_t(p - start);
        if (n > LAUNCH_TOKEN_MAX) n = LAUNCH_TOKEN_MAX;
        memcpy(tokens[count], start, n);
        tokens[count][n] = '\0';
        ++count;
    }

    const char* launchValue = nullptr;  // the value of -h
    const char* platformValue = nullptr;  // the value of -q
    char option = 0;
    for (int i = 0; i < count; ++i) {
        const char* t = tokens[i];
        if (t[0] == '-' || t[0] == '/') {
            // An option is known by its first letter alone, so "-h", "/H" and "-help" are the
            // same. It waits for the next token that does not begin with '-' or '/'; another
            // option in between replaces it, and a repeated option's later value wins.
            option = LowerAscii(t[1]);
            continue;
        }
        if (option == 'h') {
            launchValue = t;
            option = 0;
        } else if (option == 'q') {
            platformValue = t;
            option = 0;
        }
    }

    // The launch token wins over -q when both are given. A wrong -h value is not an error by
    // itself: the -q value is still tried, so "-h x -q 12345" is accepted in platform mode.
    if (launchValue && EqualsNoCase(launchValue, LAUNCH_TOKEN)) {
        m_bPlatformMode = 0;
        return TRUE;
    }
    if (!platformValue) return FALSE;
    m_bPlatformMode = 1;
    if (EqualsNoCase(platformValue, "ZellAutoLogin")) {
        m_bAutoLogin = 1;
        return TRUE;
    }
    return IsDigitRun(platformValue) ? TRUE : FALSE;
}

ISignOnProxy* CLaunchInfo::LoadSignOnProxy() {
    char path[MAX_PATH + 32];
    const char kName[] = "\\Keyhole.dll";
    DWORD n = GetCurrentDirectoryA(MAX_PATH, path);
    HMODULE module = nullptr;
    if (n == 0 || n >= MAX_PATH) {
        // A result of MAX_PATH or more is the size needed, not a failed call, so no error code was
        // set; this one gives the message box below something to show. The accepted case fits: at
        // most 259 characters plus the 13 bytes of the name in 292.
        if (n != 0) SetLastError(ERROR_FILENAME_EXCED_RANGE);
    } else {
        memcpy(path + n, kName, sizeof kName);
        module = LoadLibraryA(path);
    }
    char text[256];
    if (!module) {
        snprintf(text, sizeof text, "Zell登录组件加载失败1，错误码:%d,请联系GM寻求解决。", int(GetLastError()));
        MessageBoxA(nullptr, text, "Varda", MB_OK);
        return nullptr;
    }
    FARPROC proc = GetProcAddress(module, "Invoke");
    if (!proc) {
        MessageBoxA(nullptr, "Zell登录组件加载失败2，请联系GM寻求解决", "Varda", MB_OK);
        return nullptr;
    }
    auto invoke = reinterpret_cast<PFN_SignOnInvoke>(reinterpret_cast<void (*)()>(proc));
    void* object = nullptr;
    invoke(SIGNON_PROXY_REQUEST, &object);
    if (!object) {
        snprintf(text, sizeof text, "Zell登录组件加载失败3，错误码:%d,请联系GM寻求解决。", int(GetLastError()));
        MessageBoxA(nullptr, text, "Varda", MB_OK);
        return nullptr;
    }
    return static_cast<ISignOnProxy*>(object);
}

// The proxy is loaded once and kept; after a failed load the pointer stays null, so the next call
// tries again. The reads run in a fixed order, and the first one that fails ends the call with its
// own code, leaving the values read before it in place.
int CLaunchInfo::SignOn() {
    if (!m_pProxy) m_pProxy = LoadSignOnProxy();
    ISignOnProxy* proxy = m_pProxy;
    if (!proxy) return SIGNON_NO_PROXY;
    int initialized = proxy->Initialize();

    if (m_bAutoLogin) {
        strcpy(m_szAccount, "9999");
        strcpy(m_szSignTime, "0");
        m_nSignatureLen = 1;
        m_Signature[0] = 0;
        m_nNetbarLen = 1;
        m_Netbar[0] = 0;
        m_nSignOnTextLen = 1;
        m_szSignOnText[0] = '\0';
        return SIGNON_OK;
    }
    if (!initialized) {
        LogPrintf("Failed to Initialize turnstile!\n");
        return SIGNON_INIT_FAILED;
    }

    unsigned int value = 0;
    if (!proxy->GetValue(SIGNON_KEY_ACCOUNT, &value)) {
        LogPrintf("Failed to Get Zell Number!\n");
        return SIGNON_NO_ACCOUNT;
    }
    snprintf(m_szAccount, sizeof m_szAccount, "%u", value);
    value = 0;
    if (!proxy->GetValue(SIGNON_KEY_SIGNATURE_TIME, &value)) {
        LogPrintf("Failed to Get GAMESIGNATURE TIME!\n");
        return SIGNON_NO_SIGNATURE_TIME;
    }
    snprintf(m_szSignTime, sizeof m_szSignTime, "%u", value);

    // The signature's length comes in one byte of its own; a length beyond the signature's
    // buffer, or a block longer than the buffer, is refused.
    unsigned char lengthByte = 0;
    // GetData takes the buffer's capacity in length and hands back the size of the block, so
    // length is set anew before each read.
    int length = 1;
    bool ok = proxy->GetData(SIGNON_KEY_SIGNATURE_LEN, &lengthByte, &length) != 0;
    if (ok) {
        length = LAUNCH_SIGNATURE_CAP;
        ok = proxy->GetData(SIGNON_KEY_SIGNATURE, m_Signature, &length) != 0;
        ok = ok && lengthByte <= LAUNCH_SIGNATURE_CAP && length >= 0 && length <= LAUNCH_SIGNATURE_CAP;
    }
    if (!ok) {
        m_nSignatureLen = 0;
        memset(m_Signature, 0, sizeof m_Signature);
        LogPrintf("Get Game Signature Failed! Len:%d\n", int(lengthByte));
        return SIGNON_NO_SIGNATURE;
    }
    // The length kept is the one from the separate byte, not the size of the block: a byte of 64
    // with a block of 128 gives a signature of 64.
    m_nSignatureLen = lengthByte;

    length = LAUNCH_NETBAR_PROXY_MAX;
    ok = proxy->GetData(SIGNON_KEY_NETBAR, m_Netbar, &length) != 0;
    if (!ok || length < 0 || length > LAUNCH_NETBAR_PROXY_MAX) {
        m_nNetbarLen = 0;
        memset(m_Netbar, 0, sizeof m_Netbar);
        LogPrintf("Get Netbar Signature Failed! \n");
        return SIGNON_NO_NETBAR;
    }
    // The forced terminator bounds the scan, and the length kept counts the terminator: "abc"
    // gives 4, and a full block gives 511 + 1 = 512.
    m_Netbar[LAUNCH_NETBAR_PROXY_MAX - 1] = 0;
    m_nNetbarLen = BoundedLength(m_Netbar, LAUNCH_NETBAR_PROXY_MAX) + 1;

    length = LAUNCH_SIGNON_TEXT_CAP;
    ok = proxy->GetData(SIGNON_KEY_SIGNON_TEXT, reinterpret_cast<unsigned char*>(m_szSignOnText), &length) != 0;
    m_szSignOnText[LAUNCH_SIGNON_TEXT_CAP - 1] = '\0';
    if (!ok) m_szSignOnText[0] = '\0';  // nothing of a failed read is kept
    m_nSignOnTextLen = BoundedLength(m_szSignOnText, LAUNCH_SIGNON_TEXT_CAP);
    // A failed read of the sign-on text still answers SIGNON_OK but leaves platform mode, so a
    // later QueryNetbarInfo asks the gateway and replaces the cafe block read above.
    m_bPlatformMode = ok ? 1 : 0;
    proxy->EndRead();
    return SIGNON_OK;
}

// In platform mode the block came from the proxy, so this answers TRUE without touching it. On
// failure the old block and length stay, because the answer is copied after both checks.
BOOL CLaunchInfo::QueryNetbarInfo() {
    if (m_bPlatformMode) return TRUE;
    char address[128];
    GetPrivateProfileStringA("Option", "NetbarGateway", kDefaultGateway, address, sizeof address, kConfigFile);
    unsigned char answer[LAUNCH_NETBAR_GATEWAY_MAX];
    unsigned char extra[LAUNCH_NETBAR_GATEWAY_MAX];
    memset(answer, 0, sizeof answer);
    memset(extra, 0, sizeof extra);
    int length = LAUNCH_NETBAR_GATEWAY_MAX;
    int err = INFOGW_api_req_netbar_lv(kGatewayRequest, kGatewayPort, address, answer, &length, extra,
                                       LAUNCH_NETBAR_GATEWAY_MAX);
    if (err != 0) {
        LogPrintf("获取网吧信息失败:err=%d\n", err);
        return FALSE;
    }
    if (length < 0 || length > LAUNCH_NETBAR_GATEWAY_MAX) {
        LogPrintf("网吧信息过长:len=%d\n", length);
        return FALSE;
    }
    memcpy(m_Netbar, answer, size_t(length));
    // Clearing the rest removes what a longer earlier block left behind; a length of at most 256
    // leaves at least 512 of the 768 bytes to clear.
    memset(m_Netbar + length, 0, sizeof m_Netbar - size_t(length));
    m_nNetbarLen = length;
    return TRUE;
}

int CLaunchInfo::IsPlatformMode() { return m_bPlatformMode; }
int CLaunchInfo::IsMicroClient() { return m_bMicroClient; }
const char* CLaunchInfo::GetAccountText() { return m_szAccount; }
const char* CLaunchInfo::GetSignTimeText() { return m_szSignTime; }

const unsigned char* CLaunchInfo::GetGameSignature(int* length) {
    if (length) *length = m_nSignatureLen;
    return m_Signature;
}

int CLaunchInfo::GetReservedValue() { return m_nReservedValue; }

const unsigned char* CLaunchInfo::GetReservedBlock(int* length) {
    if (length) *length = m_nReservedLen;
    return m_Reserved;
}

const unsigned char* CLaunchInfo::GetNetbarInfo(int* length) {
    if (length) *length = m_nNetbarLen;
    return m_Netbar;
}

const char* CLaunchInfo::GetSignOnText(int* length) {
    if (length) *length = m_nSignOnTextLen;
    return m_szSignOnText;
}

const unsigned char* CLaunchInfo::GetGameSignature2(int* length) { return GetGameSignature(length); }
