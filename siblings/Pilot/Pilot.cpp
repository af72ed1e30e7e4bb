// The controller: consumes nothing (every input and command answers 1) and journals the calls
// the host makes. It keeps the server-message handlers registered by (main type, sub type); a
// test delivers a message to the registered handler with PilotDeliver, as the controller's own
// dispatch would. It remembers the last pump state and input switch.
#include "StandIn.h"

#include "IController.h"
#include "IMessageHandler.h"

#include <map>
#include <utility>

namespace {

class CController;
CController* g_pLive = nullptr;  // the controller handed out last and not released

class CController : public IController, public CStandInObject {
public:
    CController() : CStandInObject("Pilot") { g_pLive = this; }
    ~CController() override {
        if (g_pLive == this) g_pLive = nullptr;
    }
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
    void Release() override {
        // A controller released by a handler it is still calling would be used after its
        // release: the journal says so, for the tests.
        if (m_nDispatching) Note("ReleasedInDispatch");
        Destroy();
    }
    void EnableInput(int on) override {
        Note("EnableInput", "on=%d", on);
        m_nInput = on;
    }
    int RegisterHandler(IMessageHandler* handler, int mainType, int subType) override {
        Note("RegisterHandler", "handler=0x%llx main=%d sub=%d", StandInPtr(handler), mainType, subType);
        m_Handlers[std::make_pair(mainType, subType)] = handler;
        return 1;
    }
    STANDIN_R(13) STANDIN_R(14) STANDIN_R(15) STANDIN_R(16) STANDIN_R(17)
    void SetPumpState(int state) override {
        Note("SetPumpState", "state=%d", state);
        m_nPump = state;
    }

    int Deliver(int mainType, int subType, const void* data, int length) {
        auto it = m_Handlers.find(std::make_pair(mainType, subType));
        if (it == m_Handlers.end() || !it->second) return -1;
        Note("Deliver", "main=%d sub=%d length=%d", mainType, subType, length);
        ++m_nDispatching;
        int answer = it->second->OnMessage(data, length);
        --m_nDispatching;
        return answer;
    }
    int HandlerCount() const { return int(m_Handlers.size()); }
    int PumpState() const { return m_nPump; }
    int Input() const { return m_nInput; }

private:
    int Input(const char* operation, WPARAM w, LPARAM l) {
        Note(operation, "w=%llu l=%lld", (unsigned long long)w, (long long)l);
        return 1;
    }

    std::map<std::pair<int, int>, IMessageHandler*> m_Handlers;
    int m_nDispatching = 0;
    int m_nPump = -1;
    int m_nInput = -1;
};

}  // namespace

MODULE_EXPORT int dllCreateController(CGlobal* global, IController** out) {
    int mode = StandInFactory("Pilot", "dllCreateController", "global=0x%llx", StandInPtr(global));
    if (!out || mode == STANDIN_FAIL) return 0;
    *out = new CController();
    return 1;
}

// ---- test controls ---------------------------------------------------------------------------

// Delivers a server message to the live controller's handler of (main type, sub type), as its
// dispatch would: the handler's answer, or -1 when there is no controller or no such handler.
MODULE_EXPORT int PilotDeliver(int mainType, int subType, const void* data, int length) {
    return g_pLive ? g_pLive->Deliver(mainType, subType, data, length) : -1;
}
// Handlers registered with the live controller (-1: none live).
MODULE_EXPORT int PilotHandlerCount(void) { return g_pLive ? g_pLive->HandlerCount() : -1; }
// The live controller's last pump state and input switch (-1: never set or none live).
MODULE_EXPORT int PilotPumpState(void) { return g_pLive ? g_pLive->PumpState() : -1; }
MODULE_EXPORT int PilotInputEnabled(void) { return g_pLive ? g_pLive->Input() : -1; }
