// The skill manager: created and released, nothing more.
#include "StandIn.h"

#include "ISkillManager.h"

namespace {

class CSkillManager : public ISkillManager, public CStandInObject {
public:
    CSkillManager() : CStandInObject("AbilityLink") {}
    STANDIN_R(0) STANDIN_R(1) STANDIN_R(2) STANDIN_R(3) STANDIN_R(4) STANDIN_R(5) STANDIN_R(6) STANDIN_R(7) STANDIN_R(8) STANDIN_R(9) STANDIN_R(10)
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreateSkillManager(int version, ISkillManager** out, CGlobal* global) {
    int mode = StandInFactory("AbilityLink", "CreateSkillManager", "version=%d global=0x%llx", version, StandInPtr(global));
    // Creation is passed as a callable, leaving it to StandInHandOut to act on the mode.
    return StandInHandOut(mode, out, [&] { return new CSkillManager(); });
}
