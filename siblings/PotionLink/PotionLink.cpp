// The medicine client: the host never releases it; it lives while its library is loaded.
#include "StandIn.h"

#include "IMedicineClient.h"

namespace {

class CMedicineClient : public IMedicineClient, public CStandInObject {
public:
    CMedicineClient() : CStandInObject("PotionLink") {}
    STANDIN_R(0)
};

}  // namespace

MODULE_EXPORT int CreateMedicineClient(int version, CGlobal* global, IMedicineClient** out) {
    int mode = StandInFactory("PotionLink", "CreateMedicineClient", "version=%d global=0x%llx", version, StandInPtr(global));
    return StandInHandOut(mode, out, [&] { return new CMedicineClient(); });
}
