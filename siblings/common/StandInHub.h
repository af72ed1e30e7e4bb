// The shared test-control block of the sibling stand-ins: one copy per process (a shared
// library every stand-in and every test links), so that a test reaches all stand-ins the
// same way, whether their libraries are loaded yet or not.
//
//  - Modes: a test makes a module's factories fail, raise an exception or answer partly.
//  - Journal: every factory call and every release, in the order they happened, with the
//    module's name, the operation and a short text of the arguments.
//  - Live objects: every object a stand-in handed out and that is not released yet (this also
//    keeps objects the host never releases reachable for leak checkers).
#ifndef SIBLINGS_COMMON_STANDINHUB_H
#define SIBLINGS_COMMON_STANDINHUB_H

#if defined(_WIN32)
#  if defined(STANDIN_HUB_BUILD)
#    define STANDIN_API extern "C" __declspec(dllexport)
#  else
#    define STANDIN_API extern "C" __declspec(dllimport)
#  endif
#else
#  define STANDIN_API extern "C" __attribute__((visibility("default")))
#endif

#define STANDIN_OK 0       // factories succeed
#define STANDIN_FAIL 1     // factories answer failure and hand out nothing
#define STANDIN_THROW 2    // factories raise an exception
#define STANDIN_PARTIAL 3  // factories answer success but leave their last out-pointer null

#define STANDIN_NAME_CAP 32
#define STANDIN_DETAIL_CAP 320

// Every mode back to STANDIN_OK, the journal emptied. Live objects stay listed.
STANDIN_API void StandInReset(void);
// module is the library's name without ".dll" ("SoundKit").
STANDIN_API void StandInSetMode(const char* module, int mode);
STANDIN_API int StandInGetMode(const char* module);

STANDIN_API void StandInRecord(const char* module, const char* operation, const char* detail);
STANDIN_API int StandInJournalCount(void);
// Entry i (0 = oldest): copies its parts (each may be null), cut and terminated; 0 when there
// is no such entry.
STANDIN_API int StandInJournalGet(int i, char* module, int moduleCap, char* operation, int operationCap,
                                  char* detail, int detailCap);
// How many journal entries name this module and operation (operation null: any).
STANDIN_API int StandInCallCount(const char* module, const char* operation);

STANDIN_API void StandInTrack(const char* module, void* object);
STANDIN_API void StandInUntrack(void* object);
// Objects of the module handed out and not released (module null: all modules).
STANDIN_API int StandInLiveCount(const char* module);

#endif
