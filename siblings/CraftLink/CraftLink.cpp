// The work-skill system: created and released, nothing more.
#include "StandIn.h"

#include "IWorkSkillSystem.h"

namespace {

// CreateWorkSkillSystemObject gives StandInHandOut the mode from StandInFactory and a lambda that
// allocates the object, which then lives until Release calls Destroy on it.
class CWorkSkillSystem : public IWorkSkillSystem, public CStandInObject {
public:
    CWorkSkillSystem() : CStandInObject("CraftLink") {}
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreateWorkSkillSystemObject(IWorkSkillSystem** out, CGlobal* global, int reserved) {
    int mode = StandInFactory("CraftLink", "CreateWorkSkillSystemObject", "global=0x%llx reserved=%d", StandInPtr(global), reserved);
    return StandInHandOut(mode, out, [&] { return new CWorkSkillSystem(); });
}
