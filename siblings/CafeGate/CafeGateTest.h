// Test controls of the CafeGate stand-in. Without an answer set, a request fails with
// CAFEGATE_NO_ANSWER.
#ifndef SIBLINGS_CAFEGATE_CAFEGATETEST_H
#define SIBLINGS_CAFEGATE_CAFEGATETEST_H

#include "CafeGate.h"

#define CAFEGATE_NO_ANSWER 10061

// Forgets the answer and the recorded calls.
CAFEGATE_API void CafeGateTestReset(void);
// The next requests answer result; on result 0 they copy the first length bytes of bytes
// (never more than the caller's buffer holds) and report reportedLength (-1: the bytes
// copied) as the answer's length.
CAFEGATE_API void CafeGateTestSetAnswer(int result, const unsigned char* bytes, int length, int reportedLength);

struct CafeGateCall {
    int request;
    int port;
    char address[128];
    int outLength;   // *outLength on the way in
    int extraSize;
    int outZeroed;   // 1 when the whole out buffer was zero on the way in
};
// The number of requests so far; the last one in *last when there was one.
CAFEGATE_API int CafeGateTestLastCall(CafeGateCall* last);

#endif
