// The controller: consumes nothing (every input and command answers 1), journals the calls the
// host makes, and registers no handlers.
#include "StandIn.h"

#include "IController.h"

namespace {

class CController : public IController, public CStandInObject {
public:
    CController() : CStandInObject("Pilot") {}
    STANDIN_R(0)
    int OnLButtonUp(WPARAM w, LPARAM l) override { return Input("OnLButtonUp", w, l); }
    int OnLButtonDown(WPARAM w, LPARAM l) override { return Input("OnLButtonDown", w, l); }
    int OnRButtonDown(WPARAM w, LPARAM l) override { return Input("OnRButtonDown", w, l); }
    int OnRButtonUp(WPARAM w, LPARAM l) override { return Input("OnRButtonUp", w, l); }
    int OnMouseMove(WPARAM w, LPARAM l) override { return Input("OnMouseMove", w, l); }
    int OnKeyDown(WPARAM w, LPARAM l) override { return Input("OnKeyDown", w, l); }
    int OnKeyUp(WPARAM w, LPARAM l) override { return Input("OnKeyUp", w, l); }
    int OnCommand(int commandId, INT_PTR data, INT_PTR out) override {
        Note("OnCommand", "id=%d data=%lld out=%lld", commandId, (long long)data, (long long)out);
        return 1;
    }
    STANDIN_R(9)
    void Release() override { Destroy(); }
    void EnableInput(int on) override { Note("EnableInput", "on=%d", on); }
    int RegisterHandler(IMessageHandler* handler, int mainType, int subType) override {
        Note("RegisterHandler", "handler=0x%llx main=%d sub=%d", StandInPtr(handler), mainType, subType);
        return 1;
    }
    STANDIN_R(13) STANDIN_R(14) STANDIN_R(15) STANDIN_R(16) STANDIN_R(17)
    void SetPumpState(int state) override { Note("SetPumpState", "state=%d", state); }

private:
    int Input(const char* operation, WPARAM w, LPARAM l) {
        Note(operation, "w=%llu l=%lld", (unsigned long long)w, (long long)l);
        return 1;
    }
};

}  // namespace

MODULE_EXPORT int dllCreateController(CGlobal* global, IController** out) {
    int mode = StandInFactory("Pilot", "dllCreateController", "global=0x%llx", StandInPtr(global));
    if (!out || mode == STANDIN_FAIL) return 0;
    *out = new CController();
    return 1;
}
