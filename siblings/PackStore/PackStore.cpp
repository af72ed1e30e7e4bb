// PackStore: the packed file systems. CreateFileSystem makes one over a pack file (mode 1,
// format in docs/pack-format.md) or over a folder of loose files (modes 0 and 2).
//
// A pack is held by a CPackArchive: the open pack file, its checked directory and the lock
// that serialises seeks and reads of the one handle. The file system and every file it
// hands out share the archive (shared ownership), so files outlive their file system and
// reads of different files of one pack may come from different threads. A loose file opens
// its own handle through the platform (CreateFileA: Windows-form paths, case-insensitive).
//
// Every number of a pack is checked against the real file size before it is used (see
// PackFormat.cpp); a pack that fails a check is refused with a line saying why, through the
// trace object when one is given, else to the debugger output. Reads never go past a file's
// size. No exception leaves an interface.
//
// Like the plain stand-ins, the module journals its factory calls and the release of its file
// systems in the stand-in hub and follows the hub's mode for "PackStore" (fail, raise, or
// succeed without a file system), so that the host's binder can be tested through it.
#include "win32.h"

#include "IFileSystem.h"
#include "IResourceManagerII.h"
#include "ITrace.h"
#include "PackFormat.h"
#include "PackStoreTest.h"
#include "StandIn.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PACKSTORE_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PACKSTORE_LSAN 1
#endif
#endif
#if defined(PACKSTORE_LSAN) && !defined(_WIN32)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

constexpr DWORD kErrorColour = 0xFF0000;
constexpr int kErrorLevel = 9;

std::atomic<int> g_liveFileSystems(0);
std::atomic<int> g_liveFiles(0);
std::atomic<int> g_livePacks(0);
std::atomic<int> g_failCreate(0);

std::string Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list again;
    va_copy(again, args);
    const int n = vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        vsnprintf(&text[0], text.size(), fmt, again);
        text.resize(static_cast<size_t>(n));
    }
    va_end(again);
    return text;
}

// One error line, through the trace object when there is one, else to the debugger.
void Report(ITrace* trace, const std::string& text) {
    if (trace) {
        try {
            trace->TraceLine(text.c_str(), kErrorColour, kErrorLevel, 0, TRUE, TRUE);
            return;
        } catch (...) {
        }
    }
    const std::string line = text + "\r\n";
    OutputDebugStringA(line.c_str());
}

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// A path or name in the form the switches compare: "\" separators, single runs, folded case.
std::string MatchKey(const char* text) {
    std::string out;
    if (!text) return out;
    const size_t length = strlen(text);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLeadByte(c) && i + 1 < length) {
            out += text[i];
            out += text[i + 1];
            ++i;
            continue;
        }
        if (c == '/' || c == '\\') {
            if (out.empty() || out.back() != '\\') out += '\\';
            continue;
        }
        out += static_cast<char>(c);
    }
    while (out.size() > 1 && out.back() == '\\') out.pop_back();
    return packformat::FoldCase(out);
}

std::string JoinKey(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (a.back() == '\\') return a + b;
    return a + "\\" + b;
}

// A Windows-form path that does not lie under the current folder: "\x", "/x", "C:".
bool IsAbsolutePath(const char* path) {
    if (path[0] == '\\' || path[0] == '/') return true;
    return ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
}

// ---- test switches ----------------------------------------------------------------------

struct Rule {
    std::string pattern;  // MatchKey of the name; empty: every file
    int missing = PACKSTORE_PRESENT;
    int readsLeft = -1;   // -1: reads not failed
    bool block = false;
    int opens = 0;
};

template <typename T>
T* KeepForProcess(T* object) {
#if defined(PACKSTORE_LSAN) && !defined(_WIN32)
    __lsan_ignore_object(object);
#endif
    return object;
}

class CControls {
public:
    static CControls& Get() {
        // Never destroyed: worker threads may still read. It outlives the library when the
        // library is unloaded, so the leak checker is told it is kept on purpose.
        static CControls* controls = KeepForProcess(new CControls);
        return *controls;
    }

    void Reset() {
        std::lock_guard<std::mutex> g(m_lock);
        m_rules.clear();
        m_any.store(false);
        m_totalOpens = 0;
        m_cv.notify_all();
    }

    void SetMissing(const char* name, int how) {
        std::lock_guard<std::mutex> g(m_lock);
        Find(name).missing = (how == PACKSTORE_ABSENT || how == PACKSTORE_UNOPENABLE) ? how : PACKSTORE_PRESENT;
    }
    void FailReads(const char* name, int afterReads) {
        std::lock_guard<std::mutex> g(m_lock);
        Find(name).readsLeft = afterReads < 0 ? -1 : afterReads;
    }
    void BlockReads(const char* name, int on) {
        std::lock_guard<std::mutex> g(m_lock);
        Find(name).block = on != 0;
        m_cv.notify_all();
    }
    void CountOpens(const char* name) {
        std::lock_guard<std::mutex> g(m_lock);
        Find(name).opens = 0;
    }
    int OpenCount(const char* name) {
        std::lock_guard<std::mutex> g(m_lock);
        if (!name) return m_totalOpens;
        const std::string pattern = MatchKey(name);
        for (const Rule& r : m_rules)
            if (r.pattern == pattern) return r.opens;
        return -1;
    }
    int BlockedReaders() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_blocked;
    }
    bool WaitBlocked(int count, unsigned int timeoutMs) {
        std::unique_lock<std::mutex> g(m_lock);
        return m_cv.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return m_blocked >= count; });
    }

    // The missing state of a file (PACKSTORE_*).
    int Missing(const std::string& key) {
        if (!m_any.load(std::memory_order_acquire)) return PACKSTORE_PRESENT;
        std::lock_guard<std::mutex> g(m_lock);
        int how = PACKSTORE_PRESENT;
        for (const Rule& r : m_rules)
            if (r.missing > how && Matches(r.pattern, key)) how = r.missing;
        return how;
    }

    void CountOpen(const std::string& key) {
        std::lock_guard<std::mutex> g(m_lock);
        ++m_totalOpens;
        for (Rule& r : m_rules)
            if (Matches(r.pattern, key)) ++r.opens;
    }

    // Before a read of a file: waits while a switch blocks it; false when the read is to fail.
    bool BeforeRead(const std::string& key) {
        if (!m_any.load(std::memory_order_acquire)) return true;
        std::unique_lock<std::mutex> g(m_lock);
        if (Blocked(key)) {
            ++m_blocked;
            m_cv.notify_all();
            m_cv.wait(g, [&] { return !Blocked(key); });
            --m_blocked;
            m_cv.notify_all();
        }
        bool ok = true;
        for (Rule& r : m_rules) {
            if (r.readsLeft < 0 || !Matches(r.pattern, key)) continue;
            if (r.readsLeft == 0)
                ok = false;
            else
                --r.readsLeft;
        }
        return ok;
    }

private:
    static bool Matches(const std::string& pattern, const std::string& key) {
        if (pattern.empty() || pattern == key) return true;
        return key.size() > pattern.size() && key[key.size() - pattern.size() - 1] == '\\' &&
               key.compare(key.size() - pattern.size(), pattern.size(), pattern) == 0;
    }
    bool Blocked(const std::string& key) const {
        for (const Rule& r : m_rules)
            if (r.block && Matches(r.pattern, key)) return true;
        return false;
    }
    Rule& Find(const char* name) {
        const std::string pattern = name ? MatchKey(name) : std::string();
        m_any.store(true, std::memory_order_release);
        for (Rule& r : m_rules)
            if (r.pattern == pattern) return r;
        m_rules.emplace_back();
        m_rules.back().pattern = pattern;
        return m_rules.back();
    }

    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<Rule> m_rules;
    std::atomic<bool> m_any{false};
    int m_totalOpens = 0;
    int m_blocked = 0;
};

// ---- shared parts -----------------------------------------------------------------------

// An open pack: its handle, its directory and the lock of the handle.
class CPackArchive {
public:
    CPackArchive(std::string path, HANDLE handle, packformat::Directory directory)
        : m_path(std::move(path)), m_key(MatchKey(m_path.c_str())), m_handle(handle), m_dir(std::move(directory)) {
        ++g_livePacks;
    }
    ~CPackArchive() {
        CloseHandle(m_handle);
        --g_livePacks;
    }
    CPackArchive(const CPackArchive&) = delete;
    CPackArchive& operator=(const CPackArchive&) = delete;

    const std::string& Path() const { return m_path; }
    const std::string& Key() const { return m_key; }
    const packformat::Directory& Dir() const { return m_dir; }

    // The entry of a name, or -1.
    int FindEntry(const char* name) const {
        std::string cleaned;
        if (!name || !packformat::CleanName(name, strlen(name), &cleaned)) return -1;
        auto it = m_dir.index.find(packformat::FoldCase(cleaned));
        return it == m_dir.index.end() ? -1 : static_cast<int>(it->second);
    }

    // Reads count bytes at an offset of the pack file (the caller has bounded them).
    bool ReadAt(uint32_t offset, void* buffer, uint32_t count) {
        std::lock_guard<std::mutex> g(m_lock);
        if (SetFilePointer(m_handle, static_cast<LONG>(offset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
            GetLastError() != NO_ERROR)
            return false;
        DWORD got = 0;
        return ReadFile(m_handle, buffer, count, &got, nullptr) && got == count;
    }

private:
    const std::string m_path;
    const std::string m_key;
    HANDLE m_handle;
    std::mutex m_lock;
    const packformat::Directory m_dir;
};

// The folder of a loose file system.
struct CFolderRoot {
    std::string folder;  // without a trailing separator
    IResourceManagerII* download = nullptr;
    int mode = FILE_SYSTEM_LOCAL;
};

// ---- files ------------------------------------------------------------------------------

// What pack files and loose files share: the position, the bounds and the switches.
class CFileBase : public IFile {
public:
    CFileBase(std::string name, std::string key) : m_name(std::move(name)), m_key(std::move(key)) { ++g_liveFiles; }
    virtual ~CFileBase() { --g_liveFiles; }

    BOOL Open(const char* mode) override {
        try {
            if (mode && (strchr(mode, 'w') || strchr(mode, 'a') || strchr(mode, '+'))) return FALSE;
            std::lock_guard<std::mutex> g(m_lock);
            CloseLocked();
            if (CControls::Get().Missing(m_key) != PACKSTORE_PRESENT) return FALSE;
            if (!OpenLocked()) return FALSE;
            m_open = true;
            m_pos = 0;
            CControls::Get().CountOpen(m_key);
            return TRUE;
        } catch (...) {
            return FALSE;
        }
    }

    BOOL Read(void* buffer, int count) override {
        if (count < 0 || (!buffer && count > 0)) return FALSE;
        try {
            {
                std::lock_guard<std::mutex> g(m_lock);
                if (!m_open) return FALSE;
                if (count == 0) return TRUE;
                if (static_cast<int64_t>(count) > static_cast<int64_t>(m_size) - m_pos) return FALSE;
            }
            if (!CControls::Get().BeforeRead(m_key)) return FALSE;
            std::lock_guard<std::mutex> g(m_lock);
            if (!m_open || static_cast<int64_t>(count) > static_cast<int64_t>(m_size) - m_pos) return FALSE;
            if (!ReadLocked(m_pos, buffer, static_cast<uint32_t>(count))) return FALSE;
            m_pos += count;
            return TRUE;
        } catch (...) {
            return FALSE;
        }
    }

    int ReadPart(void* buffer, int count) override {
        if (count < 0 || (!buffer && count > 0)) return -1;
        try {
            {
                std::lock_guard<std::mutex> g(m_lock);
                if (!m_open) return -1;
                if (count == 0 || m_pos >= m_size) return 0;
            }
            if (!CControls::Get().BeforeRead(m_key)) return -1;
            std::lock_guard<std::mutex> g(m_lock);
            if (!m_open) return -1;
            const uint32_t n = static_cast<uint32_t>(std::min<int64_t>(count, static_cast<int64_t>(m_size) - m_pos));
            if (n == 0) return 0;
            if (!ReadLocked(m_pos, buffer, n)) return -1;
            m_pos += n;
            return static_cast<int>(n);
        } catch (...) {
            return -1;
        }
    }

    int GetSize() override {
        std::lock_guard<std::mutex> g(m_lock);
        return SizeLocked();
    }

    int GetPosition() override {
        std::lock_guard<std::mutex> g(m_lock);
        return m_open ? static_cast<int>(m_pos) : -1;
    }

    BOOL Seek(LONG offset, int origin) override {
        std::lock_guard<std::mutex> g(m_lock);
        if (!m_open) return FALSE;
        int64_t base;
        switch (origin) {
        case 0: base = 0; break;
        case 1: base = m_pos; break;
        case 2: base = m_size; break;
        default: return FALSE;
        }
        const int64_t target = base + static_cast<int64_t>(offset);
        if (target < 0 || target > static_cast<int64_t>(m_size)) return FALSE;
        m_pos = target;
        return TRUE;
    }

    void Rewind() override {
        std::lock_guard<std::mutex> g(m_lock);
        if (m_open) m_pos = 0;
    }

    void Close() override {
        std::lock_guard<std::mutex> g(m_lock);
        CloseLocked();
    }

    BOOL IsOpen() override {
        std::lock_guard<std::mutex> g(m_lock);
        return m_open ? TRUE : FALSE;
    }

    int GetExtraData(const void** data) override {
        if (data) *data = nullptr;
        return 0;
    }

    int Reserved12() override { return 0; }
    int Reserved13() override { return 0; }
    int Reserved14() override { return 0; }
    int Reserved15() override { return 0; }
    const char* GetName() override { return m_name.c_str(); }
    int Reserved17() override { return 0; }

    void Release() override {
        {
            std::lock_guard<std::mutex> g(m_lock);
            CloseLocked();
        }
        delete this;
    }

protected:
    // Called with m_lock held. OpenLocked sets m_size.
    virtual bool OpenLocked() = 0;
    virtual void CloseHandleLocked() {}
    virtual bool ReadLocked(int64_t pos, void* buffer, uint32_t count) = 0;
    virtual int SizeLocked() { return m_open ? static_cast<int>(m_size) : -1; }

    void CloseLocked() {
        CloseHandleLocked();
        m_open = false;
        m_pos = 0;
    }

    std::mutex m_lock;
    const std::string m_name;
    const std::string m_key;  // MatchKey of the full path, for the switches
    bool m_open = false;
    uint32_t m_size = 0;
    int64_t m_pos = 0;
};

class CPackFile final : public CFileBase {
public:
    CPackFile(std::shared_ptr<CPackArchive> archive, uint32_t entry)
        : CFileBase(archive->Dir().entries[entry].name,
                    JoinKey(archive->Key(), archive->Dir().entries[entry].key)),
          m_archive(std::move(archive)),
          m_entry(m_archive->Dir().entries[entry]) {
        m_size = m_entry.dataSize;
    }

    BOOL IsKnown() override { return TRUE; }
    int GetIndex() override { return -1; }

    int GetExtraData(const void** data) override {
        if (data) *data = m_entry.extraSize ? m_archive->Dir().bytes.data() + m_entry.extraOffset : nullptr;
        return static_cast<int>(m_entry.extraSize);
    }

protected:
    bool OpenLocked() override { return true; }
    bool ReadLocked(int64_t pos, void* buffer, uint32_t count) override {
        // dataOffset + dataSize lies within the pack (checked at its opening), pos + count
        // within dataSize (checked by the caller).
        return m_archive->ReadAt(m_entry.dataOffset + static_cast<uint32_t>(pos), buffer, count);
    }
    int SizeLocked() override { return static_cast<int>(m_entry.dataSize); }

private:
    const std::shared_ptr<CPackArchive> m_archive;
    const packformat::Entry& m_entry;
};

class CLooseFile final : public CFileBase {
public:
    CLooseFile(std::shared_ptr<const CFolderRoot> root, std::string name, std::string path, int index)
        : CFileBase(std::move(name), MatchKey(path.c_str())),
          m_root(std::move(root)),
          m_path(std::move(path)),
          m_index(index) {}

    BOOL IsKnown() override {
        if (m_index >= 0) return TRUE;
        const DWORD attrs = GetFileAttributesA(m_path.c_str());
        return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
    }
    int GetIndex() override { return m_index; }

protected:
    bool OpenLocked() override {
        HANDLE h = CreateFileA(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD high = 0;
        const DWORD low = GetFileSize(h, &high);
        if ((low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0 || low > 0x7FFFFFFFu) {
            CloseHandle(h);
            return false;
        }
        m_handle = h;
        m_size = low;
        return true;
    }
    void CloseHandleLocked() override {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }
    bool ReadLocked(int64_t pos, void* buffer, uint32_t count) override {
        if (SetFilePointer(m_handle, static_cast<LONG>(pos), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
            GetLastError() != NO_ERROR)
            return false;
        DWORD got = 0;
        return ReadFile(m_handle, buffer, count, &got, nullptr) && got == count;
    }

private:
    const std::shared_ptr<const CFolderRoot> m_root;
    const std::string m_path;
    const int m_index;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// ---- file systems -----------------------------------------------------------------------

class CFileSystemBase : public IFileSystem {
public:
    CFileSystemBase(std::string path, int mode) : m_path(std::move(path)), m_mode(mode) { ++g_liveFileSystems; }
    virtual ~CFileSystemBase() {
        StandInUntrack(this);
        --g_liveFileSystems;
    }
    const char* GetPath() override { return m_path.c_str(); }
    int GetMode() override { return m_mode; }
    int Reserved6() override { return 0; }
    void Release() override {
        StandInNote("PackStore", "ReleaseFileSystem", "path=%s", m_path.c_str());
        delete this;
    }

protected:
    const std::string m_path;
    const int m_mode;
};

class CPackFileSystem final : public CFileSystemBase {
public:
    CPackFileSystem(std::string path, std::shared_ptr<CPackArchive> archive)
        : CFileSystemBase(std::move(path), FILE_SYSTEM_PACK), m_archive(std::move(archive)) {}

    IFile* GetFile(const char* path) override {
        try {
            const int entry = m_archive->FindEntry(path);
            if (entry < 0) return nullptr;
            const std::string key = JoinKey(m_archive->Key(), m_archive->Dir().entries[entry].key);
            if (CControls::Get().Missing(key) == PACKSTORE_ABSENT) return nullptr;
            return new CPackFile(m_archive, static_cast<uint32_t>(entry));
        } catch (...) {
            return nullptr;
        }
    }
    int GetFileCount() override { return static_cast<int>(m_archive->Dir().entries.size()); }
    const char* GetFileName(int index) override {
        if (index < 0 || static_cast<size_t>(index) >= m_archive->Dir().entries.size()) return nullptr;
        return m_archive->Dir().entries[index].name.c_str();
    }
    BOOL HasFile(const char* path) override {
        try {
            const int entry = m_archive->FindEntry(path);
            if (entry < 0) return FALSE;
            const std::string key = JoinKey(m_archive->Key(), m_archive->Dir().entries[entry].key);
            return CControls::Get().Missing(key) != PACKSTORE_ABSENT;
        } catch (...) {
            return FALSE;
        }
    }

private:
    const std::shared_ptr<CPackArchive> m_archive;
};

class CFolderFileSystem final : public CFileSystemBase {
public:
    CFolderFileSystem(std::string path, std::shared_ptr<const CFolderRoot> root)
        : CFileSystemBase(std::move(path), root->mode), m_root(std::move(root)) {}

    IFile* GetFile(const char* path) override {
        try {
            std::string name, full;
            int index = -1;
            if (!Locate(path, &name, &full, &index)) return nullptr;
            return new CLooseFile(m_root, std::move(name), std::move(full), index);
        } catch (...) {
            return nullptr;
        }
    }
    int GetFileCount() override { return -1; }
    const char* GetFileName(int) override { return nullptr; }
    BOOL HasFile(const char* path) override {
        try {
            std::string name, full;
            int index = -1;
            return Locate(path, &name, &full, &index) ? TRUE : FALSE;
        } catch (...) {
            return FALSE;
        }
    }

private:
    // Resolves a name: a relative one under the folder, an absolute path as it stands. Answers
    // whether a file is there (on the disk, or listed by the download component).
    bool Locate(const char* path, std::string* name, std::string* full, int* index) {
        if (!path || !*path) return false;
        if (IsAbsolutePath(path)) {
            *name = path;
            for (char& c : *name)
                if (c == '/') c = '\\';
            *full = *name;
        } else {
            if (!packformat::CleanName(path, strlen(path), name)) return false;
            *full = m_root->folder + "\\" + *name;
        }
        if (CControls::Get().Missing(MatchKey(full->c_str())) == PACKSTORE_ABSENT) return false;
        *index = -1;
        if (m_root->download) {
            try {
                *index = m_root->download->FindIndex(full->c_str());
            } catch (...) {
                *index = -1;
            }
            if (*index < 0) *index = -1;
        }
        if (*index >= 0) return true;
        const DWORD attrs = GetFileAttributesA(full->c_str());
        return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
    }

    const std::shared_ptr<const CFolderRoot> m_root;
};

// ---- creation ---------------------------------------------------------------------------

CFileSystemBase* OpenPack(const char* path, ITrace* trace) {
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        Report(trace, Format("PackStore: can not open pack file [%s] (error %lu)", path,
                             static_cast<unsigned long>(GetLastError())));
        return nullptr;
    }
    // The handle goes to the archive once the pack is found sound; until then this closes it.
    struct HandleGuard {
        HANDLE h;
        ~HandleGuard() {
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        }
    } guard{h};
    auto refuse = [&](const std::string& why) -> CFileSystemBase* {
        Report(trace, Format("PackStore: refused pack file [%s]: %s", path, why.c_str()));
        return nullptr;
    };

    DWORD high = 0;
    const DWORD low = GetFileSize(h, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return refuse("its size can not be read");
    const uint64_t fileSize = (static_cast<uint64_t>(high) << 32) | low;

    unsigned char header[packformat::kHeaderSize] = {};
    DWORD got = 0;
    if (!ReadFile(h, header, sizeof header, &got, nullptr)) return refuse("its header can not be read");
    packformat::Header info;
    std::string why = packformat::CheckHeader(header, got, fileSize, &info);
    if (!why.empty()) return refuse(why);

    std::string dirBytes(info.dirSize, '\0');
    if (info.dirSize != 0) {
        if (SetFilePointer(h, static_cast<LONG>(info.dirOffset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
            GetLastError() != NO_ERROR)
            return refuse("its directory can not be reached");
        if (!ReadFile(h, &dirBytes[0], info.dirSize, &got, nullptr) || got != info.dirSize)
            return refuse("its directory can not be read");
    }
    packformat::Directory dir;
    why = packformat::ParseDirectory(info, std::move(dirBytes), fileSize, &dir);
    if (!why.empty()) return refuse(why);

    auto archive = std::make_shared<CPackArchive>(path, h, std::move(dir));
    guard.h = INVALID_HANDLE_VALUE;
    return new CPackFileSystem(path, std::move(archive));
}

CFileSystemBase* OpenFolder(const char* path, int mode, ITrace* trace, IResourceManagerII* download) {
    std::string folder = path;
    for (char& c : folder)
        if (c == '/') c = '\\';
    while (folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':') folder.pop_back();
    // A folder that is not there (yet) is an empty one: its files are found once they are
    // made or downloaded. A file in its place is refused.
    const DWORD attrs = GetFileAttributesA(folder.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        Report(trace, Format("PackStore: [%s] is a file, not a folder", path));
        return nullptr;
    }
    auto root = std::make_shared<CFolderRoot>();
    root->folder = std::move(folder);
    root->download = download;
    root->mode = mode;
    return new CFolderFileSystem(path, std::move(root));
}

}  // namespace

// CreateFileSystem(1, path, mode, trace, &file system, download component or null): mode 1
// opens a pack file; modes 0 (local files) and 2 (on-demand files) a folder of loose files.
MODULE_EXPORT int CreateFileSystem(int version, const char* path, int mode, ITrace* trace, IFileSystem** out,
                                   IResourceManagerII* download) {
    if (out) *out = nullptr;
    // May raise StandInException in the hub's raise mode: that one is meant to reach the caller.
    const int hubMode =
        StandInFactory("PackStore", "CreateFileSystem", "version=%d path=%s mode=%d trace=0x%llx download=0x%llx",
                       version, path ? path : "(null)", mode, StandInPtr(trace), StandInPtr(download));
    if (!out) return 0;
    if (hubMode == STANDIN_FAIL) return 0;
    try {
        if (version != FILE_SYSTEM_VERSION) {
            Report(trace, Format("PackStore: CreateFileSystem: unsupported version %d", version));
            return 0;
        }
        if (!path || !*path) {
            Report(trace, "PackStore: CreateFileSystem: no path given");
            return 0;
        }
        if (g_failCreate.load()) {
            Report(trace, Format("PackStore: CreateFileSystem [%s]: refused by the test switch", path));
            return 0;
        }
        CFileSystemBase* fs = nullptr;
        switch (mode) {
        case FILE_SYSTEM_PACK: fs = OpenPack(path, trace); break;
        case FILE_SYSTEM_LOCAL:
        case FILE_SYSTEM_FOLDER: fs = OpenFolder(path, mode, trace, download); break;
        default:
            Report(trace, Format("PackStore: CreateFileSystem [%s]: unknown mode %d", path, mode));
            return 0;
        }
        if (!fs) return 0;
        if (hubMode == STANDIN_PARTIAL) {
            delete fs;
            return 1;
        }
        StandInTrack("PackStore", fs);
        *out = fs;
        return 1;
    } catch (...) {
        Report(trace, "PackStore: CreateFileSystem: out of memory");
        return 0;
    }
}

// ---- test controls ----------------------------------------------------------------------

MODULE_EXPORT void PackStoreTestReset(void) {
    g_failCreate.store(0);
    CControls::Get().Reset();
}
MODULE_EXPORT void PackStoreTestSetFailCreate(int fail) { g_failCreate.store(fail); }
MODULE_EXPORT void PackStoreTestSetMissing(const char* name, int how) { CControls::Get().SetMissing(name, how); }
MODULE_EXPORT void PackStoreTestFailReads(const char* name, int afterReads) {
    CControls::Get().FailReads(name, afterReads);
}
MODULE_EXPORT void PackStoreTestBlockReads(const char* name, int on) { CControls::Get().BlockReads(name, on); }
MODULE_EXPORT int PackStoreTestBlockedReaders(void) { return CControls::Get().BlockedReaders(); }
MODULE_EXPORT int PackStoreTestWaitBlocked(int count, unsigned int timeoutMs) {
    return CControls::Get().WaitBlocked(count, timeoutMs) ? 1 : 0;
}
MODULE_EXPORT void PackStoreTestCountOpens(const char* name) { CControls::Get().CountOpens(name); }
MODULE_EXPORT int PackStoreTestOpenCount(const char* name) { return CControls::Get().OpenCount(name); }
MODULE_EXPORT void PackStoreTestLiveObjects(PackStoreLive* out) {
    if (!out) return;
    out->fileSystems = g_liveFileSystems.load();
    out->files = g_liveFiles.load();
    out->packs = g_livePacks.load();
}
