// The platform account client: created and released, nothing more.
#include "StandIn.h"

#include "IAccountClient.h"

namespace {

// Supplies the host with an account client: the exported function gets a mode from StandInFactory
// and passes it to StandInHandOut with a lambda creating the object; Release hands over to Destroy
// to end it.
class CAccountClient : public IAccountClient, public CStandInObject {
public:
    CAccountClient() : CStandInObject("PassportLink") {}
    STANDIN_R(0) STANDIN_R(1) STANDIN_R(2) STANDIN_R(3) STANDIN_R(4) STANDIN_R(5) STANDIN_R(6) STANDIN_R(7) STANDIN_R(8) STANDIN_R(9)
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreateZellAccountClient(int version, IAccountClient** out) {
    int mode = StandInFactory("PassportLink", "CreateZellAccountClient", "version=%d", version);
    return StandInHandOut(mode, out, [&] { return new CAccountClient(); });
}
