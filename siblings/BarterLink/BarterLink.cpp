// The NPC trade client: created and released, nothing more.
#include "StandIn.h"

#include "INpcTradeClient.h"

namespace {

// Handed out as INpcTradeClient; Release is the caller's only way to end it.
class CNpcTradeClient : public INpcTradeClient, public CStandInObject {
public:
    CNpcTradeClient() : CStandInObject("BarterLink") {}
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreateNpcTradeClient(int version, CGlobal* global, INpcTradeClient** out) {
    int mode = StandInFactory("BarterLink", "CreateNpcTradeClient", "version=%d global=0x%llx", version, StandInPtr(global));
    // The callable defers creation to StandInHandOut, which receives the mode and the caller's out
    // pointer along with it.
    return StandInHandOut(mode, out, [&] { return new CNpcTradeClient(); });
}
