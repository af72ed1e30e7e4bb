// The container manager of BagLink.dll, reached through IGlobal::GetContainerMgr.
#ifndef CLIENT_INCLUDE_ICONTAINERMGR_H
#define CLIENT_INCLUDE_ICONTAINERMGR_H

class CGlobal;

struct IContainerMgr {
    // slot 0
    virtual void Release() = 0;
};

// Export of BagLink.dll: (out manager, global) -> nonzero on success.
typedef int (*PFN_CreateContainerMgr)(IContainerMgr** out, CGlobal* global);

#endif
