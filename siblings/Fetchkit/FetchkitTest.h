// The download component stand-in and its test controls, exported beside
// GetResourceManagerII. Tests look them up with GetProcAddress on the loaded
// ".\FETCHKIT\fetchkit.dll" under the names below (the PFN_ types are their pointer types).
//
// The download list: entries are paths relative to the client root, in Windows form
// ("data\map\1.map"); an entry's index is its place in the list (from 0). The list is read
// from the file "filelist.txt" of a source folder (one path a line, empty lines skipped), or
// built by FetchkitTestAddFile. A file is "downloaded" by copying <source>\<entry> to
// <target>\<entry> (missing folders are made); the target is the current folder unless a test
// sets another.
//
// The source folder comes from the server address (slot 1): "http://<folder>:<port>" names a
// local folder when, with "http://" and the last ":<port>" taken off, it is a folder holding
// "filelist.txt" (so config.ini's ResServer may be a folder path, ResPort any number).
// Otherwise the component has an empty list and refuses every download.
//
// Requests: RequestDownload (slot 6) answers a new handle (from 1) or -1 when the index is not
// in the list, is refused by the test, or its source file is missing. A request is due its
// delay after it was made (GetTickCount, so the manual clock drives it) and completes when
// the component is pumped at or after that time: by FetchkitTestPump, by FetchkitTestComplete
// (at once, due or not) or, unless manual pumping is on, at the component's own HasFile and
// GetRequestState calls. A completed request is reported: its handle goes to the report list
// (FetchkitTestTakeReport), the record of slot 14 shows state 2 (3 when the copy failed).
//
// The 276-byte request record of slot 14: +0 int32 index, +4 the entry's path (260 bytes,
// terminated), +264 int32 the priority asked for, +268 int32 the handle, +272 int32 the state
// (1 waiting, 2 done, 3 failed). Slot 14 answers 1 for a known handle (record filled) and 0
// otherwise (record untouched).
#ifndef SIBLINGS_FETCHKIT_FETCHKITTEST_H
#define SIBLINGS_FETCHKIT_FETCHKITTEST_H

#define FETCHKIT_RECORD_SIZE 276
#define FETCHKIT_RECORD_PRIORITY 264
#define FETCHKIT_RECORD_HANDLE 268
#define FETCHKIT_RECORD_STATE 272
#define FETCHKIT_STATE_WAITING 1
#define FETCHKIT_STATE_DONE 2
#define FETCHKIT_STATE_FAILED 3

// The download list of slot 30 (kind 3 only; other kinds are empty): entries set by
// FetchkitTestSetDownload, each written as its four values (bytes done, parts done, bytes in
// all, parts in all) and zeros to 1064 bytes. A download is finished when done equals all.
#define FETCHKIT_DOWNLOAD_KIND 3

// Calls the component counts (FetchkitTestCalls).
#define FETCHKIT_CALL_HASFILE 0
#define FETCHKIT_CALL_REQUEST 1
#define FETCHKIT_CALL_SETCOUNTER 2
#define FETCHKIT_CALL_FINDINDEX 3
#define FETCHKIT_CALL_STATE 4
#define FETCHKIT_CALL_AFTER_SHUTDOWN 5  // any call on a component after its Shutdown
#define FETCHKIT_CALL_KINDS 6

// Empties the list, the requests, the reports, the counts and every switch; target back to
// the current folder, no delay, automatic pumping.
typedef void (*PFN_FetchkitTestReset)(void);
// Reads the list from <folder>\filelist.txt (replacing it); nonzero when it was read.
typedef int (*PFN_FetchkitTestSetSource)(const char* folder);
// Appends an entry (a path under the source folder); answers its index.
typedef int (*PFN_FetchkitTestAddFile)(const char* path);
// The folder downloads are copied into (null: the current folder).
typedef void (*PFN_FetchkitTestSetTarget)(const char* folder);
// The delay of requests made from now on, in ms of GetTickCount.
typedef void (*PFN_FetchkitTestSetDelay)(unsigned int ms);
// on nonzero: requests complete only through FetchkitTestPump and FetchkitTestComplete.
typedef void (*PFN_FetchkitTestSetManualPump)(int on);
// on nonzero: RequestDownload refuses that index (index -1: every index).
typedef void (*PFN_FetchkitTestRefuse)(int index, int on);
// Completes every waiting request that is due; answers how many completed.
typedef int (*PFN_FetchkitTestPump)(void);
// Completes that waiting request now; 0 when there is none waiting with that handle.
typedef int (*PFN_FetchkitTestComplete)(int handle);
// The oldest report not yet taken (a request handle), or -1.
typedef int (*PFN_FetchkitTestTakeReport)(void);
// Requests made for that index (index -1: all), accepted or not.
typedef int (*PFN_FetchkitTestRequestCount)(int index);
// Requests waiting now.
typedef int (*PFN_FetchkitTestWaitingCount)(void);
// How often the component was called that way (FETCHKIT_CALL_...).
typedef int (*PFN_FetchkitTestCalls)(int kind);
// Sets entry index of the download list (index = the count appends; index -1 empties the
// list); answers the list's length, or -1 for an index beyond the end.
typedef int (*PFN_FetchkitTestSetDownload)(int index, int done, int parts, int total, int totalParts);
// The last total the component was told for a counter kind (slot 34), or 0.
typedef int (*PFN_FetchkitTestCounter)(int kind);

#endif
