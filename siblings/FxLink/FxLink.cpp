// The effect factory: an attribute adds what a test set for its id, any other adds nothing
// (property id 0, value 0).
#include "StandIn.h"

#include "IEffectFactory.h"

#include <map>
#include <utility>

namespace {

// attribute id -> (property id, value)
std::map<int, std::pair<int, int>>& Properties() {
    static std::map<int, std::pair<int, int>> table;
    return table;
}

std::pair<int, int> Find(int attributeId) {
    std::map<int, std::pair<int, int>>::const_iterator it = Properties().find(attributeId);
    return it == Properties().end() ? std::make_pair(0, 0) : it->second;
}

class CEffectFactory : public IEffectFactory, public CStandInObject {
public:
    CEffectFactory() : CStandInObject("FxLink") {}
    void Release() override { Destroy(); }
    STANDIN_R(1) STANDIN_R(2)
    int GetPropertyId(int attributeId) override { return Find(attributeId).first; }
    int GetPropertyValue(int attributeId) override { return Find(attributeId).second; }
};

}  // namespace

MODULE_EXPORT int CreateEffectFactory(IEffectFactory** out, CGlobal* global, int reserved) {
    int mode = StandInFactory("FxLink", "CreateEffectFactory", "global=0x%llx reserved=%d", StandInPtr(global), reserved);
    return StandInHandOut(mode, out, [&] { return new CEffectFactory(); });
}

// ---- test controls ---------------------------------------------------------------------------

// The attribute id adds value to the property id (on every factory).
MODULE_EXPORT void FxLinkSetProperty(int attributeId, int propertyId, int value) {
    Properties()[attributeId] = std::make_pair(propertyId, value);
}
// Forgets every attribute set.
MODULE_EXPORT void FxLinkClearProperties(void) { Properties().clear(); }
