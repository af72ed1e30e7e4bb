// The status-effect system: created and released, nothing more.
#include "StandIn.h"

#include "IStatusSystem.h"

namespace {

// The factory passes its arguments to StandInFactory and the mode it returns to StandInHandOut,
// along with a lambda that allocates the object; Release ends that object through Destroy.
class CStatusSystem : public IStatusSystem, public CStandInObject {
public:
    CStatusSystem() : CStandInObject("BuffLink") {}
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreateStatusSysObject(IStatusSystem** out, CGlobal* global, int reserved) {
    int mode = StandInFactory("BuffLink", "CreateStatusSysObject", "global=0x%llx reserved=%d", StandInPtr(global), reserved);
    return StandInHandOut(mode, out, [&] { return new CStatusSystem(); });
}
