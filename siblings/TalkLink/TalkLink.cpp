// The chat client: draws nothing, journals the lines it is given.
#include "StandIn.h"

#include "IChatClient.h"

namespace {

// A chat client without chat state: system lines and the chat window it is given are only passed
// to Note, and Draw does nothing. CreateChatClient gets a mode from StandInFactory and leaves it
// to StandInHandOut to call the lambda that builds the object.
class CChatClient : public IChatClient, public CStandInObject {
public:
    CChatClient() : CStandInObject("TalkLink") {}
    // The written-out methods fill the gaps in this numbering, Release standing at 4 and Draw at
    // 7, so keep the order.
    STANDIN_R(0) STANDIN_R(1) STANDIN_R(2) STANDIN_R(3)
    void Release() override { Destroy(); }
    STANDIN_R(5) STANDIN_R(6)
    void Draw(ICanvas*) override {}
    // Null becomes an empty text because %s needs a valid pointer.
    void AddSystemLine(int kind, const char* text) override { Note("AddSystemLine", "kind=%d text=%s", kind, text ? text : ""); }
    STANDIN_R(9) STANDIN_R(10) STANDIN_R(11) STANDIN_R(12) STANDIN_R(13) STANDIN_R(14) STANDIN_R(15) STANDIN_R(16)
    void SetIndependentChatWnd(IIndependentChatWnd* window) override { Note("SetIndependentChatWnd", "window=0x%llx", StandInPtr(window)); }
};

}  // namespace

MODULE_EXPORT int CreateChatClient(int version, CGlobal* global, IChatClient** out) {
    int mode = StandInFactory("TalkLink", "CreateChatClient", "version=%d global=0x%llx", version, StandInPtr(global));
    return StandInHandOut(mode, out, [&] { return new CChatClient(); });
}
