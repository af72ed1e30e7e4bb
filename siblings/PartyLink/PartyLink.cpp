// The team client: journals the host's time-out call.
#include "StandIn.h"

#include "ITeamClient.h"

namespace {

// Supplies the host with a team client: CreateTeamClient passes its arguments to StandInFactory,
// and the mode that returns goes to StandInHandOut with a lambda creating the object, which
// Release ends through Destroy.
class CTeamClient : public ITeamClient, public CStandInObject {
public:
    CTeamClient() : CStandInObject("PartyLink") {}
    void Release() override { Destroy(); }
    STANDIN_R(1) STANDIN_R(2)
    void OnDownloadTimeout() override { Note("OnDownloadTimeout"); }
};

}  // namespace

MODULE_EXPORT int CreateTeamClient(int version, CGlobal* global, ITeamClient** out) {
    int mode = StandInFactory("PartyLink", "CreateTeamClient", "version=%d global=0x%llx", version, StandInPtr(global));
    return StandInHandOut(mode, out, [&] { return new CTeamClient(); });
}
