// The shared shape of the plain stand-ins: an object base that lists itself in the hub while
// it lives and journals its calls, and the factory entry that records the call and applies the
// test's mode. A stand-in module is its interface's plain answers plus its factory export.
#ifndef SIBLINGS_COMMON_STANDIN_H
#define SIBLINGS_COMMON_STANDIN_H

#include "win32.h"

#include "StandInHub.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>

// What a stand-in in mode STANDIN_THROW raises.
struct StandInException {
    int code;
};

// A pointer as the journal writes it.
inline unsigned long long StandInPtr(const void* p) { return (unsigned long long)(uintptr_t)p; }

inline void StandInRecordV(const char* module, const char* operation, const char* format, va_list args) {
    char detail[STANDIN_DETAIL_CAP];
    detail[0] = '\0';
    if (format) vsnprintf(detail, sizeof detail, format, args);
    StandInRecord(module, operation, detail);
}

inline void StandInNote(const char* module, const char* operation, const char* format = nullptr, ...) {
    va_list args;
    va_start(args, format);
    StandInRecordV(module, operation, format, args);
    va_end(args);
}

// Journals a factory call with its arguments and answers the module's mode (STANDIN_OK,
// STANDIN_FAIL or STANDIN_PARTIAL); raises StandInException in STANDIN_THROW.
inline int StandInFactory(const char* module, const char* operation, const char* format, ...) {
    va_list args;
    va_start(args, format);
    StandInRecordV(module, operation, format, args);
    va_end(args);
    int mode = StandInGetMode(module);
    if (mode == STANDIN_THROW) throw StandInException{1};
    return mode;
}

// The end of every factory that hands out one object through an out-pointer, in the module's
// mode: without an out-pointer or in STANDIN_FAIL it answers 0 and makes nothing; in
// STANDIN_PARTIAL it answers 1 and leaves *out null (nothing made); otherwise *out := make()
// and it answers 1 (0 when nothing could be made).
template <class T, class Make>
inline int StandInHandOut(int mode, T** out, Make make) {
    if (!out || mode == STANDIN_FAIL) return 0;
    if (mode == STANDIN_PARTIAL) {
        *out = nullptr;
        return 1;
    }
    *out = make();
    return *out ? 1 : 0;
}

// The base of every object a stand-in hands out.
class CStandInObject {
public:
    explicit CStandInObject(const char* module) : m_szModule(module) { StandInTrack(module, this); }
    virtual ~CStandInObject() { StandInUntrack(this); }
    CStandInObject(const CStandInObject&) = delete;
    CStandInObject& operator=(const CStandInObject&) = delete;

protected:
    void Note(const char* operation, const char* format = nullptr, ...) {
        va_list args;
        va_start(args, format);
        StandInRecordV(m_szModule, operation, format, args);
        va_end(args);
    }
    // Journals the release and deletes the object.
    void Destroy(const char* operation = "Release") {
        Note(operation);
        delete this;
    }

    const char* m_szModule;
};

// A reserved slot that answers 0.
#define STANDIN_R(n) \
    int Reserved##n() override { return 0; }

#endif
