// Private-profile (.ini) files with Windows' rules.
//
// The file is read as bytes (code page 936 text, CRLF or LF line ends) on every call; there
// is no cache, so a change made by another program is seen at once. A write keeps every
// other line (comments included) as it stands and writes CRLF line ends; an existing file is
// replaced through a temporary file beside it, so a failed write never leaves half a file.
//
// Divergence from Windows: a file name without a folder ("game.ini") is taken from the
// current folder. Windows looks for it in the Windows folder, which has no counterpart here.
#include "internal.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace plat {
namespace {

std::mutex& ProfileLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string Trim(const char* s) { return Trim(std::string(s)); }

// "[name]": the name between the bracket and the last closing bracket, blanks trimmed.
bool SectionHeader(const std::string& line, std::string* name) {
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    size_t close = t.rfind(']');
    if (close == std::string::npos || close == 0) close = t.size();
    *name = Trim(t.substr(1, close - 1));
    return true;
}

// "key=value", blanks around both trimmed. Blank lines, comments (";") and lines without
// "=" are no keys: they are neither found nor listed, only kept when the file is written.
bool KeyLine(const std::string& line, std::string* key, std::string* value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = Trim(t.substr(0, eq));
    *value = Trim(t.substr(eq + 1));
    return true;
}

struct Profile {
    std::string host;  // the file, in host form
    bool exists = false;
    std::vector<std::string> lines;  // without their line ends
};

void Load(const char* fileName, Profile* p) {
    p->host = ResolvePath(fileName);
    p->lines.clear();
    p->exists = false;
    int fd = open(p->host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return;
    }
    p->exists = true;
    std::string data;
    char buf[8192];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        data.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    size_t i = 0;
    while (i < data.size()) {
        size_t nl = data.find('\n', i);
        size_t end = nl == std::string::npos ? data.size() : nl;
        size_t cut = end;
        if (cut > i && data[cut - 1] == '\r') --cut;
        p->lines.push_back(data.substr(i, cut - i));
        i = end + 1;
    }
}

// The line range [begin, end) of the first section with this name: begin is the header.
bool FindSection(const Profile& p, const std::string& name, size_t* begin, size_t* end) {
    std::string s;
    for (size_t i = 0; i < p.lines.size(); ++i) {
        if (!SectionHeader(p.lines[i], &s) || !EqualsNoCase(s, name)) continue;
        size_t j = i + 1;
        while (j < p.lines.size() && !SectionHeader(p.lines[j], &s)) ++j;
        *begin = i;
        *end = j;
        return true;
    }
    return false;
}

// The first line in the section that sets this key.
bool FindKey(const Profile& p, size_t begin, size_t end, const std::string& key, size_t* line, std::string* value) {
    std::string k, v;
    for (size_t i = begin + 1; i < end; ++i) {
        if (!KeyLine(p.lines[i], &k, &v) || !EqualsNoCase(k, key)) continue;
        *line = i;
        *value = v;
        return true;
    }
    return false;
}

bool LookUp(const Profile& p, const char* section, const char* key, std::string* value) {
    size_t b, e, line;
    if (!FindSection(p, Trim(section), &b, &e)) return false;
    return FindKey(p, b, e, Trim(key), &line, value);
}

// A matching pair of quotes (double or single) around a value is not part of it.
std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
    return v;
}

// The longest prefix of at most n bytes that does not split a double-byte character.
size_t CharBoundary(const std::string& s, size_t n) {
    size_t i = 0;
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t len = (c >= 0x81 && c <= 0xFE && i + 1 < s.size() && s[i + 1] != '\0') ? 2 : 1;
        if (i + len > n) break;
        i += len;
    }
    return i;
}

// One string: cut to size - 1 and terminated; a cut answers size - 1.
DWORD CopyString(const std::string& v, char* buf, DWORD size) {
    if (v.size() + 1 <= size) {
        memcpy(buf, v.c_str(), v.size() + 1);
        return static_cast<DWORD>(v.size());
    }
    size_t n = CharBoundary(v, size - 1);
    memcpy(buf, v.data(), n);
    memset(buf + n, 0, size - n);
    return size - 1;
}

// A list of strings, each terminated, the list ended by one more terminator; a cut list
// ends in two terminators and answers size - 2.
DWORD CopyList(const std::vector<std::string>& names, char* buf, DWORD size) {
    std::string joined;
    for (const std::string& n : names) {
        joined += n;
        joined.push_back('\0');
    }
    if (joined.size() + 1 <= size) {
        memcpy(buf, joined.data(), joined.size());
        buf[joined.size()] = '\0';
        if (joined.empty() && size >= 2) buf[1] = '\0';
        return static_cast<DWORD>(joined.size());
    }
    if (size < 3) {
        memset(buf, 0, size);
        return 0;
    }
    size_t n = CharBoundary(joined, size - 2);
    memcpy(buf, joined.data(), n);
    memset(buf + n, 0, size - n);
    return size - 2;
}

// Writes the lines back with CRLF ends. Answers a Windows error code, 0 on success.
DWORD Save(const Profile& p) {
    std::string data;
    for (const std::string& l : p.lines) {
        data += l;
        data += "\r\n";
    }
    std::string target = p.host;
    struct stat st;
    bool existed = stat(target.c_str(), &st) == 0;
    if (existed) {
        if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
        char* real = realpath(target.c_str(), nullptr);
        if (real) {
            target = real;
            free(real);
        }
    }
    auto writeAll = [&](int fd) {
        for (size_t done = 0; done < data.size();) {
            ssize_t n = write(fd, data.data() + done, data.size() - done);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += static_cast<size_t>(n);
        }
        return true;
    };
    if (!existed) {
        int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR) return ERROR_PATH_NOT_FOUND;
            return ErrorFromErrno(errno);
        }
        bool ok = writeAll(fd);
        int e = errno;
        if (close(fd) != 0 && ok) {
            ok = false;
            e = errno;
        }
        if (!ok) {
            unlink(target.c_str());
            return ErrorFromErrno(e);
        }
        return 0;
    }
    std::string tmp = target + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return ErrorFromErrno(errno);
    bool ok = writeAll(fd) && fchmod(fd, st.st_mode & 07777) == 0;
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && rename(name.data(), target.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlink(name.data());
        return ErrorFromErrno(e);
    }
    return 0;
}

}  // namespace
}  // namespace plat

using namespace plat;

extern "C" {

DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName) {
    if (!lpReturnedString || nSize == 0) return 0;
    if (!lpFileName) {
        lpReturnedString[0] = '\0';
        return 0;
    }
    // The default loses its trailing blanks.
    std::string def = lpDefault ? lpDefault : "";
    while (!def.empty() && def.back() == ' ') def.pop_back();

    std::lock_guard<std::mutex> g(ProfileLock());
    Profile p;
    Load(lpFileName, &p);
    if (!lpAppName) {
        // Every section header, in file order (none without the file).
        std::vector<std::string> names;
        std::string s;
        for (const std::string& l : p.lines)
            if (SectionHeader(l, &s)) names.push_back(s);
        return CopyList(names, lpReturnedString, nSize);
    }
    if (!lpKeyName) {
        // The keys of the first section of that name; none at all answers the default.
        std::vector<std::string> names;
        size_t b, e;
        if (FindSection(p, Trim(lpAppName), &b, &e)) {
            std::string k, v;
            for (size_t i = b + 1; i < e; ++i)
                if (KeyLine(p.lines[i], &k, &v)) names.push_back(k);
        }
        if (names.empty()) return CopyString(def, lpReturnedString, nSize);
        return CopyList(names, lpReturnedString, nSize);
    }
    std::string value;
    if (LookUp(p, lpAppName, lpKeyName, &value)) return CopyString(Unquote(value), lpReturnedString, nSize);
    return CopyString(def, lpReturnedString, nSize);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
    if (!lpAppName || !lpKeyName || !lpFileName) return static_cast<UINT>(nDefault);
    std::string value;
    {
        std::lock_guard<std::mutex> g(ProfileLock());
        Profile p;
        Load(lpFileName, &p);
        if (!LookUp(p, lpAppName, lpKeyName, &value)) return static_cast<UINT>(nDefault);
    }
    value = Unquote(value);
    if (value.empty()) return static_cast<UINT>(nDefault);
    // A leading number, its sign allowed, in decimal or with the system's prefixes 0x
    // (hexadecimal), 0o (octal) and 0b (binary); anything else counts as 0. Digits beyond
    // 32 bits wrap, as the system's conversion does.
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
    uint32_t base = 10;
    if (i + 1 < value.size() && value[i] == '0') {
        char x = value[i + 1];
        if (x == 'x' || x == 'X') base = 16;
        if (x == 'o' || x == 'O') base = 8;
        if (x == 'b' || x == 'B') base = 2;
        if (base != 10) i += 2;
    }
    uint32_t acc = 0;
    for (; i < value.size(); ++i) {
        char c = value[i];
        uint32_t d;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        if (d >= base) break;
        acc = acc * base + d;
    }
    return negative ? 0u - acc : acc;
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
    if (!lpFileName || !*lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!lpAppName) {
        // All three null asks to flush a cache; there is none.
        if (!lpKeyName && !lpString) return TRUE;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(ProfileLock());
    Profile p;
    Load(lpFileName, &p);
    const std::string section = Trim(lpAppName);
    size_t b = 0, e = 0;
    const bool haveSection = FindSection(p, section, &b, &e);
    bool changed = false;

    if (!lpKeyName) {
        // Removes the section with all its lines.
        if (haveSection) {
            p.lines.erase(p.lines.begin() + static_cast<std::ptrdiff_t>(b), p.lines.begin() + static_cast<std::ptrdiff_t>(e));
            changed = true;
        }
    } else if (!lpString) {
        // Removes the key (every line of the section that sets it).
        if (haveSection) {
            const std::string key = Trim(lpKeyName);
            std::string k, v;
            for (size_t i = e; i-- > b + 1;) {
                if (KeyLine(p.lines[i], &k, &v) && EqualsNoCase(k, key)) {
                    p.lines.erase(p.lines.begin() + static_cast<std::ptrdiff_t>(i));
                    changed = true;
                }
            }
        }
    } else {
        const std::string key = Trim(lpKeyName);
        const std::string line = key + "=" + lpString;
        if (haveSection) {
            size_t at;
            std::string old;
            if (FindKey(p, b, e, key, &at, &old)) {
                std::string k, v;
                KeyLine(p.lines[at], &k, &v);  // keeps the key's own spelling
                if (old != lpString) {
                    p.lines[at] = k + "=" + lpString;
                    changed = true;
                }
            } else {
                // After the section's last line that is not blank.
                size_t pos = e;
                while (pos > b + 1 && Trim(p.lines[pos - 1]).empty()) --pos;
                p.lines.insert(p.lines.begin() + static_cast<std::ptrdiff_t>(pos), line);
                changed = true;
            }
        } else {
            p.lines.push_back("[" + section + "]");
            p.lines.push_back(line);
            changed = true;
        }
    }
    if (!changed) return TRUE;
    DWORD err = Save(p);
    if (err) {
        SetLastError(err);
        return FALSE;
    }
    return TRUE;
}

}  // extern "C"
