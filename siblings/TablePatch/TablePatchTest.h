// Test controls of the TablePatch stand-in, exported beside CreateScriptUpdateManager.
// Tests look them up with GetProcAddress on the loaded "TablePatch.dll", under the names of
// the functions below (the PFN_ types are their pointer types). State is process-wide: it is
// shared by every script manager the module has created.
#ifndef SIBLINGS_TABLEPATCH_TABLEPATCHTEST_H
#define SIBLINGS_TABLEPATCH_TABLEPATCHTEST_H

#include "IScriptManager.h"

// While fail is nonzero, CreateScriptUpdateManager answers 0 and creates nothing.
typedef void (*PFN_TablePatchTestSetFailCreate)(int fail);
// Script managers created and not yet released.
typedef int (*PFN_TablePatchTestLiveManagers)(void);
// Registers size bytes as the contents of the file at path (Windows form, case and "/" or "\"
// ignored), replacing an earlier registration; LoadScript and reloads read it instead of the
// disk. Answers 0 (nothing registered) for a null or empty path, a negative size, or null data
// with a positive size.
typedef int (*PFN_TablePatchTestSetMemoryFile)(const char* path, const char* data, int size);
// Removes the registration of path; answers 1 when there was one.
typedef int (*PFN_TablePatchTestRemoveMemoryFile)(const char* path);
typedef void (*PFN_TablePatchTestClearMemoryFiles)(void);
// Number of LoadScript calls for path (compared as above) since the last reset, whatever
// their outcome; reloads are not counted.
typedef int (*PFN_TablePatchTestLoadCount)(const char* path);
// Resets the counts and the sequence below.
typedef void (*PFN_TablePatchTestResetLoadCounts)(void);
// The path of LoadScript call number index (from 0) since the last reset, exactly as the caller
// passed it: copied into buffer (cut to size - 1 bytes and terminated) when buffer is not null
// and size is positive. Answers the path's full length, or -1 when there was no such call.
typedef int (*PFN_TablePatchTestLoadedPath)(int index, char* buffer, int size);
// Reloads path on every live manager (IScriptManager::ReloadScript): answers the number of
// sinks whose Reload answered non-zero, or -1 when the file could not be read or parsed.
typedef int (*PFN_TablePatchTestReloadFile)(const char* path);

#endif
