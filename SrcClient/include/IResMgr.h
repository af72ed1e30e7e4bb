// The resource manager of AssetHub.dll (CGlobal member m_ResMgrHelper): script documents
// (.res) and record files (.rcf).
#ifndef CLIENT_INCLUDE_IRESMGR_H
#define CLIENT_INCLUDE_IRESMGR_H

#include "win32.h"

struct ITrace;
struct IScriptDocument;

// A record file: records found by id, each with its bytes, data blocks and child records.
struct IRecordFile {
    // slot 0: the record with that id, or 0
    virtual UINT_PTR Find(int id) = 0;
    // slot 1
    virtual int Reserved1() = 0;
    // slot 2
    virtual void Release() = 0;
    // slot 3: the record's bytes
    virtual const void* GetData(UINT_PTR record) = 0;
    // slot 4: the record's byte count
    virtual int GetSize(UINT_PTR record) = 0;
    // slot 5
    virtual int Reserved5() = 0;
    // slot 6: the offset of data block i from the record's data
    virtual int GetBlockOffset(UINT_PTR record, int i) = 0;
    // slot 7: the size of data block i (0: none)
    virtual int GetBlockSize(UINT_PTR record, int i) = 0;
    // slot 8
    virtual int GetChildCount(UINT_PTR record) = 0;
    // slot 9: child record i, or 0
    virtual UINT_PTR GetChild(UINT_PTR record, int i) = 0;
};

struct IResMgr {
    // slots 0-1
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    // slot 2: a script document, owned by the caller, or null
    virtual IScriptDocument* LoadDocument(const char* path, int flags, const char* tag) = 0;
    // slot 3
    virtual int Reserved3() = 0;
    // slot 4: a record file, owned by the caller, or null
    virtual IRecordFile* LoadRecordFile(const char* path) = 0;
    // slot 5
    virtual int Reserved5() = 0;
    // slot 6
    virtual void Release() = 0;
};

// Export of AssetHub.dll: (version 5, trace, out manager) -> nonzero on success.
typedef int (*PFN_CreateResMgr)(int version, ITrace* trace, IResMgr** out);

#endif
