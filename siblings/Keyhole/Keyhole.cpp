// The sign-on proxy stand-in: one proxy object whose answers the tests set (KeyholeTest.h).
#include "win32.h"

#include "ISignOnProxy.h"
#include "KeyholeTest.h"
#include "platform_ext.h"

#include <map>
#include <mutex>
#include <stdio.h>
#include <string.h>
#include <string>

namespace {

struct Block {
    std::string bytes;
    // -1 makes GetData report the number of bytes it copied; another value is reported as it
    // stands.
    int reported;
};

// Guards the switches, tables and journal below. It is not recursive, so code that already holds
// it must not call an exported function or a proxy method that locks.
std::mutex g_lock;
int g_giveObject = 1;
int g_initialize = 1;
std::map<int, unsigned int> g_values;
std::map<int, Block> g_data;
std::string g_journal;

// The caller must hold g_lock, because Note appends to the shared journal without locking. A line
// is cut to 63 characters before its newline is added.
void Note(const char* format, int a = 0, int b = 0) {
    char line[64];
    snprintf(line, sizeof line, format, a, b);
    g_journal += line;
    g_journal += '\n';
}

class CSignOnProxy : public ISignOnProxy {
public:
    void Reserved0() override {}
    int Initialize() override {
        std::lock_guard<std::mutex> g(g_lock);
        Note("Initialize");
        return g_initialize;
    }
    void Reserved2() override {}
    void Reserved3() override {}
    void Reserved4() override {}
    void Reserved5() override {}
    void EndRead() override {
        std::lock_guard<std::mutex> g(g_lock);
        Note("EndRead");
    }
    void Reserved7() override {}
    void Reserved8() override {}
    int GetValue(int key, unsigned int* value) override {
        std::lock_guard<std::mutex> g(g_lock);
        // Noted before the lookup, so calls that fail appear in the journal too.
        Note("GetValue %d", key);
        auto it = g_values.find(key);
        if (it == g_values.end() || !value) return FALSE;
        *value = it->second;
        return TRUE;
    }
    int GetData(int key, unsigned char* buffer, int* length) override {
        std::lock_guard<std::mutex> g(g_lock);
        Note("GetData %d %d", key, length ? *length : -1);
        auto it = g_data.find(key);
        if (it == g_data.end() || !buffer || !length || *length < 0) return FALSE;
        // The caller's *length is the buffer size on entry and the block's length on return. With
        // a 10-byte block and *length 4, 4 bytes are copied; *length becomes 4 when reported is
        // -1, but 10 when reported is 10.
        size_t n = it->second.bytes.size() < size_t(*length) ? it->second.bytes.size() : size_t(*length);
        memcpy(buffer, it->second.bytes.data(), n);
        *length = it->second.reported != -1 ? it->second.reported : int(n);
        return TRUE;
    }
};

// One static object serves every successful Invoke, so callers share it and must not delete it.
CSignOnProxy g_proxy;

}  // namespace

MODULE_EXPORT int Invoke(int request, void** object) {
    std::lock_guard<std::mutex> g(g_lock);
    Note("Invoke %d", request);
    if (!object) return 0;
    *object = nullptr;
    // *object is already null here, so a refused caller never keeps an old pointer.
    if (request != SIGNON_PROXY_REQUEST || !g_giveObject) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    *object = static_cast<ISignOnProxy*>(&g_proxy);
    return 1;
}

MODULE_EXPORT void KeyholeTestReset(void) {
    std::lock_guard<std::mutex> g(g_lock);
    g_giveObject = 1;
    g_initialize = 1;
    g_values.clear();
    g_data.clear();
    g_journal.clear();
}

MODULE_EXPORT void KeyholeTestSetInvoke(int giveObject) {
    std::lock_guard<std::mutex> g(g_lock);
    g_giveObject = giveObject;
}

MODULE_EXPORT void KeyholeTestSetInitialize(int result) {
    std::lock_guard<std::mutex> g(g_lock);
    g_initialize = result;
}

MODULE_EXPORT void KeyholeTestSetValue(int key, unsigned int value) {
    std::lock_guard<std::mutex> g(g_lock);
    g_values[key] = value;
}

MODULE_EXPORT void KeyholeTestSetData(int key, const unsigned char* bytes, int length, int reportedLength) {
    std::lock_guard<std::mutex> g(g_lock);
    Block b;
    // Null bytes or a length of 0 or less still store an empty block, so GetData then succeeds
    // with nothing copied.
    if (bytes && length > 0) b.bytes.assign(reinterpret_cast<const char*>(bytes), size_t(length));
    b.reported = reportedLength;
    g_data[key] = b;
}

MODULE_EXPORT int KeyholeTestJournal(char* out, int cap) {
    std::lock_guard<std::mutex> g(g_lock);
    if (out && cap > 0) {
        size_t n = g_journal.size() < size_t(cap - 1) ? g_journal.size() : size_t(cap - 1);
        memcpy(out, g_journal.data(), n);
        out[n] = '\0';
    }
    // Answers the full length even when the copy was cut to cap - 1 characters, so a call with a
    // null buffer tells the size needed.
    return int(g_journal.size());
}
