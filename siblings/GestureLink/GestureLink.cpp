// The interaction client: created and released, nothing more.
#include "StandIn.h"

#include "IInteractClient.h"

namespace {

class CInteractClient : public IInteractClient, public CStandInObject {
public:
    CInteractClient() : CStandInObject("GestureLink") {}
    STANDIN_R(0) STANDIN_R(1) STANDIN_R(2) STANDIN_R(3)
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreateInteractClient(int version, CGlobal* global, IInteractClient** out) {
    int mode = StandInFactory("GestureLink", "CreateInteractClient", "version=%d global=0x%llx", version, StandInPtr(global));
    // Construction waits in the lambda: no client is built unless StandInHandOut calls it.
    return StandInHandOut(mode, out, [&] { return new CInteractClient(); });
}
