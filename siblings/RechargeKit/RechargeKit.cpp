// The cool-down system: created and released, nothing more.
#include "StandIn.h"

#include "IColdTimeSystem.h"

namespace {

// Release hands over to Destroy of CStandInObject, the base that also gets the module's name.
class CColdTimeSystem : public IColdTimeSystem, public CStandInObject {
public:
    CColdTimeSystem() : CStandInObject("RechargeKit") {}
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreateColdTimeSysObject(IColdTimeSystem** out, ITrace* trace, IScriptManager* scriptManager,
                                          const char* scriptPath, CGlobal* global) {
    int mode = StandInFactory("RechargeKit", "CreateColdTimeSysObject", "trace=0x%llx scripts=0x%llx path=%s global=0x%llx",
                              StandInPtr(trace), StandInPtr(scriptManager), scriptPath ? scriptPath : "(null)",
                              StandInPtr(global));
    // The object is built only if StandInHandOut calls the lambda, so the mode from StandInFactory
    // has to be fetched first and passed along.
    return StandInHandOut(mode, out, [&] { return new CColdTimeSystem(); });
}
