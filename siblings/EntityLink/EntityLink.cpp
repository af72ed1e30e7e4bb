// The thing factory: makes no things (null), journals what it was asked for.
#include "StandIn.h"

#include "IClientThingFactory.h"

namespace {

class CThingFactory : public IClientThingFactory, public CStandInObject {
public:
    CThingFactory() : CStandInObject("EntityLink") {}
    IClientThing* CreateThing(WORD kind, DWORD idLow, DWORD idHigh, const void*, int length) override {
        Note("CreateThing", "kind=%u id=%u:%u length=%d", unsigned(kind), unsigned(idHigh), unsigned(idLow), length);
        return nullptr;
    }
    IClientThing* CreateThingEx(WORD kind, DWORD idLow, DWORD idHigh, const void*, int length) override {
        Note("CreateThingEx", "kind=%u id=%u:%u length=%d", unsigned(kind), unsigned(idHigh), unsigned(idLow), length);
        return nullptr;
    }
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreateClientThingFactory(int version, CGlobal* global, IClientThingFactory** out) {
    int mode = StandInFactory("EntityLink", "CreateClientThingFactory", "version=%d global=0x%llx", version, StandInPtr(global));
    if (!out || mode == STANDIN_FAIL) return 0;
    *out = new CThingFactory();
    return 1;
}
