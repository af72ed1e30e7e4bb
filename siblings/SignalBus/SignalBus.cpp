// The event server: accepts every subscription and journals it; sends no events.
#include "StandIn.h"

#include "IEventServer.h"

namespace {

class CEventServer : public IEventServer, public CStandInObject {
public:
    CEventServer() : CStandInObject("SignalBus") {}
    STANDIN_R(0) STANDIN_R(1) STANDIN_R(2) STANDIN_R(3) STANDIN_R(4) STANDIN_R(5) STANDIN_R(6) STANDIN_R(7)
    int Subscribe(IEventSink* sink, WORD eventId, int sourceType, int sourceId, const char* description) override {
        Note("Subscribe", "sink=0x%llx event=%u type=%d source=%d by=%s", StandInPtr(sink), unsigned(eventId), sourceType,
             sourceId, description ? description : "");
        return 1;
    }
    STANDIN_R(9) STANDIN_R(10) STANDIN_R(11) STANDIN_R(12)
    void Release() override { Destroy(); }
};

}  // namespace

MODULE_EXPORT int CreateEventServer(IEventServer** out, IResMgr* resourceManager, ITrace* trace, const char* eventScriptPath,
                                    int mode) {
    int result = StandInFactory("SignalBus", "CreateEventServer", "resmgr=0x%llx trace=0x%llx path=%s mode=%d",
                                StandInPtr(resourceManager), StandInPtr(trace), eventScriptPath ? eventScriptPath : "(null)", mode);
    if (!out || result == STANDIN_FAIL) return 0;
    *out = new CEventServer();
    return 1;
}
