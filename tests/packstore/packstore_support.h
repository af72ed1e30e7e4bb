// What the PackStore suites share: the module loaded by file name as the client binds it,
// its test controls, a fixture that checks nothing is left alive, and small doubles for the
// trace object and the download component.
#ifndef TESTS_PACKSTORE_PACKSTORE_SUPPORT_H
#define TESTS_PACKSTORE_PACKSTORE_SUPPORT_H

#include "win32.h"

#include "IFileSystem.h"
#include "IResourceManagerII.h"
#include "ITrace.h"
#include "ModuleExports.h"
#include "NullDownload.h"
#include "PackStoreTest.h"
#include "PackWriter.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace packtest {

struct PackStoreApi {
    HMODULE module = nullptr;
    PFN_CreateFileSystem create = nullptr;
    PFN_PackStoreTestReset reset = nullptr;
    PFN_PackStoreTestSetFailCreate setFailCreate = nullptr;
    PFN_PackStoreTestSetMissing setMissing = nullptr;
    PFN_PackStoreTestFailReads failReads = nullptr;
    PFN_PackStoreTestBlockReads blockReads = nullptr;
    PFN_PackStoreTestBlockedReaders blockedReaders = nullptr;
    PFN_PackStoreTestWaitBlocked waitBlocked = nullptr;
    PFN_PackStoreTestCountOpens countOpens = nullptr;
    PFN_PackStoreTestOpenCount openCount = nullptr;
    PFN_PackStoreTestLiveObjects liveObjects = nullptr;
};

inline const PackStoreApi& Api() {
    static PackStoreApi api = [] {
        PackStoreApi a;
        ModuleExports m("PackStore.dll");
        a.module = m.Module();
        m.Get(a.create, "CreateFileSystem");
        m.Get(a.reset, "PackStoreTestReset");
        m.Get(a.setFailCreate, "PackStoreTestSetFailCreate");
        m.Get(a.setMissing, "PackStoreTestSetMissing");
        m.Get(a.failReads, "PackStoreTestFailReads");
        m.Get(a.blockReads, "PackStoreTestBlockReads");
        m.Get(a.blockedReaders, "PackStoreTestBlockedReaders");
        m.Get(a.waitBlocked, "PackStoreTestWaitBlocked");
        m.Get(a.countOpens, "PackStoreTestCountOpens");
        m.Get(a.openCount, "PackStoreTestOpenCount");
        m.Get(a.liveObjects, "PackStoreTestLiveObjects");
        return a;
    }();
    return api;
}

inline PackStoreLive Live() {
    PackStoreLive live{-1, -1, -1};
    Api().liveObjects(&live);
    return live;
}

// Releases through the interface when the holder goes.
struct FileSystemDeleter {
    void operator()(IFileSystem* fs) const {
        if (fs) fs->Release();
    }
};
struct FileDeleter {
    void operator()(IFile* f) const {
        if (f) f->Release();
    }
};
using FileSystemPtr = std::unique_ptr<IFileSystem, FileSystemDeleter>;
using FilePtr = std::unique_ptr<IFile, FileDeleter>;

// CreateFileSystem as the client calls it; null when it fails.
inline FileSystemPtr Create(const std::string& path, int mode, ITrace* trace = nullptr,
                            IResourceManagerII* download = nullptr) {
    IFileSystem* fs = reinterpret_cast<IFileSystem*>(1);
    const int ok = Api().create(FILE_SYSTEM_VERSION, path.c_str(), mode, trace, &fs, download);
    EXPECT_EQ(ok != 0, fs != nullptr) << "result and out-pointer disagree for " << path;
    return FileSystemPtr(ok ? fs : nullptr);
}

// The whole content of a file, read with Open and Read.
inline bool ReadAll(IFile* file, std::string* out) {
    out->clear();
    if (!file->Open("rb")) return false;
    const int size = file->GetSize();
    if (size < 0) return false;
    out->assign(static_cast<size_t>(size), '\0');
    return file->Read(size ? &(*out)[0] : nullptr, size) != FALSE;
}

inline std::string DebugText() {
    const int n = PlatDebugCaptureGet(nullptr, 0);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    PlatDebugCaptureGet(&text[0], n + 1);
    text.resize(static_cast<size_t>(n));
    return text;
}

// Bytes of a repeatable pseudo-random content.
inline std::string PatternBytes(size_t size, unsigned seed) {
    std::string s(size, '\0');
    unsigned state = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        s[i] = static_cast<char>(state >> 16);
    }
    return s;
}

// A trace object that keeps its lines.
class CRecordingTrace : public ITrace {
public:
    struct Line {
        std::string text;
        DWORD colour;
        int level;
    };
    int SetLevel(int level) override { return level; }
    int GetLevel() override { return 0; }
    BOOL TraceText(const char* text, DWORD colour, int level, int, BOOL, BOOL) override {
        return TraceLine(text, colour, level, 0, TRUE, TRUE);
    }
    BOOL TraceLine(const char* text, DWORD colour, int level, int, BOOL, BOOL) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_lines.push_back(Line{text ? text : "", colour, level});
        return TRUE;
    }
    HWND GetWindow() override { return nullptr; }
    void Flush() override {}
    void Release() override {}
    std::vector<Line> Lines() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_lines;
    }

private:
    std::mutex m_lock;
    std::vector<Line> m_lines;
};

// A download component that lists some paths (by their ending, without regard to case).
class CListingDownload : public testsupport::NullDownload {
public:
    void List(const std::string& ending, int index) { m_list.emplace_back(Fold(ending), index); }
    int FindIndex(const char* path) override {
        const std::string p = Fold(path ? path : "");
        for (const auto& e : m_list)
            if (p.size() >= e.first.size() && p.compare(p.size() - e.first.size(), e.first.size(), e.first) == 0)
                return e.second;
        return -1;
    }

private:
    static std::string Fold(std::string s) {
        for (char& c : s) {
            if (c == '/') c = '\\';
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return s;
    }
    std::vector<std::pair<std::string, int>> m_list;
};

// Every test runs in its own scratch folder with the switches lifted and the debugger output
// captured, and must leave no file system, file or pack behind.
class PackStoreFixture : public ::testing::Test {
protected:
    explicit PackStoreFixture(const char* scratch = "packstore") : m_scratch(scratch) {}

    void SetUp() override {
        ASSERT_NE(Api().module, nullptr) << "PackStore.dll did not load";
        ASSERT_NE(Api().create, nullptr) << "no export CreateFileSystem";
        ASSERT_NE(Api().liveObjects, nullptr);
        Api().reset();
        PlatDebugCaptureBegin();
        PlatDebugCaptureClear();
    }

    void TearDown() override {
        Api().reset();
        PlatDebugCaptureEnd();
        const PackStoreLive live = Live();
        EXPECT_EQ(live.fileSystems, 0);
        EXPECT_EQ(live.files, 0);
        EXPECT_EQ(live.packs, 0);
    }

    // Writes a pack of the given files into the scratch folder.
    std::string WritePack(const std::string& name, const std::vector<packwriter::PackFile>& files) {
        packwriter::CPackWriter writer;
        for (const auto& f : files) EXPECT_TRUE(writer.Add(f.name, f.data, f.extra)) << f.name;
        std::string error;
        EXPECT_TRUE(writer.WriteTo(name, &error)) << error;
        return name;
    }

    testsupport::ScratchDir m_scratch;
};

}  // namespace packtest

#endif
