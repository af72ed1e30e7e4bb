// The cool-down system of RechargeKit.dll, reached by the modules through
// IGlobal::GetColdTimeSystem. The host only creates and releases it.
#ifndef CLIENT_INCLUDE_ICOLDTIMESYSTEM_H
#define CLIENT_INCLUDE_ICOLDTIMESYSTEM_H

class CGlobal;
struct ITrace;
struct IScriptManager;

struct IColdTimeSystem {
    // slot 0
    virtual void Release() = 0;
};

// Export of RechargeKit.dll: (out system, trace, script manager, cool-down script path, global)
// -> nonzero with *out set on success.
typedef int (*PFN_CreateColdTimeSysObject)(IColdTimeSystem** out, ITrace* trace, IScriptManager* scriptManager,
                                           const char* scriptPath, CGlobal* global);

#endif
