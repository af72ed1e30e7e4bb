// The resource manager of AssetHub.dll (CGlobal member m_ResMgrHelper): script documents
// (.res) and record files (.rcf).
//
// Record files hold records found by id; each record has its bytes (its data), numbered data
// blocks and child records. A record is named by a handle that stays valid while its file
// lives; 0 is no record. The file format is docs/record-file-format.md. Documents have the
// syntax of docs/script-formats.md and the shape of IScriptDocument (IScriptManager.h).
//
// Operations list their slots in order; no exception leaves any of them. Main thread only.
#ifndef CLIENT_INCLUDE_IRESMGR_H
#define CLIENT_INCLUDE_IRESMGR_H

#include "win32.h"

struct ITrace;
struct IScriptDocument;

// A record file, owned by its caller. Every operation given a handle that is not a record of
// this file answers 0 (null for GetData).
struct IRecordFile {
    // slot 0: the top-level record with that id, or 0
    virtual UINT_PTR Find(int id) = 0;
    // slot 1: the record's id
    virtual int GetId(UINT_PTR record) = 0;
    // slot 2: releases the file; its handles and data pointers go with it
    virtual void Release() = 0;
    // slot 3: the record's bytes (GetSize of them; a record of 0 bytes answers a valid
    // pointer that must not be read)
    virtual const void* GetData(UINT_PTR record) = 0;
    // slot 4: the record's byte count
    virtual int GetSize(UINT_PTR record) = 0;
    // slot 5: the number of the record's data blocks
    virtual int GetBlockCount(UINT_PTR record) = 0;
    // slot 6: the offset of data block i from the record's data (0 or more; the block's
    // GetBlockSize bytes from there are readable)
    virtual int GetBlockOffset(UINT_PTR record, int i) = 0;
    // slot 7: the size of data block i (0: none)
    virtual int GetBlockSize(UINT_PTR record, int i) = 0;
    // slot 8: the number of the record's children
    virtual int GetChildCount(UINT_PTR record) = 0;
    // slot 9: child record i, or 0
    virtual UINT_PTR GetChild(UINT_PTR record, int i) = 0;
};

// The text every LoadDocument caller passes as its third argument; other texts are refused.
#define RESMGR_DOCUMENT_TAG "SDOC"

struct IResMgr {
    // slots 0-1
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    // slot 2: the document at path (Windows form), owned by the caller (IScriptDocument
    // slot 11 releases it), or null when the file is missing or malformed (logged), flags is
    // not 0 or tag is not RESMGR_DOCUMENT_TAG
    virtual IScriptDocument* LoadDocument(const char* path, int flags, const char* tag) = 0;
    // slot 3
    virtual int Reserved3() = 0;
    // slot 4: the record file at path (Windows form), owned by the caller, or null when the
    // file is missing or malformed (logged)
    virtual IRecordFile* LoadRecordFile(const char* path) = 0;
    // slot 5
    virtual int Reserved5() = 0;
    // slot 6: releases the manager; documents and record files it handed out stay usable
    virtual void Release() = 0;
};

// Export of AssetHub.dll: (version 5, trace, out manager) -> nonzero on success.
typedef int (*PFN_CreateResMgr)(int version, ITrace* trace, IResMgr** out);

#endif
