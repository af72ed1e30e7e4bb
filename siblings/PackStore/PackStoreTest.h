// Test controls of the PackStore stand-in, exported beside CreateFileSystem. Tests look them
// up with GetProcAddress on the loaded "PackStore.dll", under the names of the functions
// below (the PFN_ types are their pointer types).
//
// Switches name files by a name or path, matched without regard to case, "\" and "/" alike:
// a switch applies to every file whose full path (the pack or folder path, "\", the file's
// name) equals the given text or ends with "\" and the text. So "12.sfp" names that file in
// every file system, "bmp.fsp\12.sfp" only the one in bmp.fsp. A null name means every file.
#ifndef SIBLINGS_PACKSTORE_PACKSTORETEST_H
#define SIBLINGS_PACKSTORE_PACKSTORETEST_H

#include "IFileSystem.h"

// PackStoreTestSetMissing: how a named file goes missing.
#define PACKSTORE_PRESENT 0     // as it really is (lifts the switch)
#define PACKSTORE_ABSENT 1      // GetFile and HasFile answer none
#define PACKSTORE_UNOPENABLE 2  // GetFile answers a known file whose Open fails

// Objects of this module alive now.
struct PackStoreLive {
    int fileSystems;  // file systems not yet released
    int files;        // file objects not yet released
    int packs;        // pack files held open (by a file system or by the files of one)
};

// Lifts every switch, forgets every count and wakes every blocked reader.
typedef void (*PFN_PackStoreTestReset)(void);
// While fail is nonzero, CreateFileSystem refuses (with its error line).
typedef void (*PFN_PackStoreTestSetFailCreate)(int fail);
// how: PACKSTORE_PRESENT, PACKSTORE_ABSENT or PACKSTORE_UNOPENABLE.
typedef void (*PFN_PackStoreTestSetMissing)(const char* name, int how);
// afterReads >= 0: that many more reads (Read or ReadPart calls that would read bytes) of the
// named files succeed, then every one fails. -1 lifts the switch.
typedef void (*PFN_PackStoreTestFailReads)(const char* name, int afterReads);
// on nonzero: a read of a named file waits, before it reads, until the switch is lifted (or
// PackStoreTestReset). The file's other operations and other files are not held up.
typedef void (*PFN_PackStoreTestBlockReads)(const char* name, int on);
// Readers waiting in a blocked read now.
typedef int (*PFN_PackStoreTestBlockedReaders)(void);
// Waits until at least count readers are blocked or timeoutMs of real time have passed;
// nonzero when they are. For tests to meet a worker thread, not to measure time.
typedef int (*PFN_PackStoreTestWaitBlocked)(int count, unsigned int timeoutMs);
// Starts (or restarts at 0) the count of successful Open calls of the named files.
typedef void (*PFN_PackStoreTestCountOpens)(const char* name);
// Successful Open calls of the named files since PackStoreTestCountOpens (or since any
// other switch on the same name was first set); -1 when nothing counts that name. A null
// name: Open calls of every file since the module was loaded or last reset.
typedef int (*PFN_PackStoreTestOpenCount)(const char* name);
typedef void (*PFN_PackStoreTestLiveObjects)(PackStoreLive* out);

#endif
