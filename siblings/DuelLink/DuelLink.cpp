// The PK system: created and released, nothing more.
#include "StandIn.h"

#include "IPKSystem.h"

namespace {

// CreatePKSystem takes a mode from StandInFactory and leaves filling out to StandInHandOut, whose
// lambda allocates the object that Release later ends through Destroy.
class CPKSystem : public IPKSystem, public CStandInObject {
public:
    CPKSystem() : CStandInObject("DuelLink") {}
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreatePKSystem(IPKSystem** out, CGlobal* global) {
    int mode = StandInFactory("DuelLink", "CreatePKSystem", "global=0x%llx", StandInPtr(global));
    return StandInHandOut(mode, out, [&] { return new CPKSystem(); });
}
