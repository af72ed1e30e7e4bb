// The micro client's download component: files of a download list are "downloaded" from a
// local source folder into the client's folder, after a delay on GetTickCount, and reported
// as done. See FetchkitTest.h for the list, the address form, the request record and the
// test controls.
//
// One state per process under one lock: the list, the requests and the switches. The
// component object is the front the host holds; it journals its life (factory, window,
// address, shut-down, release) in the stand-ins' hub and counts its other calls here.
#include "StandIn.h"

#include "FetchkitTest.h"
#include "IResourceManagerII.h"
#include "platform_ext.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

// Plays a downloader by copying files on disk. A request names a list entry by index, gets a
// handle and waits; once its delay has passed, a pump copies the file from source to target, marks
// the request done or failed and queues its handle as a report. There is no thread or timer: the
// pump runs inside HasFile and GetRequestState, or from the test controls when manual pumping is
// on. The component objects share one state, so a control acts on whichever of them the host
// holds, and helpers marked as locked expect the caller to hold its mutex.
struct CRequest {
    int index;
    int priority;
    DWORD made;
    DWORD delay;
    int state;
};

struct CState {
    std::mutex lock;
    std::vector<std::string> entries;  // as given (Windows form)
    std::string source;
    std::string target;  // empty: the current folder
    // Copied into each request as it is made, so a change affects later requests only.
    DWORD delay = 0;
    bool manualPump = false;
    bool refuseAll = false;
    std::set<int> refused;
    // Finished requests stay here until FetchkitTestReset, so their state can still be asked for.
    std::map<int, CRequest> requests;  // by handle
    int nextHandle = 1;
    // Handles of finished requests, failed ones included, in the order they finished.
    std::deque<int> reports;
    // Counts attempts, also those that were refused or had an index outside the list.
    std::map<int, int> requestCounts;  // by index
    int calls[FETCHKIT_CALL_KINDS] = {};
    int counters[3] = {};
    struct Download {
        int values[4];  // bytes done, parts done, bytes in all, parts in all
    };
    std::vector<Download> downloads;  // the list of slot 30 (FetchkitTestSetDownload)
};

// Lives as long as the library is loaded.
CState& State() {
    static CState state;
    return state;
}

// Brings a path to the form FindIndex compares: "./Data/A.dds" becomes "data\a.dds". Null gives an
// empty string.
std::string Normalised(const char* path) {
    std::string s = path ? path : "";
    for (char& c : s) {
        if (c == '/') c = '\\';
        // ASCII only: double-byte characters keep their bytes.
        if (static_cast<unsigned char>(c) < 0x80) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    while (s.compare(0, 2, ".\\") == 0) s.erase(0, 2);
    return s;
}

// An empty folder leaves the name as it is, which makes it relative to the current folder.
std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '\\' || folder.back() == '/') return folder + name;
    return folder + "\\" + name;
}

bool IsFolder(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// A missing path is neither a file nor a folder, so this and IsFolder can both answer false.
bool IsFile(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Under the lock: reads <folder>\filelist.txt into the list.
bool LoadList(CState& s, const std::string& folder) {
    FILE* f = PlatOpenFile(Join(folder, "filelist.txt").c_str(), "rb");
    if (!f) return false;
    // Gathered apart from the state, so a list that cannot be opened leaves the old entries and
    // source in place.
    std::vector<std::string> entries;
    std::string line;
    int ch;
    bool tooLong = false;
    // Ends one line: trims the CR and trailing blanks, then lists it unless it is empty or was too
    // long. It also resets both for the next line.
    auto take = [&]() {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        if (!line.empty() && !tooLong) entries.push_back(line);
        line.clear();
        tooLong = false;
    };
    while ((ch = fgetc(f)) != EOF) {
        if (ch == '\n') {
            take();
        } else if (line.size() < MAX_PATH - 1) {
            line.push_back(static_cast<char>(ch));
        } else {
            tooLong = true;  // a path that could never be made is not listed
        }
    }
    // The last line may have no newline; after a final newline this adds nothing.
    take();
    fclose(f);
    s.entries.swap(entries);
    s.source = folder;
    return true;
}

// Makes every folder on the way to the file path.
void MakeFolders(const std::string& filePath) {
    // Each separator ends one folder, so parents are made before their children and the file name
    // itself is never made a folder. For "C:\a\b\f.txt" the part "C:" is skipped, then "C:\a" and
    // "C:\a\b" are made if missing. Starting at 1 passes over a leading separator.
    for (size_t i = 1; i < filePath.size(); ++i) {
        if (filePath[i] == '\\' || filePath[i] == '/') {
            std::string part = filePath.substr(0, i);
            if (!part.empty() && part.back() != ':' && !IsFolder(part)) CreateDirectoryA(part.c_str(), nullptr);
        }
    }
}

// Under the lock: copies the request's file and reports it.
void CompleteLocked(CState& s, int handle, CRequest& r) {
    bool ok = false;
    // The index is checked again because the list may have been replaced or emptied since the
    // request was made; such a request ends as failed.
    if (r.index >= 0 && r.index < static_cast<int>(s.entries.size())) {
        const std::string& entry = s.entries[r.index];
        std::string from = Join(s.source, entry);
        std::string to = s.target.empty() ? entry : Join(s.target, entry);
        MakeFolders(to);
        // FALSE lets the copy replace a file that is already there.
        ok = CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
    }
    r.state = ok ? FETCHKIT_STATE_DONE : FETCHKIT_STATE_FAILED;
    // A failure is reported too; the request's state tells the two apart.
    s.reports.push_back(handle);
}

int PumpLocked(CState& s) {
    DWORD now = GetTickCount();
    int n = 0;
    for (auto& kv : s.requests) {
        CRequest& r = kv.second;
        // The unsigned difference stays right when the tick count wraps: made at 0xFFFFFFF0 and
        // pumped at 0x10, the age is 0x20, 32 ms. The map is walked by handle, so requests that
        // fall due together are reported in the order they were made. Completing one does not
        // change the map, which keeps the loop valid.
        if (r.state == FETCHKIT_STATE_WAITING && now - r.made >= r.delay) {
            CompleteLocked(s, kv.first, r);
            ++n;
        }
    }
    return n;
}

class CDownload : public IResourceManagerII, public CStandInObject {
public:
    CDownload() : CStandInObject("Fetchkit"), m_bShutdown(false) {}
    STANDIN_R(0)
    int SetServerAddress(const char* address) override {
        Note("SetServerAddress", "address=%s", address ? address : "");
        // Must run before the lock below is taken, since Count with -1 locks the same
        // non-recursive mutex itself.
        Count(-1);
        std::string a = address ? address : "";
        // The rest after the prefix is taken as a folder path. An address without the prefix
        // becomes empty and so ends with an empty list.
        if (a.compare(0, 7, "http://") == 0) a.erase(0, 7);
        else a.clear();
        size_t colon = a.rfind(':');
        if (colon != std::string::npos) {
            bool digits = colon + 1 < a.size();
            for (size_t i = colon + 1; i < a.size(); ++i)
                if (!isdigit(static_cast<unsigned char>(a[i]))) digits = false;
            if (digits) a.erase(colon);
        }
        CState& s = State();
        std::lock_guard<std::mutex> g(s.lock);
        // Any failure empties the list and the source, yet the answer is 1 all the same. Requests
        // already made are kept.
        if (a.empty() || !IsFolder(a) || !LoadList(s, a)) {
            s.entries.clear();
            s.source.clear();
        }
        return 1;
    }
    void Shutdown() override {
        Note("Shutdown");
        std::lock_guard<std::mutex> g(State().lock);
        // Later calls still work as before; the flag only makes Count record them as made after
        // shut-down.
        m_bShutdown = true;
    }
    STANDIN_R(3)
    int FindIndex(const char* path) override {
        CState& s = State();
        std::lock_guard<std::mutex> g(s.lock);
        Count(FETCHKIT_CALL_FINDINDEX);
        std::string p = Normalised(path);
        if (p.empty()) return -1;
        // An entry matches the whole path or its tail from a separator on: "c:\game\data\a.dds"
        // finds "data\a.dds", but "olddata\a.dds" does not. The first match in list order wins.
        for (size_t i = 0; i < s.entries.size(); ++i) {
            std::string e = Normalised(s.entries[i].c_str());
            if (p == e || (p.size() > e.size() && p.compare(p.size() - e.size(), e.size(), e) == 0 &&
                           p[p.size() - e.size() - 1] == '\\'))
                return static_cast<int>(i);
        }
        return -1;
    }
    BYTE HasFile(int index) override {
        CState& s = State();
        std::lock_guard<std::mutex> g(s.lock);
        Count(FETCHKIT_CALL_HASFILE);
        // Pumping first lets a download that has just fallen due be seen by this same call.
        if (!s.manualPump) PumpLocked(s);
        if (index < 0 || index >= static_cast<int>(s.entries.size())) return 0;
        const std::string& entry = s.entries[index];
        return IsFile(s.target.empty() ? entry : Join(s.target, entry)) ? 1 : 0;
    }
    int RequestDownload(int index, HWND, int priority, int, int) override {
        CState& s = State();
        std::lock_guard<std::mutex> g(s.lock);
        Count(FETCHKIT_CALL_REQUEST);
        // Counted ahead of the checks, so refused attempts show in FetchkitTestRequestCount.
        ++s.requestCounts[index];
        if (index < 0 || index >= static_cast<int>(s.entries.size())) return -1;
        if (s.refuseAll || s.refused.count(index)) return -1;
        if (!IsFile(Join(s.source, s.entries[index]))) return -1;
        // Handles start at 1 and are not shared: asking twice for one index makes two requests
        // with two handles.
        int handle = s.nextHandle++;
        s.requests[handle] = CRequest{index, priority, GetTickCount(), s.delay, FETCHKIT_STATE_WAITING};
        return handle;
    }
    STANDIN_R(7) STANDIN_R(8) STANDIN_R(9) STANDIN_R(10) STANDIN_R(11) STANDIN_R(12) STANDIN_R(13)
    int GetRequestState(int request, void* record) override {
        CState& s = State();
        std::lock_guard<std::mutex> g(s.lock);
        Count(FETCHKIT_CALL_STATE);
        if (!s.manualPump) PumpLocked(s);
        auto it = s.requests.find(request);
        // An unknown handle answers 0 and leaves the record untouched.
        if (it == s.requests.end() || !record) return 0;
        unsigned char* out = static_cast<unsigned char*>(record);
        // The caller's buffer must hold FETCHKIT_RECORD_SIZE bytes. Bytes not filled below read as
        // zero.
        memset(out, 0, FETCHKIT_RECORD_SIZE);
        const CRequest& r = it->second;
        int32_t v = r.index;
        memcpy(out, &v, 4);
        if (r.index >= 0 && r.index < static_cast<int>(s.entries.size())) {
            const std::string& e = s.entries[r.index];
            // At most 259 bytes of the path are copied, so the zero from the memset ends it.
            // Entries from FetchkitTestAddFile have no length limit of their own.
            memcpy(out + 4, e.c_str(), e.size() < 259 ? e.size() : 259);
        }
        v = r.priority;
        // The fields go in by memcpy because the record is a plain byte buffer with no promise of
        // alignment.
        memcpy(out + FETCHKIT_RECORD_PRIORITY, &v, 4);
        v = request;
        memcpy(out + FETCHKIT_RECORD_HANDLE, &v, 4);
        v = r.state;
        memcpy(out + FETCHKIT_RECORD_STATE, &v, 4);
        return 1;
    }
    STANDIN_R(15) STANDIN_R(16) STANDIN_R(17) STANDIN_R(18) STANDIN_R(19) STANDIN_R(20)
    int InstallFile(int index, const char*, int flags) override {
        Note("InstallFile", "index=%d flags=%d", index, flags);
        Count(-1);
        return 1;
    }
    STANDIN_R(22) STANDIN_R(23)
    int SetNotifyWindow(HWND window) override {
        Note("SetNotifyWindow", "window=0x%llx", StandInPtr(window));
        Count(-1);
        return 1;
    }
    int QueryFolder(int) override { return 0; }
    int InstallFolder(int index, const char*, int flags) override {
        Note("InstallFolder", "index=%d flags=%d", index, flags);
        Count(-1);
        return 1;
    }
    STANDIN_R(27) STANDIN_R(28) STANDIN_R(29)
    int GetDownloads(void* out, int capacity, int kind) override {
        Count(-1);
        CState& s = State();
        std::lock_guard<std::mutex> g(s.lock);
        if (!out || capacity <= 0 || kind != FETCHKIT_DOWNLOAD_KIND) return 0;
        // capacity counts entries, not bytes: the buffer needs capacity times DOWNLOAD_ENTRY_SIZE.
        // Entries that do not fit are left out, and the answer is the number written.
        const int n = int(s.downloads.size()) < capacity ? int(s.downloads.size()) : capacity;
        BYTE* bytes = static_cast<BYTE*>(out);
        for (int k = 0; k < n; ++k) {
            BYTE* entry = bytes + size_t(k) * DOWNLOAD_ENTRY_SIZE;
            memset(entry, 0, DOWNLOAD_ENTRY_SIZE);
            memcpy(entry, s.downloads[size_t(k)].values, sizeof s.downloads[size_t(k)].values);
        }
        return n;
    }
    STANDIN_R(31) STANDIN_R(32) STANDIN_R(33)
    void SetCounter(int kind, int total) override {
        CState& s = State();
        std::lock_guard<std::mutex> g(s.lock);
        Count(FETCHKIT_CALL_SETCOUNTER);
        // A kind outside 0..2 is counted as a call but stores nothing.
        if (kind >= 0 && kind < 3) s.counters[kind] = total;
    }

    void Free() { Destroy(); }

private:
    // Counts a call (kind -1: only the check after shut-down). Takes the lock itself when the
    // caller does not hold it.
    void Count(int kind) {
        CState& s = State();
        if (kind < 0) {
            std::lock_guard<std::mutex> g(s.lock);
            if (m_bShutdown) ++s.calls[FETCHKIT_CALL_AFTER_SHUTDOWN];
            return;
        }
        // For these kinds the caller must already hold the state's lock, which also covers
        // m_bShutdown.
        ++s.calls[kind];
        if (m_bShutdown) ++s.calls[FETCHKIT_CALL_AFTER_SHUTDOWN];
    }

    bool m_bShutdown;  // under the state's lock
};

}  // namespace

MODULE_EXPORT IResourceManagerII* GetResourceManagerII(void) {
    int mode = StandInFactory("Fetchkit", "GetResourceManagerII", "");
    if (mode == STANDIN_FAIL) return nullptr;
    // Every call makes a new object with its own shut-down flag, in front of the shared state.
    return new CDownload();
}

MODULE_EXPORT void ReleaseResourceManagerII(IResourceManagerII* component) {
    if (!component) return;
    // The cast holds only for objects that GetResourceManagerII handed out.
    static_cast<CDownload*>(component)->Free();
}

// ---- test controls ---------------------------------------------------------------------------

MODULE_EXPORT void FetchkitTestReset(void) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.entries.clear();
    s.source.clear();
    s.target.clear();
    s.delay = 0;
    s.manualPump = false;
    s.refuseAll = false;
    s.refused.clear();
    s.requests.clear();
    // Handles start over, so one kept from before the reset may name a new request. The shut-down
    // flag belongs to the component and is not reset.
    s.nextHandle = 1;
    s.reports.clear();
    s.requestCounts.clear();
    for (int& c : s.calls) c = 0;
    for (int& c : s.counters) c = 0;
    s.downloads.clear();
}

MODULE_EXPORT int FetchkitTestSetDownload(int index, int done, int parts, int total, int totalParts) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    if (index < 0) {
        s.downloads.clear();
        return 0;
    }
    // Entries can be overwritten or appended but not leave a gap: with 2 in the list, index 2
    // appends and answers 3, while index 4 answers -1.
    if (index > int(s.downloads.size()) || index >= 4096) return -1;
    if (index == int(s.downloads.size())) s.downloads.push_back({});
    CState::Download& d = s.downloads[size_t(index)];
    d.values[0] = done;
    d.values[1] = parts;
    d.values[2] = total;
    d.values[3] = totalParts;
    return int(s.downloads.size());
}

MODULE_EXPORT int FetchkitTestSetSource(const char* folder) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // Takes a bare folder, without the address prefix. On failure the old list stays, unlike in
    // SetServerAddress.
    return folder && LoadList(s, folder) ? 1 : 0;
}

MODULE_EXPORT int FetchkitTestAddFile(const char* path) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // Stored untrimmed and without looking for the file; RequestDownload checks that it exists in
    // the source.
    s.entries.push_back(path ? path : "");
    return static_cast<int>(s.entries.size()) - 1;
}

MODULE_EXPORT void FetchkitTestSetTarget(const char* folder) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.target = folder ? folder : "";
}

MODULE_EXPORT void FetchkitTestSetDelay(unsigned int ms) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.delay = ms;
}

MODULE_EXPORT void FetchkitTestSetManualPump(int on) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    s.manualPump = on != 0;
}

MODULE_EXPORT void FetchkitTestRefuse(int index, int on) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // Index -1 stands for the whole list, and switching it off also forgets the indices refused
    // one by one. Requests already waiting are not affected.
    if (index == -1) {
        s.refuseAll = on != 0;
        if (!on) s.refused.clear();
    } else if (on) {
        s.refused.insert(index);
    } else {
        s.refused.erase(index);
    }
}

MODULE_EXPORT int FetchkitTestPump(void) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // Works whether or not manual pumping is on and still respects each delay. The count includes
    // failed copies.
    return PumpLocked(s);
}

MODULE_EXPORT int FetchkitTestComplete(int handle) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    auto it = s.requests.find(handle);
    if (it == s.requests.end() || it->second.state != FETCHKIT_STATE_WAITING) return 0;
    // Finishes the request without waiting for its delay. The answer is 1 even if the copy fails;
    // the request's state shows that.
    CompleteLocked(s, handle, it->second);
    return 1;
}

MODULE_EXPORT int FetchkitTestTakeReport(void) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // Does not pump, so a request that is due but not yet pumped gives no report. Handles are
    // positive, so -1 cannot be mistaken for one.
    if (s.reports.empty()) return -1;
    int h = s.reports.front();
    s.reports.pop_front();
    return h;
}

MODULE_EXPORT int FetchkitTestRequestCount(int index) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // Index -1 asks for the total over all indices, including attempts outside the list.
    if (index != -1) {
        auto it = s.requestCounts.find(index);
        return it == s.requestCounts.end() ? 0 : it->second;
    }
    int n = 0;
    for (auto& kv : s.requestCounts) n += kv.second;
    return n;
}

MODULE_EXPORT int FetchkitTestWaitingCount(void) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    // Also without pumping: requests past their delay still count as waiting until a pump finishes
    // them.
    int n = 0;
    for (auto& kv : s.requests)
        if (kv.second.state == FETCHKIT_STATE_WAITING) ++n;
    return n;
}

MODULE_EXPORT int FetchkitTestCalls(int kind) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    return kind >= 0 && kind < FETCHKIT_CALL_KINDS ? s.calls[kind] : 0;
}

MODULE_EXPORT int FetchkitTestCounter(int kind) {
    CState& s = State();
    std::lock_guard<std::mutex> g(s.lock);
    return kind >= 0 && kind < 3 ? s.counters[kind] : 0;
}
