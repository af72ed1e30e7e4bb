// Error codes: the calling thread's last error, the system's message texts, the local heap
// that FormatMessageA allocates from, and the mapping of errno values to Windows codes.
#include "internal.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

namespace plat {
namespace {

// Keeps one error code for each thread and turns codes into text and errno values into codes.
// FormatMessageA finds the text in a fixed table, expands it into a string of its own and only
// then touches the caller's memory, either the given buffer or a block from LocalAlloc that the
// caller gives back with LocalFree. The functions here set the error code when they fail and leave
// it alone when they succeed, so a caller can still read the code it asked about.
thread_local DWORD t_lastError = 0;

struct MessageText {
    DWORD code;
    const char* text;
};

// The English texts of the system message table for the codes this layer reports.
const MessageText kMessages[] = {
    {0, "The operation completed successfully.\r\n"},
    {1, "Incorrect function.\r\n"},
    {2, "The system cannot find the file specified.\r\n"},
    {3, "The system cannot find the path specified.\r\n"},
    {4, "The system cannot open the file.\r\n"},
    {5, "Access is denied.\r\n"},
    {6, "The handle is invalid.\r\n"},
    {8, "Not enough memory resources are available to process this command.\r\n"},
    {11, "An attempt was made to load a program with an incorrect format.\r\n"},
    {13, "The data is invalid.\r\n"},
    {14, "Not enough memory resources are available to complete this operation.\r\n"},
    {16, "The directory cannot be removed.\r\n"},
    {17, "The system cannot move the file to a different disk drive.\r\n"},
    {18, "There are no more files.\r\n"},
    {19, "The media is write protected.\r\n"},
    {31, "A device attached to the system is not functioning.\r\n"},
    {32, "The process cannot access the file because it is being used by another process.\r\n"},
    {33, "The process cannot access the file because another process has locked a portion of the file.\r\n"},
    {38, "Reached the end of the file.\r\n"},
    {50, "The request is not supported.\r\n"},
    {80, "The file exists.\r\n"},
    {87, "The parameter is incorrect.\r\n"},
    {109, "The pipe has been ended.\r\n"},
    {112, "There is not enough space on the disk.\r\n"},
    {122, "The data area passed to a system call is too small.\r\n"},
    {123, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {126, "The specified module could not be found.\r\n"},
    {127, "The specified procedure could not be found.\r\n"},
    {131, "An attempt was made to move the file pointer before the beginning of the file.\r\n"},
    {145, "The directory is not empty.\r\n"},
    {161, "The specified path is invalid.\r\n"},
    {170, "The requested resource is in use.\r\n"},
    {183, "Cannot create a file when that file already exists.\r\n"},
    {193, "%1 is not a valid Win32 application.\r\n"},
    {203, "The system could not find the environment option that was entered.\r\n"},
    {206, "The filename or extension is too long.\r\n"},
    {258, "The wait operation timed out.\r\n"},
    {267, "The directory name is invalid.\r\n"},
    {288, "Attempt to release mutex not owned by caller.\r\n"},
    {298, "Too many posts were made to a semaphore.\r\n"},
    {317, "The system cannot find message text for message number 0x%1 in the message file for %2.\r\n"},
    {1004, "Invalid flags.\r\n"},
    {1113, "No mapping for the Unicode character exists in the target multi-byte code page.\r\n"},
    {1460, "This operation returned because the timeout period expired.\r\n"},
};

// Searches from the start, so the table needs no order. Null means the code has no text; the
// pointer returned is to a literal and must not be freed.
const char* FindMessage(DWORD code) {
    for (const MessageText& m : kMessages)
        if (m.code == code) return m.text;
    return nullptr;
}

// Expands the escapes of a message text. Inserts (%1 ...) are kept as they stand with
// FORMAT_MESSAGE_IGNORE_INSERTS; without it they need arguments, which this layer does not
// take, so the call fails. With a maximum width of 0xFF each of the text's own line breaks
// becomes a blank (the trailing one included); only %n breaks remain.
bool Expand(const char* text, DWORD flags, std::string* out) {
    const bool ignoreInserts = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
    // The whole mask is compared, so another width, such as 40, does not wrap the text and leaves
    // its breaks alone.
    const bool noBreaks = (flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == FORMAT_MESSAGE_MAX_WIDTH_MASK;
    out->clear();
    for (const char* p = text; *p; ++p) {
        if (*p == '%') {
            if (ignoreInserts) {
                // Only the percent sign is copied here. The character after it goes through the
                // loop as plain text, so "%1" and also "%n" come out unchanged.
                out->push_back('%');
                continue;
            }
            char c = p[1];
            // %0 ends the message, and whatever follows it is dropped.
            if (c == '0') break;
            // The text of code 193 starts with "%1", so without the ignore flag it ends here and
            // FormatMessageA reports an invalid parameter.
            if (c >= '1' && c <= '9') return false;
            ++p;
            switch (c) {
                case 'n': out->append("\r\n"); break;
                case 'r': out->push_back('\r'); break;
                case 't': out->push_back('\t'); break;
                // A percent sign at the very end: step back, so that the loop's own step lands on
                // the terminator and not beyond it.
                case '\0': --p; break;
                default: out->push_back(c); break;  // %% %. %! and the like: the character itself
            }
            continue;
        }
        if (noBreaks && (*p == '\r' || *p == '\n')) {
            // A CR LF pair counts as one break: "Incorrect function.\r\n" ends in one blank, not
            // two.
            if (*p == '\r' && p[1] == '\n') ++p;
            out->push_back(' ');
            continue;
        }
        out->push_back(*p);
    }
    return true;
}

}  // namespace

// Works from the number alone. Callers that know the path refine the result first, as PathError
// does for ENOENT, where Windows tells a missing file from a missing folder.
DWORD ErrorFromErrno(int err) {
    switch (err) {
        case 0: return ERROR_SUCCESS;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF: return ERROR_INVALID_HANDLE;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
        case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
        case ENOSPC:
        case EDQUOT: return ERROR_DISK_FULL;
        case EROFS: return ERROR_WRITE_PROTECT;
        case EXDEV: return ERROR_NOT_SAME_DEVICE;
        case EBUSY: return ERROR_BUSY;
        case ETXTBSY: return ERROR_SHARING_VIOLATION;
        case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
        case ELOOP: return ERROR_PATH_NOT_FOUND;
        case EPIPE: return ERROR_BROKEN_PIPE;
        case ETIMEDOUT: return ERROR_TIMEOUT;
        case ENOSYS:
        case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
        case EFBIG: return ERROR_DISK_FULL;
        // An unlisted errno still gives a nonzero code, so a failure cannot read as success.
        default: return ERROR_GEN_FAILURE;
    }
}

}  // namespace plat

using namespace plat;

extern "C" {

DWORD WINAPI GetLastError(void) { return t_lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    // Only fixed memory: the handle is the pointer.
    if (uFlags & ~static_cast<UINT>(LMEM_ZEROINIT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // malloc(0) may return null, which would look like a failure, so an empty request gets one
    // byte.
    size_t n = uBytes ? uBytes : 1;
    void* p = (uFlags & LMEM_ZEROINIT) ? calloc(1, n) : malloc(n);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

HLOCAL WINAPI LocalFree(HLOCAL hMem) {
    // The block must come from LocalAlloc, which uses the same C heap. Null does nothing, and the
    // null result below means success.
    free(hMem);
    return nullptr;
}

DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                            DWORD nSize, void* Arguments) {
    (void)lpSource;
    (void)dwLanguageId;
    (void)Arguments;
    // Only the system table is served: a request that also names a string or a module is refused,
    // not answered from the table.
    if (!lpBuffer || (dwFlags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) ||
        !(dwFlags & FORMAT_MESSAGE_FROM_SYSTEM)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char* text = FindMessage(dwMessageId);
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::string out;
    if (!Expand(text, dwFlags, &out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // lpBuffer really is the address of the caller's pointer; nSize is a minimum size.
        size_t cap = out.size() + 1 > nSize ? out.size() + 1 : nSize;
        // "Incorrect function.\r\n" has 21 characters and needs 22 bytes: nSize 0 allocates 22,
        // nSize 100 allocates 100, and both return 21.
        char* mem = static_cast<char*>(LocalAlloc(LMEM_FIXED, cap));
        // LocalAlloc has already set the error, and the caller's pointer is left as it was.
        if (!mem) return 0;
        memcpy(mem, out.c_str(), out.size() + 1);
        *reinterpret_cast<char**>(lpBuffer) = mem;
        return static_cast<DWORD>(out.size());
    }
    // The terminator counts: a text of 21 characters fails with nSize 21 and fits with 22. On
    // failure nothing is written to the buffer.
    if (out.size() + 1 > nSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(lpBuffer, out.c_str(), out.size() + 1);
    return static_cast<DWORD>(out.size());
}

}  // extern "C"
