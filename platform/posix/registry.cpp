// A read-only registry with no values of its own: every key is missing unless a test seeded
// a value under it (PlatRegistrySetString). Keys and value names are matched without regard
// to case, as Windows does. Opened keys are records of this file; a made-up key is refused.
#include "internal.h"

#include "../platform_ext.h"

#include <map>
#include <set>
#include <string.h>

namespace {

// What an HKEY handed out by RegOpenKeyExA points to. It holds only a name, so values are looked
// up afresh on each query and a value seeded after the open is seen through it.
struct OpenKey {
    ULONG_PTR root;
    std::string path;  // lower case, without leading or trailing backslashes
};

// Guards both Values and Keys. The extern "C" functions take it and the helpers assume it is held;
// it is not recursive, so a helper that locked it again would deadlock. Like the two containers it
// is never destroyed, so calls during process exit still work.
std::mutex& Lock() {
    static auto* m = new std::mutex;
    return *m;
}
// (root, key path, value name) -> value bytes (REG_SZ with its terminator).
std::map<std::string, std::string>& Values() {
    static auto* v = new std::map<std::string, std::string>;
    return *v;
}
std::set<OpenKey*>& Keys() {
    static auto* s = new std::set<OpenKey*>;
    return *s;
}

// Null becomes the empty string, so a null value name and "" mean the same value. Only ASCII
// letters are folded.
std::string Lower(const char* s) {
    std::string out = s ? s : "";
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string TrimSlashes(std::string s) {
    while (!s.empty() && s.back() == '\\') s.pop_back();
    size_t b = 0;
    while (b < s.size() && s[b] == '\\') ++b;
    return s.substr(b);
}

std::string Join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + "\\" + b;
}

// Path and name must already be in lower case, since the map compares ids byte for byte.
std::string ValueId(ULONG_PTR root, const std::string& path, const std::string& name) {
    return std::to_string(root) + "|" + path + "|" + name;
}

bool IsRoot(HKEY key) {
    ULONG_PTR v = reinterpret_cast<ULONG_PTR>(key);
    return v >= 0x80000000u && v <= 0x80000003u;
}

// Keys are not stored; one exists while some value lies in it or below it. With a value seeded
// under software\game, the path software is found because a backslash follows the prefix, while
// software\ga is not, because an "m" does. A root's own empty path always exists.
bool KeyExists(ULONG_PTR root, const std::string& path) {
    if (path.empty()) return true;
    std::string prefix = std::to_string(root) + "|" + path;
    for (const auto& kv : Values()) {
        const std::string& id = kv.first;
        if (id.compare(0, prefix.size(), prefix) != 0) continue;
        char next = id.size() > prefix.size() ? id[prefix.size()] : '\0';
        if (next == '|' || next == '\\') return true;
    }
    return false;
}

// The root and path of an open key or a root key; false for anything else.
bool Resolve(HKEY key, ULONG_PTR* root, std::string* path) {
    if (IsRoot(key)) {
        *root = reinterpret_cast<ULONG_PTR>(key);
        path->clear();
        return true;
    }
    auto* k = reinterpret_cast<OpenKey*>(key);
    // The address is looked up before anything is read through it, so a made-up handle is refused
    // without being dereferenced.
    if (!Keys().count(k)) return false;
    *root = k->root;
    *path = k->path;
    return true;
}

}  // namespace

extern "C" {

// A null value removes the entry, and with the last value under a key the key itself goes.
PLAT_API void PlatRegistrySetString(const char* subKey, const char* name, const char* value) {
    std::lock_guard<std::mutex> g(Lock());
    std::string id = ValueId(reinterpret_cast<ULONG_PTR>(HKEY_LOCAL_MACHINE), TrimSlashes(Lower(subKey)), Lower(name));
    if (!value)
        Values().erase(id);
    else
        Values()[id] = std::string(value, strlen(value) + 1);
}

// Open keys stay valid handles and still need closing; queries on them then answer
// ERROR_FILE_NOT_FOUND.
PLAT_API void PlatRegistryClear(void) {
    std::lock_guard<std::mutex> g(Lock());
    Values().clear();
}

LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
    (void)ulOptions;
    (void)samDesired;
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    std::lock_guard<std::mutex> g(Lock());
    ULONG_PTR root = 0;
    std::string base;
    if (!Resolve(hKey, &root, &base)) return ERROR_INVALID_HANDLE;
    std::string path = TrimSlashes(Join(base, TrimSlashes(Lower(lpSubKey))));
    if (!KeyExists(root, path)) return ERROR_FILE_NOT_FOUND;
    // Each open makes its own record, even for the same path, and RegCloseKey frees it.
    auto* k = new OpenKey{root, path};
    Keys().insert(k);
    *phkResult = reinterpret_cast<HKEY>(k);
    return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData) {
    if (lpReserved) return ERROR_INVALID_PARAMETER;
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> g(Lock());
    ULONG_PTR root = 0;
    std::string path;
    if (!Resolve(hKey, &root, &path)) return ERROR_INVALID_HANDLE;
    auto it = Values().find(ValueId(root, path, Lower(lpValueName)));
    if (it == Values().end()) return ERROR_FILE_NOT_FOUND;
    const std::string& bytes = it->second;
    if (lpType) *lpType = REG_SZ;
    if (!lpcbData) return ERROR_SUCCESS;
    // The caller's capacity is read before the needed size overwrites it. For "abc", stored as 4
    // bytes, a capacity of 3 answers ERROR_MORE_DATA with the size set to 4 and the buffer
    // untouched.
    DWORD have = *lpcbData;
    *lpcbData = DWORD(bytes.size());
    if (!lpData) return ERROR_SUCCESS;
    if (have < bytes.size()) return ERROR_MORE_DATA;
    memcpy(lpData, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY hKey) {
    // Root keys have no record to free, so closing one changes nothing and it stays usable.
    if (IsRoot(hKey)) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> g(Lock());
    auto* k = reinterpret_cast<OpenKey*>(hKey);
    if (!Keys().erase(k)) return ERROR_INVALID_HANDLE;
    delete k;
    return ERROR_SUCCESS;
}

}  // extern "C"
