// The internet-cafe gateway stand-in: answers what the test set (CafeGateTest.h).
#include "CafeGateTest.h"

#include "win32.h"

#include <mutex>
#include <string.h>
#include <string>

namespace {

// Requests are answered from globals the test sets beforehand, and their arguments are recorded
// for it to read back. Each exported function holds g_lock throughout, and an answer serves every
// later request until replaced or reset.
std::mutex g_lock;
int g_result = CAFEGATE_NO_ANSWER;
std::string g_bytes;
int g_reported = -1;
int g_calls = 0;
CafeGateCall g_last;

}  // namespace

CAFEGATE_API void CafeGateTestReset(void) {
    std::lock_guard<std::mutex> g(g_lock);
    g_result = CAFEGATE_NO_ANSWER;
    g_bytes.clear();
    g_reported = -1;
    g_calls = 0;
    memset(&g_last, 0, sizeof g_last);
}

CAFEGATE_API void CafeGateTestSetAnswer(int result, const unsigned char* bytes, int length, int reportedLength) {
    std::lock_guard<std::mutex> g(g_lock);
    g_result = result;
    g_bytes.assign(bytes && length > 0 ? reinterpret_cast<const char*>(bytes) : "", bytes && length > 0 ? size_t(length) : 0);
    g_reported = reportedLength;
}

CAFEGATE_API int CafeGateTestLastCall(CafeGateCall* last) {
    std::lock_guard<std::mutex> g(g_lock);
    if (last && g_calls) *last = g_last;
    return g_calls;
}

CAFEGATE_API int INFOGW_api_req_netbar_lv(int request, int port, const char* address, unsigned char* out,
                                          int* outLength, unsigned char* extra, int extraSize) {
    (void)extra;
    std::lock_guard<std::mutex> g(g_lock);
    ++g_calls;
    memset(&g_last, 0, sizeof g_last);
    g_last.request = request;
    g_last.port = port;
    if (address) {
        // The memset above keeps the last byte zero, so a longer address is cut to 127 characters
        // and stays terminated.
        strncpy(g_last.address, address, sizeof g_last.address - 1);
    }
    g_last.outLength = outLength ? *outLength : -1;
    g_last.extraSize = extraSize;
    // Stays 1 when out or outLength is null or the length is not positive, as no byte is checked.
    g_last.outZeroed = 1;
    if (out && outLength)
        for (int i = 0; i < *outLength; ++i)
            if (out[i]) g_last.outZeroed = 0;
    // The call is already recorded here; a nonzero result leaves out and *outLength untouched.
    if (g_result != 0) return g_result;
    if (!out || !outLength || *outLength < 0) return ERROR_INVALID_PARAMETER;
    // With 10 bytes set and room for 4, 4 are copied and reported, but a set reported length of 20
    // is reported as 20.
    size_t n = g_bytes.size() < size_t(*outLength) ? g_bytes.size() : size_t(*outLength);
    memcpy(out, g_bytes.data(), n);
    *outLength = g_reported != -1 ? g_reported : int(n);
    return 0;
}
