// The clan client: created and released, nothing more.
#include "StandIn.h"

#include "IClanClient.h"

namespace {

class CClanClient : public IClanClient, public CStandInObject {
public:
    CClanClient() : CStandInObject("GuildLink") {}
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int getClanClientInstance(int version, CGlobal* global, IClanClient** out) {
    // The mode decided here goes on to StandInHandOut, which alone can run the lambda that builds
    // the client.
    int mode = StandInFactory("GuildLink", "getClanClientInstance", "version=%d global=0x%llx", version, StandInPtr(global));
    return StandInHandOut(mode, out, [&] { return new CClanClient(); });
}
