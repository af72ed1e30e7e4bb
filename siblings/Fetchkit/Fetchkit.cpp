// The micro client's download component: every file is present, no download is ever needed;
// it journals the window and server address it is given.
#include "StandIn.h"

#include "IResourceManagerII.h"

namespace {

class CDownload : public IResourceManagerII, public CStandInObject {
public:
    CDownload() : CStandInObject("Fetchkit") {}
    STANDIN_R(0)
    int SetServerAddress(const char* address) override {
        Note("SetServerAddress", "address=%s", address ? address : "");
        return 1;
    }
    void Shutdown() override { Note("Shutdown"); }
    STANDIN_R(3)
    int FindIndex(const char*) override { return -1; }
    BYTE HasFile(int) override { return 1; }
    int RequestDownload(int, HWND, int, int, int) override { return -1; }
    STANDIN_R(7) STANDIN_R(8) STANDIN_R(9) STANDIN_R(10) STANDIN_R(11) STANDIN_R(12) STANDIN_R(13)
    int GetRequestState(int, void*) override { return 0; }
    STANDIN_R(15) STANDIN_R(16) STANDIN_R(17) STANDIN_R(18) STANDIN_R(19) STANDIN_R(20)
    int InstallFile(int, const char*, int) override { return 0; }
    STANDIN_R(22) STANDIN_R(23)
    int SetNotifyWindow(HWND window) override {
        Note("SetNotifyWindow", "window=0x%llx", StandInPtr(window));
        return 1;
    }
    int QueryFolder(int) override { return 0; }
    int InstallFolder(int, const char*, int) override { return 0; }
    STANDIN_R(27) STANDIN_R(28) STANDIN_R(29) STANDIN_R(30) STANDIN_R(31) STANDIN_R(32) STANDIN_R(33)
    void SetCounter(int kind, int total) override { Note("SetCounter", "kind=%d total=%d", kind, total); }

    void Free() { Destroy(); }
};

}  // namespace

MODULE_EXPORT IResourceManagerII* GetResourceManagerII(void) {
    int mode = StandInFactory("Fetchkit", "GetResourceManagerII", "");
    if (mode == STANDIN_FAIL) return nullptr;
    return new CDownload();
}

MODULE_EXPORT void ReleaseResourceManagerII(IResourceManagerII* component) {
    if (!component) return;
    static_cast<CDownload*>(component)->Free();
}
