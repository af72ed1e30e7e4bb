// The event server: keeps every subscription and journals it; a test sends an event to the
// sinks subscribed to it with SignalBusSend.
#include "StandIn.h"

#include "IEventServer.h"
#include "IEventSink.h"

#include <vector>

namespace {

struct Subscription {
    IEventSink* sink;
    WORD eventId;
    int sourceType;
};

class CEventServer;
CEventServer* g_pLive = nullptr;

// The event handed to the sinks: its payload, as the sender gave it.
class CEvent : public IEvent {
public:
    CEvent(const void* data, int length) : m_data(data), m_length(length) {}
    STANDIN_R(0) STANDIN_R(1) STANDIN_R(2) STANDIN_R(3)
    const void* GetData(int* length) override {
        if (length) *length = m_data ? m_length : 0;
        return m_data;
    }

private:
    const void* m_data;
    int m_length;
};

class CEventServer : public IEventServer, public CStandInObject {
public:
    CEventServer() : CStandInObject("SignalBus") { g_pLive = this; }
    ~CEventServer() override {
        if (g_pLive == this) g_pLive = nullptr;
    }
    STANDIN_R(0) STANDIN_R(1) STANDIN_R(2) STANDIN_R(3) STANDIN_R(4) STANDIN_R(5) STANDIN_R(6) STANDIN_R(7)
    int Subscribe(IEventSink* sink, WORD eventId, int sourceType, int sourceId, const char* description) override {
        Note("Subscribe", "sink=0x%llx event=%u type=%d source=%d by=%s", StandInPtr(sink), unsigned(eventId), sourceType,
             sourceId, description ? description : "");
        if (sink) m_Subscriptions.push_back(Subscription{sink, eventId, sourceType});
        return 1;
    }
    STANDIN_R(9) STANDIN_R(10) STANDIN_R(11) STANDIN_R(12)
    void Release() override { Destroy(); }

    int Send(WORD eventId, int sourceType, const void* data, int length) {
        CEvent event(data, length);
        // A sink may subscribe more while it runs: walk a copy.
        std::vector<Subscription> subscriptions = m_Subscriptions;
        int delivered = 0;
        for (const Subscription& s : subscriptions) {
            if (s.eventId != eventId || s.sourceType != sourceType) continue;
            s.sink->OnEvent(&event);
            ++delivered;
        }
        return delivered;
    }

private:
    std::vector<Subscription> m_Subscriptions;
};

}  // namespace

MODULE_EXPORT int CreateEventServer(IEventServer** out, IResMgr* resourceManager, ITrace* trace, const char* eventScriptPath,
                                    int mode) {
    int result = StandInFactory("SignalBus", "CreateEventServer", "resmgr=0x%llx trace=0x%llx path=%s mode=%d",
                                StandInPtr(resourceManager), StandInPtr(trace), eventScriptPath ? eventScriptPath : "(null)", mode);
    return StandInHandOut(result, out, [] { return new CEventServer(); });
}

// ---- test controls ---------------------------------------------------------------------------

// Sends an event (payload data of length bytes; data may be null) from a source of sourceType
// to every sink of the live server subscribed to it; answers how many sinks received it, -1
// when no server is live.
MODULE_EXPORT int SignalBusSend(WORD eventId, int sourceType, const void* data, int length) {
    return g_pLive ? g_pLive->Send(eventId, sourceType, data, length) : -1;
}
