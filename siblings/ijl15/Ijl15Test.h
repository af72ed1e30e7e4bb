// Controls of ijl15.dll beside its three operations, for tests: looked up with GetProcAddress
// on the loaded "ijl15.dll" under the names of the functions below. The library keeps the
// record of the last JpegWrite call that reached the writing (an initialised record and the
// whole-image mode), whatever its result.
#ifndef SIBLINGS_IJL15_IJL15TEST_H
#define SIBLINGS_IJL15_IJL15TEST_H

#include "ijl15.h"

struct JpegWriteRecord {
    // The caller's record as it stood at the call; its pointers (picture, file name, state)
    // are left out: the file name is copied, cut to the array.
    JpegCoreProperties props;
    char file[MAX_PATH];
    int mode;
    int result;  // what JpegWrite answered
};

// Copies the last write's record; 0 when no write was made since the library was loaded.
typedef int (*PFN_JpegTestLastWrite)(JpegWriteRecord* out);
// How many writes were recorded since the library was loaded.
typedef int (*PFN_JpegTestWriteCount)(void);

#endif
