// The packed file systems of PackStore.dll: a pack file or a folder of loose files, handing
// out files that open, read, seek, rewind, name and release.
//
// A file object keeps what it needs of its file system alive: a file may outlive the file
// system that handed it out, and releasing a file system while its files are open is safe.
// Different files may be read on different threads at the same time; one file object is
// used by one thread at a time.
#ifndef CLIENT_INCLUDE_IFILESYSTEM_H
#define CLIENT_INCLUDE_IFILESYSTEM_H

#include "win32.h"

struct ITrace;
struct IResourceManagerII;

// Operations in slot order.
struct IFile {
    // 0: opens the file for reading (mode "rb"; write modes are refused) at position 0;
    // nonzero once it can be read. Opening an open file rewinds it.
    virtual BOOL Open(const char* mode) = 0;
    // 1: nonzero when the file is listed: in the pack, on the disk, or in the download list.
    virtual BOOL IsKnown() = 0;
    // 2: the file's index in the download list; -1 when it has none.
    virtual int GetIndex() = 0;
    // 3: reads exactly count bytes at the position and moves past them. FALSE (nothing
    // read, position kept) when the file is not open, fewer bytes remain or the read fails.
    // A count of 0 reads nothing and answers TRUE.
    virtual BOOL Read(void* buffer, int count) = 0;
    // 4: reads up to count bytes; answers the number read (0 at the end), -1 on failure.
    virtual int ReadPart(void* buffer, int count) = 0;
    // 5: the file's size in bytes; -1 while a loose file is not open.
    virtual int GetSize() = 0;
    // 6: the read position; -1 when the file is not open.
    virtual int GetPosition() = 0;
    // 7: moves the position: origin 0 from the start, 1 from the position, 2 from the end.
    // FALSE (position kept) when the file is not open or the target lies outside 0..size.
    virtual BOOL Seek(LONG offset, int origin) = 0;
    // 8: back to the start.
    virtual void Rewind() = 0;
    // 9: closes the file; it may be opened again.
    virtual void Close() = 0;
    // 10: nonzero while the file is open.
    virtual BOOL IsOpen() = 0;
    // 11: the file's own extra data of its pack entry: sets *data (may be null when only
    // the size is wanted) and answers its size, 0 when there is none. The bytes stay valid
    // while the file object lives.
    virtual int GetExtraData(const void** data) = 0;
    // 12-15
    virtual int Reserved12() = 0;
    virtual int Reserved13() = 0;
    virtual int Reserved14() = 0;
    virtual int Reserved15() = 0;
    // 16: the file's name as its file system knows it (the pack entry's name; for a loose
    // file the name it was asked for, with "\" separators).
    virtual const char* GetName() = 0;
    // 17
    virtual int Reserved17() = 0;
    // 18: closes the file and deletes the object.
    virtual void Release() = 0;
};

// Operations in slot order.
struct IFileSystem {
    // 0: the path the file system was created with.
    virtual const char* GetPath() = 0;
    // 1: a file by name (names are matched without regard to case, "\" and "/" alike), or
    // null when there is none. The file is not open yet. A loose file system also answers
    // a file that is not on the disk yet when the download component lists it.
    virtual IFile* GetFile(const char* path) = 0;
    // 2: number of files of a pack; -1 for a folder (not listed).
    virtual int GetFileCount() = 0;
    // 3: name of the index-th file of a pack, or null.
    virtual const char* GetFileName(int index) = 0;
    // 4: the mode it was created with (FILE_SYSTEM_*).
    virtual int GetMode() = 0;
    // 5: nonzero when GetFile would answer a file for that name.
    virtual BOOL HasFile(const char* path) = 0;
    // 6
    virtual int Reserved6() = 0;
    // 7: closes and releases the file system; its open files stay usable.
    virtual void Release() = 0;
};

#define FILE_SYSTEM_VERSION 1
#define FILE_SYSTEM_LOCAL 0   // a folder of local files
#define FILE_SYSTEM_PACK 1    // a pack file
#define FILE_SYSTEM_FOLDER 2  // a folder of loose (on-demand) files

// Export of PackStore.dll: (version 1, path, mode, trace, out file system, download component
// or null) -> nonzero on success. A pack must open and pass its checks; a folder that is not
// there yet is an empty one. The trace object (may be null: debugger output instead) hears
// why a file system could not be made; it is not kept.
typedef int (*PFN_CreateFileSystem)(int version, const char* path, int mode, ITrace* trace, IFileSystem** out,
                                    IResourceManagerII* download);

#endif
