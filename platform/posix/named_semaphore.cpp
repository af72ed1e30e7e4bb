// Named semaphores shared between processes, with Windows' lifetime: the object lives while
// any process holds a handle to it, and the first creator after the last holder has gone
// (however it went, a crash included) starts it afresh with its own counts.
//
// Each name has two files in a private folder of the user (under /dev/shm, else /tmp):
//   <key>.count  the count and maximum; every change is made under an exclusive lock on it,
//                which also orders the opening and closing of the object;
//   <key>.life   every process that holds the object keeps a shared lock on it. Only under
//                the count file's lock does anyone try it exclusively: a creator that gets
//                it exclusively knows no one holds the object and initialises the count; a
//                process closing its last handle that gets it exclusively removes both
//                files. The kernel drops a dead process's locks, so a crash gives up the hold.
// The key is the name with every byte outside [A-Za-z0-9_-] written as %XX (a long name
// is cut and completed by a hash), so no name can reach outside the folder.
#include "internal.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

namespace plat {
namespace {

constexpr uint32_t kMagic = 0x534d4550;  // "PEMS"

struct CountData {
    uint32_t magic;
    int32_t count;
    int32_t max;
    uint32_t check;
};

uint32_t CheckOf(const CountData& d) {
    return d.magic ^ static_cast<uint32_t>(d.count) * 2654435761u ^ static_cast<uint32_t>(d.max) * 40503u;
}

int RetryFlock(int fd, int op) {
    int r;
    do {
        r = flock(fd, op);
    } while (r != 0 && errno == EINTR);
    return r;
}

bool ReadData(int fd, CountData* d) {
    ssize_t n = pread(fd, d, sizeof *d, 0);
    return n == static_cast<ssize_t>(sizeof *d) && d->magic == kMagic && d->check == CheckOf(*d) && d->max > 0 &&
           d->count >= 0 && d->count <= d->max;
}

bool WriteData(int fd, int32_t count, int32_t max) {
    CountData d{kMagic, count, max, 0};
    d.check = CheckOf(d);
    return pwrite(fd, &d, sizeof d, 0) == static_cast<ssize_t>(sizeof d);
}

// The folder of the user's named semaphores, opened once; -1 when it cannot be used.
int BaseFolder() {
    static const int fd = [] {
        const char* root = "/dev/shm";
        struct stat st;
        if (stat(root, &st) != 0 || !S_ISDIR(st.st_mode) || access(root, W_OK | X_OK) != 0) root = "/tmp";
        std::string path = std::string(root) + "/plat-sem-" + std::to_string(static_cast<unsigned long>(geteuid()));
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return -1;
        int d = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (d < 0) return -1;
        // Only a folder of our own that no one else can write is trusted.
        if (fstat(d, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 022) != 0) {
            close(d);
            return -1;
        }
        return d;
    }();
    return fd;
}

std::string KeyOf(const char* name) {
    // "Local\" is the session's own namespace, where unprefixed names live too.
    if (strncmp(name, "Local\\", 6) == 0) name += 6;
    static const char hex[] = "0123456789ABCDEF";
    std::string key;
    uint64_t hash = 1469598103934665603ull;
    for (const char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        hash = (hash ^ c) * 1099511628211ull;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') {
            key += static_cast<char>(c);
        } else {
            key += '%';
            key += hex[c >> 4];
            key += hex[c & 15];
        }
    }
    if (key.size() > 200) {
        key.resize(150);
        key += '~';
        for (int i = 60; i >= 0; i -= 4) key += hex[(hash >> i) & 15];
    }
    return key;
}

struct NamedSemaphore : KernelObject {
    NamedSemaphore() : KernelObject(ObjectKind::NamedSemaphore) {}
    ~NamedSemaphore() override;
    std::string key;
    int countFd = -1;
    int lifeFd = -1;

    bool Waitable() const override { return true; }
    bool NeedsPolling() const override { return true; }
    bool IsSignaled() override {
        CountData d;
        if (RetryFlock(countFd, LOCK_SH) != 0) return false;
        bool ok = ReadData(countFd, &d) && d.count > 0;
        RetryFlock(countFd, LOCK_UN);
        return ok;
    }
    // Waits take counts through NamedSemaphoreTryTake.
    void Acquire() override {}

    // Applies change to the count under the file's lock; answers false when it refused.
    template <typename Change>
    bool Update(Change change) {
        if (RetryFlock(countFd, LOCK_EX) != 0) return false;
        CountData d;
        bool ok = ReadData(countFd, &d);
        int32_t count = ok ? d.count : 0;
        ok = ok && change(&count, d.max) && WriteData(countFd, count, d.max);
        RetryFlock(countFd, LOCK_UN);
        return ok;
    }
};

// This process's open named semaphores by key; entries do not own their objects.
std::mutex& LocalLock() {
    static auto* m = new std::mutex;
    return *m;
}
std::map<std::string, NamedSemaphore*>& Local() {
    static auto* m = new std::map<std::string, NamedSemaphore*>;
    return *m;
}

NamedSemaphore::~NamedSemaphore() {
    {
        std::lock_guard<std::mutex> g(LocalLock());
        auto it = Local().find(key);
        if (it != Local().end() && it->second == this) Local().erase(it);
    }
    int dir = BaseFolder();
    if (countFd >= 0 && RetryFlock(countFd, LOCK_EX) == 0) {
        // Taking the life file exclusively drops our shared hold when another holder keeps
        // it; either way this process is letting go.
        if (lifeFd >= 0 && dir >= 0 && flock(lifeFd, LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dir, (key + ".life").c_str(), 0);
            unlinkat(dir, (key + ".count").c_str(), 0);
        }
    }
    if (lifeFd >= 0) close(lifeFd);
    if (countFd >= 0) close(countFd);  // also drops the count file's lock
}

// Opens (and with create, makes) the files of key and takes this process's hold.
// *fresh tells that no one held the object before. Answers a Windows error code.
DWORD OpenFiles(const std::string& key, bool create, LONG initial, LONG maximum, NamedSemaphore* sem, bool* fresh) {
    int dir = BaseFolder();
    if (dir < 0) return ERROR_ACCESS_DENIED;
    const std::string countName = key + ".count";
    const std::string lifeName = key + ".life";
    const int flags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0);
    for (int attempt = 0; attempt < 100; ++attempt) {
        int cfd = openat(dir, countName.c_str(), flags, 0600);
        if (cfd < 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno);
        if (RetryFlock(cfd, LOCK_EX) != 0) {
            DWORD e = ErrorFromErrno(errno);
            close(cfd);
            return e;
        }
        // A closer may have removed the file between our open and our lock: start again
        // with the file now at that name.
        struct stat mine, named;
        if (fstat(cfd, &mine) != 0 || mine.st_nlink == 0 ||
            fstatat(dir, countName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != mine.st_dev ||
            named.st_ino != mine.st_ino) {
            close(cfd);
            continue;
        }
        int lfd = openat(dir, lifeName.c_str(), flags, 0600);
        if (lfd < 0) {
            DWORD e = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ErrorFromErrno(errno);
            if (errno == ENOENT) unlinkat(dir, countName.c_str(), 0);  // left by a crash
            close(cfd);
            return e;
        }
        DWORD result = ERROR_SUCCESS;
        if (flock(lfd, LOCK_EX | LOCK_NB) == 0) {
            // No one holds the object: it starts afresh, or for an open it does not exist.
            if (!create) {
                unlinkat(dir, lifeName.c_str(), 0);
                unlinkat(dir, countName.c_str(), 0);
                result = ERROR_FILE_NOT_FOUND;
            } else if (!WriteData(cfd, initial, maximum)) {
                result = ErrorFromErrno(errno);
            } else {
                *fresh = true;
            }
        } else {
            CountData d;
            if (!ReadData(cfd, &d)) result = ERROR_INVALID_DATA;
            *fresh = false;
        }
        if (result == ERROR_SUCCESS && RetryFlock(lfd, LOCK_SH) != 0) result = ErrorFromErrno(errno);
        RetryFlock(cfd, LOCK_UN);
        if (result != ERROR_SUCCESS) {
            close(lfd);
            close(cfd);
            return result;
        }
        sem->countFd = cfd;
        sem->lifeFd = lfd;
        return ERROR_SUCCESS;
    }
    return ERROR_ACCESS_DENIED;
}

HANDLE OpenOrCreate(const char* name, bool create, LONG initial, LONG maximum) {
    const std::string key = KeyOf(name);
    auto* sem = new NamedSemaphore;
    HANDLE h = nullptr;
    DWORD err = ERROR_SUCCESS;
    {
        std::lock_guard<std::mutex> g(LocalLock());
        auto it = Local().find(key);
        if (it != Local().end() && AddRefIfAlive(it->second)) {
            h = HandleFromObject(it->second);
            err = create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
        } else {
            bool fresh = false;
            err = OpenFiles(key, create, initial, maximum, sem, &fresh);
            if (err == ERROR_SUCCESS) {
                sem->key = key;
                Local()[key] = sem;
                h = HandleFromObject(sem);
                sem = nullptr;
                if (create && !fresh) err = ERROR_ALREADY_EXISTS;
            }
        }
    }
    // An unused object has no key and no files; its end takes the table's lock.
    delete sem;
    SetLastError(err);
    return h;
}

}  // namespace

HANDLE CreateNamedSemaphore(LONG initialCount, LONG maximumCount, const char* name) {
    return OpenOrCreate(name, true, initialCount, maximumCount);
}

bool NamedSemaphoreTryTake(KernelObject* obj) {
    return static_cast<NamedSemaphore*>(obj)->Update([](int32_t* count, int32_t) {
        if (*count <= 0) return false;
        --*count;
        return true;
    });
}

void NamedSemaphoreGiveBack(KernelObject* obj) {
    static_cast<NamedSemaphore*>(obj)->Update([](int32_t* count, int32_t max) {
        if (*count >= max) return false;
        ++*count;
        return true;
    });
}

BOOL NamedSemaphoreRelease(KernelObject* obj, LONG releaseCount, LONG* previousCount) {
    LONG previous = 0;
    bool tooMany = false;
    bool ok = static_cast<NamedSemaphore*>(obj)->Update([&](int32_t* count, int32_t max) {
        previous = *count;
        if (static_cast<int64_t>(*count) + releaseCount > max) {
            tooMany = true;
            return false;
        }
        *count += releaseCount;
        return true;
    });
    if (!ok) {
        SetLastError(tooMany ? ERROR_TOO_MANY_POSTS : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (previousCount) *previousCount = previous;
    NotifyWaiters();
    return TRUE;
}

}  // namespace plat

using namespace plat;

extern "C" {

HANDLE WINAPI OpenSemaphoreA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName) {
    (void)dwDesiredAccess;
    (void)bInheritHandle;
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return OpenOrCreate(lpName, false, 0, 0);
}

}  // extern "C"
