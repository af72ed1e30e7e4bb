// Fuzz target of the launch information (CLaunchInfo): the command line the client is started
// with, then what the platform's sign-on proxy and the cafe gateway answer. The input is the
// command line up to its first zero byte; the rest feeds the proxy's and the gateway's answers
// (values, lengths, data and failures as the fuzzer picks them). A proxy writes no more than
// the buffer it is given but may claim any length. What the launch information answers stays
// inside its buffers and its texts are terminated.
#include "CLaunchInfo.h"

#include "CafeGate.h"
#include "ISignOnProxy.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

struct Input {
    const uint8_t* p = nullptr;
    size_t left = 0;
    uint32_t U32() {
        uint32_t v = 0;
        size_t n = left < 4 ? left : 4;
        memcpy(&v, p, n);
        p += n;
        left -= n;
        return v;
    }
    uint8_t U8() {
        if (left == 0) return 0;
        --left;
        return *p++;
    }
    // Copies up to cap bytes of the input; answers how many.
    int Bytes(unsigned char* out, int cap) {
        size_t want = U8();
        if (want > size_t(cap)) want = size_t(cap);
        if (want > left) want = left;
        memcpy(out, p, want);
        p += want;
        left -= want;
        return int(want);
    }
};

Input g_in;

// A claimed length: the real one, or any other the fuzzer picks.
int ClaimedLength(int real) {
    uint8_t how = g_in.U8();
    if (how < 200) return real;
    return int(g_in.U32());
}

struct FuzzProxy : ISignOnProxy {
    void Reserved0() override {}
    int Initialize() override { return g_in.U8() != 0; }
    void Reserved2() override {}
    void Reserved3() override {}
    void Reserved4() override {}
    void Reserved5() override {}
    void EndRead() override {}
    void Reserved7() override {}
    void Reserved8() override {}
    int GetValue(int, unsigned int* value) override {
        if (g_in.U8() == 0) return 0;
        *value = g_in.U32();
        return 1;
    }
    int GetData(int, unsigned char* buffer, int* length) override {
        if (g_in.U8() == 0) return 0;
        int cap = *length;
        Check(cap > 0);
        int n = g_in.Bytes(buffer, cap);
        *length = ClaimedLength(n);
        return 1;
    }
};

FuzzProxy g_proxy;

int Invoke(int request, void** object) {
    *object = request == SIGNON_PROXY_REQUEST ? static_cast<ISignOnProxy*>(&g_proxy) : nullptr;
    return 1;
}

}  // namespace

// ---- the platform and the cafe gateway as the launch information meets them ----
extern "C" {
UINT WINAPI GetPrivateProfileIntA(LPCSTR, LPCSTR, INT nDefault, LPCSTR) { return UINT(nDefault); }
DWORD WINAPI GetPrivateProfileStringA(LPCSTR, LPCSTR, LPCSTR lpDefault, LPSTR out, DWORD size, LPCSTR) {
    if (!out || size == 0) return 0;
    snprintf(out, size, "%s", lpDefault ? lpDefault : "");
    return DWORD(strlen(out));
}
DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR out) {
    const char here[] = "C:\\Varda";
    if (size < sizeof here) return sizeof here;
    memcpy(out, here, sizeof here);
    return sizeof here - 1;
}
HMODULE WINAPI LoadLibraryA(LPCSTR) { return reinterpret_cast<HMODULE>(&g_proxy); }
FARPROC WINAPI GetProcAddress(HMODULE, LPCSTR) { return reinterpret_cast<FARPROC>(&Invoke); }
int WINAPI MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
DWORD WINAPI GetLastError(void) { return 0; }
void WINAPI SetLastError(DWORD) {}
int INFOGW_api_req_netbar_lv(int, int, const char* address, unsigned char* out, int* outLength, unsigned char* extra,
                             int extraSize) {
    Check(address != nullptr && extraSize > 0 && extra != nullptr);
    uint8_t err = g_in.U8();
    if (err >= 240) return err;
    int cap = *outLength;
    Check(cap > 0);
    int n = g_in.Bytes(out, cap);
    *outLength = ClaimedLength(n);
    return 0;
}
}  // extern "C"
void LogPrintf(const char*, ...) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const void* zero = memchr(data, 0, size);
    size_t lineLength = zero ? size_t(static_cast<const uint8_t*>(zero) - data) : size;
    std::string line(reinterpret_cast<const char*>(data), lineLength);
    g_in.p = data + (zero ? lineLength + 1 : lineLength);
    g_in.left = size - (zero ? lineLength + 1 : lineLength);

    CLaunchInfo info;
    BOOL accepted = info.ParseCommandLine(line.c_str());
    if (line.size() > LAUNCH_COMMAND_LINE_MAX) Check(!accepted);
    if (accepted && info.IsPlatformMode())
        info.SignOn();
    else
        info.QueryNetbarInfo();

    Check(strnlen(info.GetAccountText(), LAUNCH_TEXT_CAP) < LAUNCH_TEXT_CAP);
    Check(strnlen(info.GetSignTimeText(), LAUNCH_TEXT_CAP) < LAUNCH_TEXT_CAP);
    int length = -1;
    info.GetGameSignature(&length);
    Check(length >= 0 && length <= LAUNCH_SIGNATURE_CAP);
    info.GetReservedBlock(&length);
    Check(length >= 0 && length <= LAUNCH_RESERVED_CAP);
    info.GetNetbarInfo(&length);
    Check(length >= 0 && length <= LAUNCH_NETBAR_CAP);
    const char* text = info.GetSignOnText(&length);
    Check(length >= 0 && length < LAUNCH_SIGNON_TEXT_CAP && text[length] == '\0');
    return 0;
}
