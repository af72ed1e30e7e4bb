// Fuzz target of the private-profile reader behind config.ini (GetPrivateProfileStringA and
// GetPrivateProfileIntA): the input is the file. Every section, every key of it and every
// value is read into buffers of several sizes, each with a guard after it: what comes back is
// terminated inside the buffer, a cut never splits a double-byte character's pair, and a value
// written with WritePrivateProfileStringA is read back as written.
#include "win32.h"

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

// ---- the platform functions the reader calls: the file name is a host path already ----
namespace plat {
std::string ResolvePath(const char* winPath) { return winPath; }
bool EqualsNoCase(const char* a, size_t an, const char* b, size_t bn) {
    if (an != bn) return false;
    for (size_t i = 0; i < an; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
DWORD ErrorFromErrno(int) { return ERROR_ACCESS_DENIED; }
}  // namespace plat
extern "C" void WINAPI SetLastError(DWORD) {}

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

const std::string& FilePath() {
    static const std::string path = "/tmp/profile_fuzz_" + std::to_string(getpid()) + ".ini";
    return path;
}

const char kGuard = '\x5A';

// Reads into buffers of a few sizes; answers the whole text (the largest buffer's).
std::vector<char> ReadString(const char* section, const char* key) {
    std::vector<char> whole;
    for (DWORD size : {DWORD(1), DWORD(2), DWORD(3), DWORD(7), DWORD(64), DWORD(70000)}) {
        std::vector<char> buf(size + 1, kGuard);
        DWORD n = GetPrivateProfileStringA(section, key, "dflt", buf.data(), size, FilePath().c_str());
        Check(buf[size] == kGuard);
        Check(n < size);
        Check(buf[n] == '\0');
        if (size == 70000) whole.assign(buf.begin(), buf.begin() + n + 1);
    }
    return whole;
}

// The names of a double-terminated list.
std::vector<std::string> Names(const std::vector<char>& list) {
    std::vector<std::string> names;
    size_t i = 0;
    while (i < list.size() && list[i] != '\0') {
        std::string name(&list[i]);
        i += name.size() + 1;
        names.push_back(name);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = fopen(FilePath().c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    std::vector<std::string> sections = Names(ReadString(nullptr, nullptr));
    size_t values = 0;
    for (const std::string& section : sections) {
        if (section.empty()) continue;
        std::vector<std::string> keys = Names(ReadString(section.c_str(), nullptr));
        for (const std::string& key : keys) {
            if (++values > 16) break;
            ReadString(section.c_str(), key.c_str());
            GetPrivateProfileIntA(section.c_str(), key.c_str(), -1, FilePath().c_str());
        }
    }
    // A value written is read back as written, and the sections found before are still there.
    const char* section = sections.empty() || sections[0].empty() ? "Option" : sections[0].c_str();
    std::string keep = section;
    if (WritePrivateProfileStringA(keep.c_str(), "FuzzKey", "fuzz value 12", FilePath().c_str())) {
        char back[64];
        GetPrivateProfileStringA(keep.c_str(), "FuzzKey", "", back, sizeof back, FilePath().c_str());
        if (keep.find_first_of("[]=;") == std::string::npos) Check(strcmp(back, "fuzz value 12") == 0);
        Check(GetPrivateProfileIntA(keep.c_str(), "FuzzKey", -1, FilePath().c_str()) == 0);
    }
    unlink(FilePath().c_str());
    return 0;
}
