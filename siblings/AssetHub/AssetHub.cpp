// The resource manager: record files (.rcf, docs/record-file-format.md) read whole into memory
// and checked before they are handed out, and script documents (.res) parsed with the script
// manager's parser (docs/script-formats.md). Both belong to the caller, who releases them; they
// outlive the manager. Failures are logged through the trace object given at creation (or to
// the debugger output without one) as "AssetHub: <operation>(<path>) failed: <reason>".
//
// Every manager, record file and document is a stand-in object: the test-control hub lists
// the live ones (StandInLiveCount("AssetHub")) and journals loads and releases.
#include "StandIn.h"

#include "IResMgr.h"
#include "ITrace.h"
#include "RecordFormat.h"
#include "ScriptParser.h"

#include <stdio.h>
#include <string.h>

#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// A null path is written as an empty one, so the operations can report a missing path here as
// well.
void LogFailure(ITrace* trace, const char* operation, const char* path, const std::string& reason) {
    std::string line = std::string("AssetHub: ") + operation + "(" + (path ? path : "") + ") failed: " + reason;
    if (trace) {
        trace->TraceLine(line.c_str(), 0xFF0000, 9, 0, 1, 1);
    } else {
        // Only the debugger output needs its own line break; the trace object gets the bare line.
        line += "\r\n";
        OutputDebugStringA(line.c_str());
    }
}

// Reads a whole file of at most limit bytes.
bool ReadWholeFile(const char* path, size_t limit, std::vector<unsigned char>* out, std::string* error) {
    out->clear();
    FILE* file = (path && *path) ? PlatOpenFile(path, "rb") : nullptr;
    if (!file) {
        *error = "cannot open the file";
        return false;
    }
    unsigned char buffer[65536];
    bool ok = true;
    for (;;) {
        // A short read means the end of the file or an error, and ferror tells which. A file of
        // exactly 65536 bytes takes a second read that returns 0.
        size_t got = fread(buffer, 1, sizeof buffer, file);
        if (got > 0) {
            // Tested before appending, so out never holds more than limit bytes, however long the
            // file is.
            if (out->size() + got > limit) {
                *error = "the file is larger than " + std::to_string(limit) + " bytes";
                ok = false;
                break;
            }
            out->insert(out->end(), buffer, buffer + got);
        }
        if (got < sizeof buffer) {
            if (ferror(file)) {
                *error = "cannot read the file";
                ok = false;
            }
            break;
        }
    }
    fclose(file);
    // A failed read leaves nothing behind that could be taken for a complete file.
    if (!ok) out->clear();
    return ok;
}

// Serves a loaded record file from its raw bytes and its checked layout. A handle is the record's
// index plus one, so that 0 can mean no record: record 0 has handle 1. The getters that take a
// handle go through At or BlockAt and answer 0 or null when the handle or index is out of range.
// The data is not copied, so pointers from GetData last only as long as this object.
class CRecordFile : public IRecordFile, public CStandInObject {
public:
    CRecordFile(std::vector<unsigned char> bytes, recordformat::Layout layout)
        : CStandInObject("AssetHub"), m_bytes(std::move(bytes)), m_layout(std::move(layout)) {
        // Only top-level ids are indexed, and ReadLayout has already refused duplicates among
        // them. Deeper records may repeat an id and are reached through GetChild.
        for (uint32_t i = 0; i < m_layout.topCount; ++i) m_topIndex[m_layout.records[i].id] = i;
    }

    UINT_PTR Find(int id) override {
        auto it = m_topIndex.find(id);
        return it == m_topIndex.end() ? 0 : UINT_PTR(it->second) + 1;
    }
    // A record may itself have the id 0, so this answer alone does not prove the handle invalid.
    int GetId(UINT_PTR record) override {
        const recordformat::Record* r = At(record);
        return r ? r->id : 0;
    }
    void Release() override { Destroy(); }
    const void* GetData(UINT_PTR record) override {
        const recordformat::Record* r = At(record);
        // ReadLayout has checked the range. An empty record may start at the very end of the file,
        // so read no more than GetSize bytes.
        return r ? m_bytes.data() + r->dataOffset : nullptr;
    }
    int GetSize(UINT_PTR record) override {
        const recordformat::Record* r = At(record);
        // Fits an int, because the data lies inside a file of at most 256 MB.
        return r ? int(r->dataSize) : 0;
    }
    int GetBlockCount(UINT_PTR record) override {
        const recordformat::Record* r = At(record);
        return r ? int(r->blockCount) : 0;
    }
    // The offset counts from the record's data, so a block starts at GetData(record) plus this
    // value.
    int GetBlockOffset(UINT_PTR record, int i) override {
        const recordformat::Block* b = BlockAt(record, i);
        return b ? int(b->offset) : 0;
    }
    int GetBlockSize(UINT_PTR record, int i) override {
        const recordformat::Block* b = BlockAt(record, i);
        return b ? int(b->size) : 0;
    }
    int GetChildCount(UINT_PTR record) override {
        const recordformat::Record* r = At(record);
        return r ? int(r->childCount) : 0;
    }
    UINT_PTR GetChild(UINT_PTR record, int i) override {
        const recordformat::Record* r = At(record);
        if (!r || i < 0 || uint32_t(i) >= r->childCount) return 0;
        // Children sit side by side in the record table: with firstChild 5, child 2 is record 7
        // and its handle is 8.
        return UINT_PTR(r->firstChild) + uint32_t(i) + 1;
    }

private:
    const recordformat::Record* At(UINT_PTR record) const {
        // Valid handles run from 1 to the number of records.
        if (record == 0 || record > m_layout.records.size()) return nullptr;
        return &m_layout.records[record - 1];
    }
    const recordformat::Block* BlockAt(UINT_PTR record, int i) const {
        const recordformat::Record* r = At(record);
        if (!r || i < 0 || uint32_t(i) >= r->blockCount) return nullptr;
        // i counts within the record: with firstBlock 10, block 3 is entry 13 of the shared block
        // table.
        return &m_layout.blocks[r->firstBlock + uint32_t(i)];
    }

    std::vector<unsigned char> m_bytes;
    recordformat::Layout m_layout;
    // Maps a top-level id to its record index, not to its handle; Find adds the one.
    std::unordered_map<int, uint32_t> m_topIndex;
};

// A parsed document handed to the caller: the parser's document, deleted with this object.
class CDocument : public IScriptDocument, public CStandInObject {
public:
    explicit CDocument(std::unique_ptr<scriptparse::CScriptDocumentImpl> doc)
        : CStandInObject("AssetHub"), m_doc(std::move(doc)) {}

    const char* GetFileName() override { return m_doc->GetFileName(); }
    IScriptNode* GetRoot() override { return m_doc->GetRoot(); }
    IScriptNode* GetRoot(int index) override { return m_doc->GetRoot(index); }
    int GetRootCount() override { return m_doc->GetRootCount(); }
    IScriptNode* FindRoot(const char* name) override { return m_doc->FindRoot(name); }
    void Release() override { Destroy(); }

private:
    std::unique_ptr<scriptparse::CScriptDocumentImpl> m_doc;
};

// Each public load notes the call and leaves the work to its private Do counterpart. Refusals go
// through Fail, and exceptions from the Do step are caught, so both end as a logged line and a
// null result.
class CResMgr : public IResMgr, public CStandInObject {
public:
    explicit CResMgr(ITrace* trace) : CStandInObject("AssetHub"), m_pTrace(trace) {}
    STANDIN_R(0) STANDIN_R(1)
    IScriptDocument* LoadDocument(const char* path, int flags, const char* tag) override {
        Note("LoadDocument", "path=%s", path ? path : "");
        // Covers the allocations of the whole load; unwinding frees whatever was read or parsed so
        // far.
        try {
            return DoLoadDocument(path, flags, tag);
        } catch (...) {
            LogFailure(m_pTrace, "LoadDocument", path, "out of memory");
            return nullptr;
        }
    }
    STANDIN_R(3)
    IRecordFile* LoadRecordFile(const char* path) override {
        Note("LoadRecordFile", "path=%s", path ? path : "");
        try {
            return DoLoadRecordFile(path);
        } catch (...) {
            LogFailure(m_pTrace, "LoadRecordFile", path, "out of memory");
            return nullptr;
        }
    }
    STANDIN_R(5)
    void Release() override { Destroy(); }

private:
    IScriptDocument* DoLoadDocument(const char* path, int flags, const char* tag) {
        // The arguments are checked before the file is touched, so a wrong flag, tag or extension
        // is reported even when the file does not exist.
        if (!path || !*path) return Fail("LoadDocument", path, "no path given");
        if (flags != 0) return Fail("LoadDocument", path, "unknown flags " + std::to_string(flags));
        if (!tag || strcmp(tag, RESMGR_DOCUMENT_TAG) != 0) return Fail("LoadDocument", path, "unknown document tag");
        if (scriptparse::KindOfPath(path) != scriptparse::ScriptKind::Document)
            return Fail("LoadDocument", path, "not a document (.res or .scp)");
        std::string data;
        std::string error;
        if (!scriptparse::ReadScriptFile(path, &data, &error)) return Fail("LoadDocument", path, error);
        scriptparse::ScriptError parseError;
        std::unique_ptr<scriptparse::CScriptDocumentImpl> doc =
            scriptparse::ParseDocumentScript(data.data(), data.size(), path, &parseError);
        if (!doc) return Fail("LoadDocument", path, parseError.Format());
        // Ownership of the parsed document moves into the object that the caller will release.
        return new CDocument(std::move(doc));
    }

    IRecordFile* DoLoadRecordFile(const char* path) {
        if (!path || !*path) return Fail("LoadRecordFile", path, "no path given");
        std::vector<unsigned char> bytes;
        std::string error;
        // The limit is the one ReadLayout applies, so an oversized file is given up during reading
        // rather than loaded in full first.
        if (!ReadWholeFile(path, recordformat::kMaxFileSize, &bytes, &error)) return Fail("LoadRecordFile", path, error);
        recordformat::Layout layout;
        // CRecordFile indexes the tables and bytes without checking their ranges again, so it must
        // be built only from a layout accepted here.
        if (!recordformat::ReadLayout(bytes.data(), bytes.size(), &layout, &error))
            return Fail("LoadRecordFile", path, error);
        // The moves avoid copying a buffer of up to 256 MB. The layout holds offsets rather than
        // pointers, so it stays valid when the bytes change owner.
        return new CRecordFile(std::move(bytes), std::move(layout));
    }

    // Returning nullptr_t lets one helper end both loads, whose pointer types differ.
    std::nullptr_t Fail(const char* operation, const char* path, const std::string& reason) {
        LogFailure(m_pTrace, operation, path, reason);
        return nullptr;
    }

    // Borrowed from the creator and used whenever a load fails, so it must stay valid as long as
    // loads are made. May be null.
    ITrace* m_pTrace;
};

}  // namespace

MODULE_EXPORT int CreateResMgr(int version, ITrace* trace, IResMgr** out) {
    int mode = StandInFactory("AssetHub", "CreateResMgr", "version=%d trace=0x%llx", version, StandInPtr(trace));
    return StandInHandOut(mode, out, [&] { return new CResMgr(trace); });
}
