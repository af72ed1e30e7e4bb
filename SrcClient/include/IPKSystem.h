// The PK system of DuelLink.dll, reached through IGlobal::GetPKSystem.
#ifndef CLIENT_INCLUDE_IPKSYSTEM_H
#define CLIENT_INCLUDE_IPKSYSTEM_H

class CGlobal;

struct IPKSystem {
    // slot 0
    virtual void Release() = 0;
};

// Export of DuelLink.dll: (out system, global) -> nonzero on success.
typedef int (*PFN_CreatePKSystem)(IPKSystem** out, CGlobal* global);

#endif
