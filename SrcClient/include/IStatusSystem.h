// The status-effect system of BuffLink.dll, reached through IGlobal::GetStatusSystem.
#ifndef CLIENT_INCLUDE_ISTATUSSYSTEM_H
#define CLIENT_INCLUDE_ISTATUSSYSTEM_H

class CGlobal;

struct IStatusSystem {
    // slot 0
    virtual void Release() = 0;
};

// Export of BuffLink.dll: (out system, global, 0) -> nonzero on success.
typedef int (*PFN_CreateStatusSysObject)(IStatusSystem** out, CGlobal* global, int reserved);

#endif
