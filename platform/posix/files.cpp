// Files and folders: Windows-form paths resolved to host paths, file handles, and the
// folder and attribute functions.
//
// Paths: "\" and "/" both separate components; a leading separator or a drive ("C:\") is
// the root; anything else is relative to the current folder. "." and ".." are applied to
// the text, as Windows does, before the file system is asked. Each component that exists is
// matched without regard to case; from the first one that does not exist, the rest keep
// their given case.
//
// Windows semantics kept on top of POSIX:
//  - FILE_ATTRIBUTE_READONLY is the owner's write permission, and it is enforced here (the
//    process may run with rights that ignore permissions): no write access, no delete, no
//    overwrite of a read-only file.
//  - Share modes are enforced among this process's own handles (and fopen through
//    PlatOpenFile, which shares reading and writing as the C runtime does). Other processes
//    are not seen.
#include "internal.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <vector>

namespace plat {

// Turns Windows-form names into host paths and serves the Windows file calls with POSIX
// descriptors. A path call goes through ResolvePath, checks the result with stat or lstat, acts,
// and turns a failing errno into a Windows code. CreateFileA wraps the descriptor in a FileObject
// and enters it in a list guarded by ShareLock(), which later opens, copies, moves and deletes
// consult for share conflicts. The handle calls reach that object through FileRef, and its
// destructor takes it off the list and closes the descriptor.
bool EqualsNoCase(const char* a, size_t an, const char* b, size_t bn) {
    if (an != bn) return false;
    for (size_t i = 0; i < an;) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        // A lead byte with nothing after it falls through and is compared as a single byte, so the
        // trail byte is not read past the end.
        if (ca >= 0x81 && ca <= 0xFE && i + 1 < an) {
            // A double-byte character: its trail byte may look like a letter, but is not one.
            if (ca != cb || a[i + 1] != b[i + 1]) return false;
            i += 2;
            continue;
        }
        // Only ASCII letters are folded, so the result does not depend on the locale.
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return false;
        ++i;
    }
    return true;
}

namespace {

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Doubles the buffer while getcwd says it is too small, and gives up after a try with 2 MiB. On
// failure errno is left for the caller to read.
bool CurrentHostDir(std::string* out) {
    std::vector<char> buf(512);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            out->assign(buf.data());
            return true;
        }
        if (errno != ERANGE || buf.size() > (1u << 20)) return false;
        buf.resize(buf.size() * 2);
    }
}

// Appends to comps and skips empty parts: "/a//b/" adds "a" and "b".
void SplitHost(const std::string& host, std::vector<std::string>* comps) {
    size_t i = 0;
    while (i < host.size()) {
        size_t j = host.find('/', i);
        if (j == std::string::npos) j = host.size();
        if (j > i) comps->push_back(host.substr(i, j - i));
        i = j + 1;
    }
}

// Windows drops trailing dots and blanks of a component ("name. " is "name").
std::string TrimComponent(const char* p, size_t n) {
    // Both must be kept whole, because the trimming below would reduce them to nothing.
    if ((n == 1 && p[0] == '.') || (n == 2 && p[0] == '.' && p[1] == '.')) return std::string(p, n);
    while (n > 0 && (p[n - 1] == '.' || p[n - 1] == ' ')) --n;
    return std::string(p, n);
}

// The absolute component list of a Windows-form path, "." and ".." applied.
void LexicalComponents(const char* winPath, std::vector<std::string>* comps) {
    const char* p = winPath;
    bool absolute = false;
    // The letter itself is dropped, so all drives share one root. "D:foo" has no separator after
    // the colon and is relative to the current folder, whatever the letter.
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') {
        p += 2;
        absolute = IsSep(*p);
    } else {
        absolute = IsSep(*p);
    }
    if (!absolute) {
        std::string cwd;
        if (CurrentHostDir(&cwd)) SplitHost(cwd, comps);
    }
    while (*p) {
        while (IsSep(*p)) ++p;
        const char* start = p;
        while (*p && !IsSep(*p)) ++p;
        if (p == start) break;
        std::string c = TrimComponent(start, static_cast<size_t>(p - start));
        // A component made only of dots and blanks, such as "...", is empty after trimming and is
        // skipped.
        if (c.empty() || c == ".") continue;
        if (c == "..") {
            // At the root ".." has nothing to remove and stays there: "\..\a" gives "a".
            if (!comps->empty()) comps->pop_back();
            continue;
        }
        comps->push_back(c);
    }
}

bool Exists(const std::string& host) {
    struct stat st;
    // lstat, so a symbolic link counts as present even when its target is missing.
    return lstat(host.c_str(), &st) == 0;
}

// The last component as given (trailing dots and blanks dropped), for renames that change
// only the case of a name.
std::string GivenLastComponent(const char* winPath) {
    // Trailing separators are passed over first: "dir\New.TXT\" gives "New.TXT". A path of
    // separators alone gives an empty string, which MoveFileA refuses.
    const char* end = winPath + strlen(winPath);
    while (end > winPath && IsSep(end[-1])) --end;
    const char* start = end;
    while (start > winPath && !IsSep(start[-1])) --start;
    if (start == winPath + 2 && winPath[1] == ':') return std::string();
    return TrimComponent(start, static_cast<size_t>(end - start));
}

// "/a/b" gives "/a", and "/a" gives "/" and not an empty string.
std::string ParentOf(const std::string& host) {
    size_t slash = host.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return host.substr(0, slash);
}

// A missing file in an existing folder, or a folder on the way that is missing.
DWORD MissingError(const std::string& host) {
    struct stat st;
    // For /a/b/c.txt the answer is "file not found" if /a/b is a folder, otherwise "path not
    // found".
    if (stat(ParentOf(host).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
    return ERROR_PATH_NOT_FOUND;
}

// err must come from the failed call itself; only ENOENT needs the second look at the parent
// folder.
DWORD PathError(const std::string& host, int err) {
    if (err == ENOENT) return MissingError(host);
    return ErrorFromErrno(err);
}

// Only the owner's write bit counts, and a folder is not treated as read-only.
bool ReadOnly(const struct stat& st) { return !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR); }

// ---- share modes ----------------------------------------------------------------------
// Access bits line up with the FILE_SHARE_* bits, so conflicts are bit tests.
constexpr DWORD kAccessRead = FILE_SHARE_READ;
constexpr DWORD kAccessWrite = FILE_SHARE_WRITE;
constexpr DWORD kAccessDelete = FILE_SHARE_DELETE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kDeleteAccess = 0x00010000;  // DELETE
constexpr DWORD kGenericAll = 0x10000000;    // GENERIC_ALL

struct FileObject;

// A plain mutex that its owner cannot take twice. ShareConflictAt and the FileObject destructor
// take it, so neither may run while it is held.
std::mutex& ShareLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}
// Bare pointers that own nothing: an object is entered by CreateFileA and taken out by its own
// destructor.
std::vector<FileObject*>& OpenFiles() {
    static auto* v = new std::vector<FileObject*>;
    return *v;
}

struct FileObject : KernelObject {
    FileObject() : KernelObject(ObjectKind::File) {}
    ~FileObject() override {
        {
            std::lock_guard<std::mutex> g(ShareLock());
            // Taken off the list before the descriptor is closed, so an object on the list still
            // has its file open.
            auto& v = OpenFiles();
            for (size_t i = 0; i < v.size(); ++i)
                if (v[i] == this) {
                    v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        if (fd >= 0) close(fd);
    }
    int fd = -1;
    // Device and inode identify the file, so two spellings or two hard links of one file are
    // checked against each other.
    dev_t dev = 0;
    ino_t ino = 0;
    DWORD access = 0;  // kAccess* bits
    DWORD share = 0;   // FILE_SHARE_* bits
};

// Call with ShareLock() held.
bool ShareConflict(dev_t dev, ino_t ino, DWORD access, DWORD share) {
    for (FileObject* f : OpenFiles()) {
        if (f->dev != dev || f->ino != ino) continue;
        // Tested both ways: the new access against what the open handle shares, then the open
        // handle's access against what the newcomer shares. With a writer open that shares
        // reading, a reader that shares only reading passes the first test and fails the second.
        if ((access & ~f->share & kShareAll) || (f->access & ~share & kShareAll)) return true;
    }
    return false;
}

// Takes the lock itself and gives it back on return, so the answer holds for that moment only. A
// file that cannot be found has no conflict.
bool ShareConflictAt(const std::string& host, DWORD access, DWORD share) {
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return false;
    std::lock_guard<std::mutex> g(ShareLock());
    return ShareConflict(st.st_dev, st.st_ino, access, share);
}

// A file handle's object, held for the length of one call even if another thread closes
// the handle meanwhile.
class FileRef {
public:
    explicit FileRef(HANDLE h) {
        KernelObject* obj = ReferenceFromHandle(h);
        // Handles of other kinds also yield an object; its reference is given back at once and the
        // FileRef tests false. The cast below relies on this check.
        if (obj && obj->kind != ObjectKind::File) {
            Release(obj);
            obj = nullptr;
        }
        m_file = static_cast<FileObject*>(obj);
    }
    ~FileRef() {
        if (m_file) Release(m_file);
    }
    FileRef(const FileRef&) = delete;
    FileRef& operator=(const FileRef&) = delete;
    explicit operator bool() const { return m_file != nullptr; }
    FileObject* operator->() const { return m_file; }

private:
    FileObject* m_file = nullptr;
};

// On false, errno holds the reason and part of the data may already have been written.
bool CopyBytes(int from, int to) {
    char buf[65536];
    for (;;) {
        ssize_t n = read(from, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        // write may take fewer bytes than asked, so the rest of the block is offered again.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(to, buf + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
}

// Copies a regular file's bytes, permissions and times to dst (created or overwritten).
// Answers a Windows error code, 0 on success.
DWORD CopyHostFile(const std::string& src, const std::string& dst, bool failIfExists) {
    int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return PathError(src, errno);
    struct stat st;
    // Opening a folder for reading succeeds on POSIX, so folders have to be turned away here.
    if (fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(in);
        return ERROR_ACCESS_DENIED;
    }
    struct stat dt;
    bool existed = stat(dst.c_str(), &dt) == 0;
    // All of this comes before the target is opened, because O_TRUNC empties the file at that
    // moment.
    if (existed) {
        DWORD err = 0;
        if (failIfExists)
            err = ERROR_FILE_EXISTS;
        else if (dt.st_dev == st.st_dev && dt.st_ino == st.st_ino)
            err = ERROR_SHARING_VIOLATION;  // never truncate the source into itself
        else if (S_ISDIR(dt.st_mode) || ReadOnly(dt))
            err = ERROR_ACCESS_DENIED;
        else if (ShareConflictAt(dst, kAccessWrite, kShareAll))
            err = ERROR_SHARING_VIOLATION;
        if (err) {
            close(in);
            return err;
        }
    }
    // O_EXCL also catches a target that appears between the check above and this open.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    int out = open(dst.c_str(), flags, st.st_mode & 07777);
    if (out < 0) {
        // Saved first, since close may change errno.
        int e = errno;
        close(in);
        return e == EEXIST ? static_cast<DWORD>(ERROR_FILE_EXISTS) : PathError(dst, e);
    }
    bool ok = CopyBytes(in, out);
    int e = errno;
    close(in);
    if (!ok) {
        close(out);
        // A half-written copy is removed only if this call created the file.
        if (!existed) unlink(dst.c_str());
        return ErrorFromErrno(e);
    }
    // The mode given to open is cut by the umask and ignored for an existing file, so it is set
    // again here. A read-only mode does no harm to the descriptor already open for writing.
    fchmod(out, st.st_mode & 07777);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    // Has to follow the last write, which would set the modification time anew.
    futimens(out, times);
    // Some file systems report a failed write only when the file is closed.
    if (close(out) != 0) return ErrorFromErrno(errno);
    return 0;
}

// Returns false so that a BOOL function can set the error and leave in one statement. Functions
// with another failure value, such as INVALID_HANDLE_VALUE, must set the error themselves.
bool Fail(DWORD err) {
    SetLastError(err);
    return false;
}

}  // namespace

std::string ResolvePath(const char* winPath) {
    if (!winPath) return std::string();
    std::vector<std::string> comps;
    LexicalComponents(winPath, &comps);
    std::string lexical;
    for (const std::string& c : comps) lexical += "/" + c;
    if (lexical.empty()) return "/";
    // An exact match wins over other spellings and saves reading the folders.
    if (Exists(lexical)) return lexical;

    std::string cur;
    bool missing = false;
    // Walks down one folder at a time. With /Data/Readme.txt on disk, "\data\README.TXT" gives
    // "/Data/Readme.txt"; "\data\Sub\New.txt" without such a folder gives "/Data/Sub/New.txt".
    for (const std::string& c : comps) {
        std::string cand = cur + "/" + c;
        if (missing || Exists(cand)) {
            cur = cand;
            continue;
        }
        std::string best;
        bool found = false;
        // An empty cur is the root. A folder that cannot be opened counts as having no match.
        if (DIR* d = opendir(cur.empty() ? "/" : cur.c_str())) {
            while (struct dirent* e = readdir(d)) {
                const char* n = e->d_name;
                if (!strcmp(n, ".") || !strcmp(n, "..")) continue;
                if (!EqualsNoCase(n, strlen(n), c.data(), c.size())) continue;
                // Several spellings of one name: take the first in byte order, every time.
                if (!found || strcmp(n, best.c_str()) < 0) best = n;
                found = true;
            }
            closedir(d);
        }
        if (found) {
            cur += "/" + best;
        } else {
            cur = cand;
            missing = true;
        }
    }
    return cur;
}

std::string ToWindowsPath(const std::string& hostPath) {
    std::string w = hostPath;
    for (char& c : w)
        if (c == '/') c = '\\';
    return w;
}

std::string ExecutableFolder() {
    // Worked out on the first call and then kept for the life of the process.
    static const std::string folder = [] {
        std::vector<char> buf(4096);
        for (;;) {
            ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
            if (n < 0) return std::string(".");
            // readlink cuts a long path without saying so and adds no terminator. A completely
            // filled buffer may be a cut one, so it is doubled and read again.
            if (static_cast<size_t>(n) < buf.size()) {
                std::string exe(buf.data(), static_cast<size_t>(n));
                size_t slash = exe.rfind('/');
                return slash == std::string::npos ? std::string(".") : exe.substr(0, slash);
            }
            buf.resize(buf.size() * 2);
        }
    }();
    return folder;
}

}  // namespace plat

using namespace plat;

extern "C" {

PLAT_API FILE* PlatOpenFile(const char* path, const char* mode) {
    if (!path || !mode || !*path || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a')) {
        errno = EINVAL;
        return nullptr;
    }
    // The C runtime's own flags (text mode, commit, caching hints) mean nothing here.
    std::string m;
    // Stops at a comma, where options such as "ccs=" begin: "rt, ccs=UTF-8" becomes "r", and "rb+"
    // stays as it is.
    for (const char* p = mode; *p && *p != ','; ++p)
        if (strchr("rwa+bx", *p)) m.push_back(*p);
    // In glibc "e" opens the file close-on-exec, like the O_CLOEXEC of the other opens here.
    m.push_back('e');
    DWORD access = 0;
    if (mode[0] == 'r') access |= kAccessRead;
    if (mode[0] != 'r') access |= kAccessWrite;
    // A plus sign means both directions, whichever letter comes first.
    if (strchr(m.c_str(), '+')) access |= kAccessRead | kAccessWrite;

    std::string host = ResolvePath(path);
    struct stat st;
    // Only an existing file can be read-only or in conflict; a missing one is left to fopen, which
    // creates it or sets errno.
    if (stat(host.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || ((access & kAccessWrite) && ReadOnly(st))) {
            errno = EACCES;
            return nullptr;
        }
        std::lock_guard<std::mutex> g(ShareLock());
        if (ShareConflict(st.st_dev, st.st_ino, access, FILE_SHARE_READ | FILE_SHARE_WRITE)) {
            errno = EACCES;
            return nullptr;
        }
    }
    return fopen(host.c_str(), m.c_str());
}

// Returns the length without the terminator, or -1 with out untouched if the path and its
// terminator do not fit.
PLAT_API int PlatResolvePath(const char* path, char* out, int cap) {
    if (!path || !out || cap <= 0) return -1;
    std::string host = ResolvePath(path);
    if (host.size() + 1 > static_cast<size_t>(cap)) return -1;
    memcpy(out, host.c_str(), host.size() + 1);
    return static_cast<int>(host.size());
}

DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    std::string cwd;
    if (!CurrentHostDir(&cwd)) {
        SetLastError(ErrorFromErrno(errno));
        return 0;
    }
    std::string win = ToWindowsPath(cwd);
    // Two kinds of result: too small a buffer gives the size needed with the terminator, success
    // gives the length without it. "\home" returns 6 for a buffer of 5 and 5 for a buffer of 6.
    if (!lpBuffer || win.size() + 1 > nBufferLength) return static_cast<DWORD>(win.size() + 1);
    memcpy(lpBuffer, win.c_str(), win.size() + 1);
    return static_cast<DWORD>(win.size());
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
    if (!*lpPathName) return Fail(ERROR_INVALID_NAME);
    std::string host = ResolvePath(lpPathName);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return Fail(PathError(host, errno));
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
    // The current folder belongs to the whole process, so this changes how relative paths resolve
    // in every thread.
    if (chdir(host.c_str()) != 0) return Fail(PathError(host, errno));
    return TRUE;
}

BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES) {
    if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
    if (!*lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string host = ResolvePath(lpPathName);
    if (mkdir(host.c_str(), 0777) != 0) {
        if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
        // mkdir does not create folders on the way, so ENOENT here means that a parent is missing.
        if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
        return Fail(ErrorFromErrno(errno));
    }
    return TRUE;
}

BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName) {
    if (!lpPathName) return Fail(ERROR_INVALID_PARAMETER);
    if (!*lpPathName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string host = ResolvePath(lpPathName);
    struct stat st, cwd;
    // lstat, so a link to a folder is refused below as not being a folder.
    if (lstat(host.c_str(), &st) != 0) return Fail(PathError(host, errno));
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
    // Windows holds the current folder open: it cannot be removed while it is current.
    if (stat(".", &cwd) == 0 && cwd.st_dev == st.st_dev && cwd.st_ino == st.st_ino)
        return Fail(ERROR_SHARING_VIOLATION);
    if (rmdir(host.c_str()) != 0) {
        // POSIX lets rmdir report a folder that is not empty with either value.
        if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
        return Fail(PathError(host, errno));
    }
    return TRUE;
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) {
    if (!lpFileName) return Fail(ERROR_INVALID_PARAMETER);
    if (!*lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string host = ResolvePath(lpFileName);
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return Fail(PathError(host, errno));
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    // The mode of a link says nothing about its target, and unlink removes only the link.
    if (!S_ISLNK(st.st_mode) && ReadOnly(st)) return Fail(ERROR_ACCESS_DENIED);
    // Any open handle that does not share deletion blocks the call. Passing kShareAll means the
    // delete itself objects to nobody.
    if (ShareConflictAt(host, kAccessDelete, kShareAll)) return Fail(ERROR_SHARING_VIOLATION);
    if (unlink(host.c_str()) != 0) return Fail(PathError(host, errno));
    return TRUE;
}

BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
    if (!*lpExistingFileName || !*lpNewFileName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string src = ResolvePath(lpExistingFileName);
    struct stat ss, ds;
    if (lstat(src.c_str(), &ss) != 0) return Fail(PathError(src, errno));
    std::string dst = ResolvePath(lpNewFileName);
    if (lstat(dst.c_str(), &ds) == 0) {
        // A different file under the new name is not overwritten. The same device and inode means
        // the new name resolved to the source itself.
        if (ds.st_dev != ss.st_dev || ds.st_ino != ss.st_ino) return Fail(ERROR_ALREADY_EXISTS);
        // The same file under another spelling: a change of case only.
        std::string given = GivenLastComponent(lpNewFileName);
        if (given.empty()) return Fail(ERROR_ACCESS_DENIED);
        // ResolvePath returned the spelling on disk, so the wanted one is put back: moving "a.txt"
        // to "A.TXT" resolves to /dir/a.txt and is rebuilt as /dir/A.TXT.
        dst = ParentOf(dst) + (ParentOf(dst) == "/" ? "" : "/") + given;
        if (dst == src) return TRUE;
    }
    if (!S_ISDIR(ss.st_mode) && ShareConflictAt(src, kAccessDelete, kShareAll)) return Fail(ERROR_SHARING_VIOLATION);
    // The kernel checks and renames in one step, so a target created after the lstat above is not
    // replaced.
    int r = renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE);
    if (r != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // File systems without no-replace renames: the target was checked above.
        struct stat again;
        if (lstat(dst.c_str(), &again) == 0 && !(again.st_dev == ss.st_dev && again.st_ino == ss.st_ino))
            return Fail(ERROR_ALREADY_EXISTS);
        r = rename(src.c_str(), dst.c_str());
    }
    if (r == 0) return TRUE;
    if (errno == EEXIST || errno == ENOTEMPTY) return Fail(ERROR_ALREADY_EXISTS);
    if (errno == EXDEV) {
        // Another volume: files are copied and the original removed, folders are refused.
        if (S_ISDIR(ss.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
        DWORD err = CopyHostFile(src, dst, true);
        if (err) return Fail(err);
        // The original goes only after the copy has succeeded. If it cannot be removed, the call
        // fails and the copy stays.
        if (unlink(src.c_str()) != 0) return Fail(ErrorFromErrno(errno));
        return TRUE;
    }
    // The source was found earlier, so what is missing is normally the target's folder.
    if (errno == ENOENT || errno == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
    return Fail(ErrorFromErrno(errno));
}

BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    if (!lpExistingFileName || !lpNewFileName) return Fail(ERROR_INVALID_PARAMETER);
    if (!*lpExistingFileName || !*lpNewFileName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string src = ResolvePath(lpExistingFileName);
    std::string dst = ResolvePath(lpNewFileName);
    // Only the source is checked here; CopyHostFile checks the target before it empties it.
    if (ShareConflictAt(src, kAccessRead, kShareAll)) return Fail(ERROR_SHARING_VIOLATION);
    DWORD err = CopyHostFile(src, dst, bFailIfExists != 0);
    if (err) return Fail(err);
    return TRUE;
}

DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName) {
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (!*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string host = ResolvePath(lpFileName);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) {
        SetLastError(PathError(host, errno));
        return INVALID_FILE_ATTRIBUTES;
    }
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    // A plain file has at least this bit, so its attributes are not 0.
    DWORD attrs = FILE_ATTRIBUTE_ARCHIVE;
    if (ReadOnly(st)) attrs |= FILE_ATTRIBUTE_READONLY;
    return attrs;
}

BOOL WINAPI SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
    if (!lpFileName || dwFileAttributes == INVALID_FILE_ATTRIBUTES) return Fail(ERROR_INVALID_PARAMETER);
    if (!*lpFileName) return Fail(ERROR_PATH_NOT_FOUND);
    std::string host = ResolvePath(lpFileName);
    struct stat st;
    if (stat(host.c_str(), &st) != 0) return Fail(PathError(host, errno));
    // Windows keeps the read-only mark of a folder without letting it stop writes into it.
    if (S_ISDIR(st.st_mode)) return TRUE;
    mode_t mode = st.st_mode & 07777;
    // Marking takes away all write bits, unmarking gives back only the owner's: 0664 becomes 0444
    // and then 0644. Other attribute bits are ignored.
    mode_t want = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
    if (want != mode && chmod(host.c_str(), want) != 0) return Fail(PathError(host, errno));
    return TRUE;
}

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                          DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
    if (!lpFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (!*lpFileName) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // May stay 0 for a caller that only asks about the file. The descriptor is then opened
    // read-only, but ReadFile refuses because the read bit is missing here.
    DWORD access = 0;
    if (dwDesiredAccess & (GENERIC_READ | kGenericAll)) access |= kAccessRead;
    if (dwDesiredAccess & (GENERIC_WRITE | kGenericAll)) access |= kAccessWrite;
    if (dwDesiredAccess & (kDeleteAccess | kGenericAll)) access |= kAccessDelete;
    const DWORD disp = dwCreationDisposition;
    // The dispositions run from CREATE_NEW = 1 to TRUNCATE_EXISTING = 5, so two comparisons cover
    // the range.
    if (disp < CREATE_NEW || disp > TRUNCATE_EXISTING || (disp == TRUNCATE_EXISTING && !(access & kAccessWrite))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const bool truncates = disp == CREATE_ALWAYS || disp == TRUNCATE_EXISTING;
    std::string host = ResolvePath(lpFileName);

    // Held from the conflict check until the object is on the list. Otherwise two threads could
    // both pass the check and open the file with modes that exclude each other.
    std::lock_guard<std::mutex> g(ShareLock());
    struct stat st;
    const bool existed = stat(host.c_str(), &st) == 0;
    DWORD err = 0;
    if (existed) {
        if (disp == CREATE_NEW)
            err = ERROR_FILE_EXISTS;
        else if (S_ISDIR(st.st_mode))
            err = ERROR_ACCESS_DENIED;
        else if (((access & kAccessWrite) || truncates) && ReadOnly(st))
            err = ERROR_ACCESS_DENIED;
        else if (ShareConflict(st.st_dev, st.st_ino, access | (truncates ? kAccessWrite : 0), dwShareMode))
            err = ERROR_SHARING_VIOLATION;
    } else if (disp == OPEN_EXISTING || disp == TRUNCATE_EXISTING) {
        // The other three dispositions may create the file, so for them a missing one is no error.
        err = MissingError(host);
    }
    if (err) {
        SetLastError(err);
        return INVALID_HANDLE_VALUE;
    }

    int flags = O_CLOEXEC;
    if ((access & kAccessRead) && (access & kAccessWrite))
        flags |= O_RDWR;
    else if (access & kAccessWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (disp != OPEN_EXISTING && disp != TRUNCATE_EXISTING) flags |= O_CREAT;
    // Makes open fail if another process created the file after the stat above.
    if (disp == CREATE_NEW) flags |= O_EXCL;
    if (truncates) flags |= O_TRUNC;
    // Used only when the file is created. The new descriptor can be written even if the mode is
    // 0444.
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = open(host.c_str(), flags, mode);
    if (fd < 0) {
        SetLastError(errno == EEXIST ? static_cast<DWORD>(ERROR_FILE_EXISTS) : PathError(host, errno));
        return INVALID_HANDLE_VALUE;
    }
    struct stat fst;
    if (fstat(fd, &fst) != 0 || S_ISDIR(fst.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto* f = new FileObject;
    f->fd = fd;
    // Taken from the open descriptor, because the earlier stat may have found no file or a
    // different one.
    f->dev = fst.st_dev;
    f->ino = fst.st_ino;
    f->access = access;
    f->share = dwShareMode & kShareAll;
    OpenFiles().push_back(f);
    // Success still sets the code: it is how the caller learns that CREATE_ALWAYS or OPEN_ALWAYS
    // met an existing file.
    SetLastError(existed && (disp == CREATE_ALWAYS || disp == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return HandleFromObject(f);
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped) {
    // Cleared first, so the early failures below report 0 bytes.
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    FileRef f(hFile);
    if (!f) return Fail(ERROR_INVALID_HANDLE);
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead)) return Fail(ERROR_INVALID_PARAMETER);
    // Asks the handle's own access, since the descriptor may be readable when the handle is not.
    if (!(f->access & kAccessRead)) return Fail(ERROR_ACCESS_DENIED);
    char* p = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    // read may return less than asked, so it repeats until the count is reached or the file ends.
    while (done < nNumberOfBytesToRead) {
        ssize_t n = read(f->fd, p + done, nNumberOfBytesToRead - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Bytes read before the failure are still reported.
            if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
            return Fail(ErrorFromErrno(errno));
        }
        if (n == 0) break;  // end of file: success with what was there
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = done;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped) {
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    FileRef f(hFile);
    if (!f) return Fail(ERROR_INVALID_HANDLE);
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite)) return Fail(ERROR_INVALID_PARAMETER);
    if (!(f->access & kAccessWrite)) return Fail(ERROR_ACCESS_DENIED);
    const char* p = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    // A short write is carried on with the rest, so success means that the full count was written.
    while (done < nNumberOfBytesToWrite) {
        ssize_t n = write(f->fd, p + done, nNumberOfBytesToWrite - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
            return Fail(ErrorFromErrno(errno));
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = done;
    return TRUE;
}

DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
    FileRef f(hFile);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_SET_FILE_POINTER;
    }
    // With a high part the low part is taken as unsigned: high -1 and low -16 give -16, high 0 and
    // low -16 give 4294967280. Without one the low part is a signed distance.
    int64_t dist = lpDistanceToMoveHigh
                       ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*lpDistanceToMoveHigh)) << 32) |
                                              static_cast<uint32_t>(lDistanceToMove))
                       : static_cast<int64_t>(lDistanceToMove);
    int64_t base = 0;
    // The target is worked out here instead of by lseek, so that a negative or overflowing
    // position is refused before the file position moves.
    if (dwMoveMethod == FILE_CURRENT) {
        off_t cur = lseek(f->fd, 0, SEEK_CUR);
        if (cur < 0) {
            SetLastError(ErrorFromErrno(errno));
            return INVALID_SET_FILE_POINTER;
        }
        base = cur;
    } else if (dwMoveMethod == FILE_END) {
        struct stat st;
        if (fstat(f->fd, &st) != 0) {
            SetLastError(ErrorFromErrno(errno));
            return INVALID_SET_FILE_POINTER;
        }
        base = st.st_size;
    } else if (dwMoveMethod != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    int64_t pos;
    if (__builtin_add_overflow(base, dist, &pos)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (pos < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return INVALID_SET_FILE_POINTER;
    }
    if (lseek(f->fd, static_cast<off_t>(pos), SEEK_SET) < 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_SET_FILE_POINTER;
    }
    if (lpDistanceToMoveHigh) *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<uint64_t>(pos) >> 32);
    DWORD low = static_cast<DWORD>(static_cast<uint64_t>(pos) & 0xFFFFFFFFu);
    // At position 4294967295 the low half equals the failure value. The cleared error tells the
    // caller that the call succeeded.
    if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
    return low;
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    FileRef f(hFile);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_FILE_SIZE;
    }
    struct stat st;
    if (fstat(f->fd, &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(st.st_size);
    // A size of 5368709120 is split into high 1 and low 1073741824. Without the pointer the high
    // half is lost.
    if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(size >> 32);
    DWORD low = static_cast<DWORD>(size & 0xFFFFFFFFu);
    // The same ambiguity as in SetFilePointer, settled in the same way.
    if (low == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
    return low;
}

BOOL WINAPI FlushFileBuffers(HANDLE hFile) {
    FileRef f(hFile);
    if (!f) return Fail(ERROR_INVALID_HANDLE);
    if (!(f->access & kAccessWrite)) return Fail(ERROR_ACCESS_DENIED);
    // EINVAL means that this kind of file cannot be synchronized, which counts as success.
    if (fdatasync(f->fd) != 0 && errno != EINVAL) return Fail(ErrorFromErrno(errno));
    return TRUE;
}

BOOL WINAPI SetEndOfFile(HANDLE hFile) {
    FileRef f(hFile);
    if (!f) return Fail(ERROR_INVALID_HANDLE);
    if (!(f->access & kAccessWrite)) return Fail(ERROR_ACCESS_DENIED);
    off_t cur = lseek(f->fd, 0, SEEK_CUR);
    // Cuts or extends the file to the current position, which does not move: at 10 in a file of
    // 100 bytes, 10 remain. An extended part reads as zeros.
    if (cur < 0 || ftruncate(f->fd, cur) != 0) return Fail(ErrorFromErrno(errno));
    return TRUE;
}

}  // extern "C"
