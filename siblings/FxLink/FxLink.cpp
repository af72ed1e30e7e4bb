// The effect factory: no attribute adds anything (property id 0, value 0).
#include "StandIn.h"

#include "IEffectFactory.h"

namespace {

class CEffectFactory : public IEffectFactory, public CStandInObject {
public:
    CEffectFactory() : CStandInObject("FxLink") {}
    void Release() override { Destroy(); }
    STANDIN_R(1) STANDIN_R(2)
    int GetPropertyId(int) override { return 0; }
    int GetPropertyValue(int) override { return 0; }
};

}  // namespace

MODULE_EXPORT int CreateEffectFactory(IEffectFactory** out, CGlobal* global, int reserved) {
    int mode = StandInFactory("FxLink", "CreateEffectFactory", "global=0x%llx reserved=%d", StandInPtr(global), reserved);
    return StandInHandOut(mode, out, [&] { return new CEffectFactory(); });
}
