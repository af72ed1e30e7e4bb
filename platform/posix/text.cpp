// Code-page conversion: CP_ACP is code page 936 here, as on a Chinese Windows.
#include "internal.h"

#include <errno.h>
#include <iconv.h>
#include <string.h>

#include <string>
#include <vector>

namespace plat {
namespace {

// Null marks a code page that is not supported; both conversion functions turn it into
// ERROR_INVALID_PARAMETER.
const char* IconvName(UINT cp) {
    switch (cp) {
        case CP_ACP:
        case CP_OEMCP:
        case CP_GBK: return "CP936";
        case CP_UTF8: return "UTF-8";
        default: return nullptr;
    }
}

// Converts with iconv, one failure policy for both directions: an input sequence that does
// not convert either fails the whole call (strict) or is replaced and skipped (unitSize
// bytes for wide input, one byte for narrow input).
bool Convert(const char* from, const char* to, const char* in, size_t inBytes, size_t skipUnit, bool strict,
             const std::string& replacement, std::string* out, bool* usedReplacement) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out->clear();
    char buf[1024];
    char* src = const_cast<char*>(in);
    size_t left = inBytes;
    bool ok = true;
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        // iconv moves src, left and dst forward even when it fails, so what was converted before
        // the failure is appended first and src then stands at the offending sequence.
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out->append(buf, static_cast<size_t>(dst - buf));
        if (r != static_cast<size_t>(-1)) continue;
        // Only buf was full: the next round goes on from src with buf empty again.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a truncated sequence at the end).
        if (strict) {
            ok = false;
            break;
        }
        // The cap keeps left from wrapping below zero. Skipping by the unit can give several
        // replacements for one bad sequence: the cut-off UTF-8 bytes E4 BD are replaced twice,
        // once for each byte.
        size_t skip = skipUnit < left ? skipUnit : left;
        src += skip;
        left -= skip;
        // The replacement is not converted, so callers pass it already encoded in the target
        // encoding.
        out->append(replacement);
        if (usedReplacement) *usedReplacement = true;
    }
    if (ok) {
        char* dst = buf;
        size_t room = sizeof buf;
        // Null input makes iconv write out whatever it still holds. After a strict failure this is
        // left out, as the caller drops the output.
        iconv(cd, nullptr, nullptr, &dst, &room);
        out->append(buf, static_cast<size_t>(dst - buf));
    }
    iconv_close(cd);
    return ok;
}

}  // namespace

// Bytes that do not convert become '?' rather than failing the call, and null gives an empty
// string.
std::string GbkToUtf8(const char* text) {
    if (!text) return std::string();
    std::string out;
    Convert("CP936", "UTF-8", text, strlen(text), 1, false, "?", &out, nullptr);
    return out;
}

}  // namespace plat

using namespace plat;

extern "C" {

UINT WINAPI GetACP(void) { return 936; }

BOOL WINAPI IsDBCSLeadByte(BYTE c) { return c >= 0x81 && c <= 0xFE; }

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
    const char* name = IconvName(CodePage);
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!lpMultiByteStr || cbMultiByte == 0 || cchWideChar < 0 || (cchWideChar > 0 && !lpWideCharStr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A negative length takes in the terminator, and the result then counts it: "AB" gives 3 with
    // -1 but 2 with a length of 2, where no terminator is added.
    size_t inBytes = cbMultiByte < 0 ? strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    std::string wide;
    // Windows replaces what does not convert with U+FFFD (UTF-8) or the code page's
    // default character, '?' (code page 936).
    std::string repl = CodePage == CP_UTF8 ? std::string("\xFD\xFF", 2) : std::string("?\0", 2);
    // Only MB_ERR_INVALID_CHARS makes bad input fail the call. repl holds UTF-16LE bytes, one of
    // them zero for '?', hence its explicit length.
    if (!Convert(name, "UTF-16LE", lpMultiByteStr, inBytes, 1, (dwFlags & MB_ERR_INVALID_CHARS) != 0, repl, &wide,
                 nullptr)) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    size_t units = wide.size() / 2;
    if (cchWideChar == 0) return static_cast<int>(units);
    if (units > static_cast<size_t>(cchWideChar)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Putting each unit together from its low and high byte works for either host byte order: 60
    // 4F becomes 0x4F60. The unsigned casts stop a byte from 0x80 up from spreading its sign into
    // the other bits.
    for (size_t i = 0; i < units; ++i)
        lpWideCharStr[i] = static_cast<WCHAR>(static_cast<unsigned char>(wide[2 * i]) |
                                              (static_cast<unsigned char>(wide[2 * i + 1]) << 8));
    return static_cast<int>(units);
}

// Characters that do not convert never fail this call; they are replaced and reported through
// lpUsedDefaultChar. For UTF-8 both default-character arguments must be null.
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
    (void)dwFlags;
    const char* name = IconvName(CodePage);
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!lpWideCharStr || cchWideChar == 0 || cbMultiByte < 0 || (cbMultiByte > 0 && !lpMultiByteStr) ||
        (CodePage == CP_UTF8 && (lpDefaultChar || lpUsedDefaultChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t units = 0;
    if (cchWideChar < 0) {
        while (lpWideCharStr[units]) ++units;
        ++units;
    } else {
        units = static_cast<size_t>(cchWideChar);
    }
    // The units are laid out low byte first to match the "UTF-16LE" named to iconv below, whatever
    // the host's byte order.
    std::string in(units * 2, '\0');
    for (size_t i = 0; i < units; ++i) {
        in[2 * i] = static_cast<char>(lpWideCharStr[i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(lpWideCharStr[i] >> 8);
    }
    std::string repl = CodePage == CP_UTF8 ? std::string("\xEF\xBF\xBD") : std::string(lpDefaultChar ? lpDefaultChar : "?");
    // UTF-8 is left out because its replacement, U+FFFD, takes three bytes and must stay whole.
    if (CodePage != CP_UTF8 && repl.size() > 1) repl.resize(1);
    bool used = false;
    std::string narrow;
    Convert("UTF-16LE", name, in.data(), in.size(), 2, false, repl, &narrow, &used);
    if (lpUsedDefaultChar) *lpUsedDefaultChar = used ? TRUE : FALSE;
    // The size is in bytes, not characters: U+4F60 with its terminator needs 3 in code page 936
    // and 4 in UTF-8. A buffer that is too small is left untouched.
    if (cbMultiByte == 0) return static_cast<int>(narrow.size());
    if (narrow.size() > static_cast<size_t>(cbMultiByte)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpMultiByteStr, narrow.data(), narrow.size());
    return static_cast<int>(narrow.size());
}

}  // extern "C"
