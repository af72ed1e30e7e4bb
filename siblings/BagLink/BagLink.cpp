// The container manager: created and released, nothing more.
#include "StandIn.h"

#include "IContainerMgr.h"

namespace {

// Handed out as IContainerMgr; the caller ends its life through Release.
class CContainerMgr : public IContainerMgr, public CStandInObject {
public:
    CContainerMgr() : CStandInObject("BagLink") {}
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreateContainerMgr(IContainerMgr** out, CGlobal* global) {
    int mode = StandInFactory("BagLink", "CreateContainerMgr", "global=0x%llx", StandInPtr(global));
    // The object is built inside the callable, so StandInHandOut can weigh the mode and the out
    // pointer first.
    return StandInHandOut(mode, out, [&] { return new CContainerMgr(); });
}
