// The resource manager: holds no documents or record files (null), journals what was asked.
#include "StandIn.h"

#include "IResMgr.h"

namespace {

class CResMgr : public IResMgr, public CStandInObject {
public:
    CResMgr() : CStandInObject("AssetHub") {}
    STANDIN_R(0) STANDIN_R(1)
    IScriptDocument* LoadDocument(const char* path, int, const char*) override {
        Note("LoadDocument", "path=%s", path ? path : "");
        return nullptr;
    }
    STANDIN_R(3)
    IRecordFile* LoadRecordFile(const char* path) override {
        Note("LoadRecordFile", "path=%s", path ? path : "");
        return nullptr;
    }
    STANDIN_R(5)
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreateResMgr(int version, ITrace* trace, IResMgr** out) {
    int mode = StandInFactory("AssetHub", "CreateResMgr", "version=%d trace=0x%llx", version, StandInPtr(trace));
    if (!out || mode == STANDIN_FAIL) return 0;
    *out = new CResMgr();
    return 1;
}
