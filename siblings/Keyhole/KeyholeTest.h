// Test controls of the Keyhole stand-in, exported by Keyhole.dll (look them up with
// GetProcAddress). After a reset: Invoke gives the proxy, Initialize succeeds, and every
// value and data block is missing (its call fails).
#ifndef SIBLINGS_KEYHOLE_KEYHOLETEST_H
#define SIBLINGS_KEYHOLE_KEYHOLETEST_H

// void KeyholeTestReset(void)
typedef void (*PFN_KeyholeTestReset)(void);
// void KeyholeTestSetInvoke(int giveObject): 0 makes Invoke answer no object, with the last
// error ERROR_ACCESS_DENIED.
typedef void (*PFN_KeyholeTestSetInvoke)(int giveObject);
// void KeyholeTestSetInitialize(int result): what Initialize answers.
typedef void (*PFN_KeyholeTestSetInitialize)(int result);
// void KeyholeTestSetValue(int key, unsigned int value): GetValue(key) succeeds with value.
typedef void (*PFN_KeyholeTestSetValue)(int key, unsigned int value);
// void KeyholeTestSetData(int key, const unsigned char* bytes, int length, int reportedLength):
// GetData(key) succeeds, copying at most the caller's buffer size of the bytes and reporting
// reportedLength (-1: the bytes copied) as the block's length.
typedef void (*PFN_KeyholeTestSetData)(int key, const unsigned char* bytes, int length, int reportedLength);
// int KeyholeTestJournal(char* out, int cap): the calls so far, one per line, such as
// "Invoke 1382", "Initialize", "GetValue 2", "GetData 4 128", "EndRead"; answers the length.
typedef int (*PFN_KeyholeTestJournal)(char* out, int cap);

#endif
