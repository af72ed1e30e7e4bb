// The controller: it forwards nothing anywhere (every input and command answers 1, "not
// consumed") and journals the calls the host makes; it keeps the server-message handlers
// registered by (main type, sub type); and it plays a scripted server session.
//
// The session (docs/session-format.md) is read once, when the controller is created, from the
// file that .\config.ini names in section "Pilot" key "Session" (default
// "Data\Session\demo.ses", relative to the current folder; an empty value: no session). A
// missing file is no session and is not journaled. The session's clock starts at the first
// SetPumpState(1), on GetTickCount (which follows the platform's manual clock in tests). Each
// SetPumpState(1) that is not called from inside a dispatch delivers, in file order, every
// message whose time had come when the call began; later ones wait for a later pass. A message
// whose (main, sub) has no handler is dropped with a journal note. SetPumpState(0) delivers
// nothing.
//
// A handler may release the controller while it is being called (the host defers that
// itself, but the controller does not rely on it): the controller then delivers nothing more
// and deletes itself once the outermost dispatch has returned.
#include "StandIn.h"

#include "IController.h"
#include "IMessageHandler.h"
#include "SessionFormat.h"

#include <stdio.h>

#include <map>
#include <utility>
#include <vector>

namespace {

const char kDefaultSession[] = "Data\\Session\\demo.ses";
const unsigned char kEmptyPayload[1] = {0};

class CController;
CController* g_pLive = nullptr;  // the controller handed out last and not released

class CController : public IController, public CStandInObject {
public:
    CController() : CStandInObject("Pilot") {
        g_pLive = this;
        LoadSessionFile();
    }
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
        if (m_nDispatching > 0) {
            // Deleting it now would return into a dispatch of a deleted controller: it goes
            // when the outermost dispatch has returned, and delivers nothing more.
            Note("ReleasedInDispatch");
            m_bReleased = true;
            if (g_pLive == this) g_pLive = nullptr;
            return;
        }
        Destroy();
    }
    void EnableInput(int on) override {
        Note("EnableInput", "on=%d", on);
        m_nInput = on;
    }
    // Types outside 0..65535 are refused (0); a null handler takes the registration away.
    // A second registration of a pair replaces the first.
    int RegisterHandler(IMessageHandler* handler, int mainType, int subType) override {
        Note("RegisterHandler", "handler=0x%llx main=%d sub=%d", StandInPtr(handler), mainType, subType);
        if (mainType < 0 || mainType > int(pilotsession::kMaxType) || subType < 0 ||
            subType > int(pilotsession::kMaxType))
            return 0;
        std::pair<int, int> key(mainType, subType);
        if (handler)
            m_Handlers[key] = handler;
        else
            m_Handlers.erase(key);
        return 1;
    }
    STANDIN_R(13) STANDIN_R(14) STANDIN_R(15) STANDIN_R(16) STANDIN_R(17)
    void SetPumpState(int state) override {
        Note("SetPumpState", "state=%d", state);
        m_nPump = state;
        // From inside a handler (the host's download time-out sets the pump state) the pass
        // that is running goes on; no second pass starts under it.
        if (state == 1 && m_nDispatching == 0 && !m_bReleased) Pump();
    }

    // A message handed in by a test, delivered as the session's would be: the handler's answer,
    // or -1 when there is no handler. The controller may be gone when this returns.
    int Deliver(int mainType, int subType, const void* data, int length) {
        IMessageHandler* handler = Find(mainType, subType);
        if (!handler || m_bReleased) return -1;
        Note("Deliver", "main=%d sub=%d length=%d", mainType, subType, length);
        ++m_nDispatching;
        int answer = handler->OnMessage(data, length);
        --m_nDispatching;
        FinishDispatch();
        return answer;
    }

    // Replaces the session (its clock starts again at the next pass): the messages accepted,
    // -1 when the file is refused whole or a dispatch is running.
    int LoadSession(const void* data, size_t size, const char* name) {
        if (m_nDispatching > 0) return -1;
        return Adopt(data, size, name);
    }

    int HandlerCount() const { return int(m_Handlers.size()); }
    int PumpState() const { return m_nPump; }
    int Input() const { return m_nInput; }
    int Pending() const { return int(m_Session.size() - m_nNext); }

private:
    int Input(const char* operation, WPARAM w, LPARAM l) {
        Note(operation, "w=%llu l=%lld", (unsigned long long)w, (long long)l);
        return 1;
    }

    IMessageHandler* Find(int mainType, int subType) const {
        auto it = m_Handlers.find(std::make_pair(mainType, subType));
        return it == m_Handlers.end() ? nullptr : it->second;
    }

    // A controller released during the dispatch that just returned goes now (nothing may
    // touch it afterwards).
    void FinishDispatch() {
        if (m_nDispatching == 0 && m_bReleased) Destroy();
    }

    // One pass: the messages due when it began, in file order.
    void Pump() {
        DWORD now = GetTickCount();
        if (!m_bStarted) {
            m_bStarted = true;
            m_dwStart = now;
        }
        DWORD elapsed = now - m_dwStart;
        ++m_nDispatching;
        while (!m_bReleased && m_nNext < m_Session.size() && m_Session[m_nNext].timeMs <= elapsed) {
            // The session is not replaced while a dispatch runs, so the message stays put.
            const pilotsession::Message& m = m_Session[m_nNext++];
            int length = int(m.payload.size());
            IMessageHandler* handler = Find(m.mainType, m.subType);
            if (!handler) {
                Note("SessionDropped", "main=%u sub=%u length=%d time=%u line=%d: no handler", unsigned(m.mainType),
                     unsigned(m.subType), length, unsigned(m.timeMs), m.line);
                continue;
            }
            Note("Deliver", "main=%u sub=%u length=%d time=%u", unsigned(m.mainType), unsigned(m.subType), length,
                 unsigned(m.timeMs));
            int answer = handler->OnMessage(length ? m.payload.data() : kEmptyPayload, length);
            Note("Answer", "main=%u sub=%u answer=%d", unsigned(m.mainType), unsigned(m.subType), answer);
        }
        --m_nDispatching;
        FinishDispatch();
    }

    void LoadSessionFile() {
        char path[MAX_PATH];
        path[0] = '\0';
        GetPrivateProfileStringA("Pilot", "Session", kDefaultSession, path, sizeof path, ".\\config.ini");
        if (!path[0]) return;
        FILE* file = PlatOpenFile(path, "rb");
        if (!file) return;
        long size = -1;
        if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
        std::vector<char> bytes;
        const char* problem = nullptr;
        if (size < 0 || fseek(file, 0, SEEK_SET) != 0)
            problem = "file cannot be read";
        else if ((unsigned long)size > pilotsession::kMaxFileBytes)
            problem = "file larger than 1048576 bytes";
        else {
            bytes.resize(size_t(size));
            if (size > 0 && fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) problem = "file cannot be read";
        }
        fclose(file);
        if (problem) {
            Refused(path, 0, problem);
            return;
        }
        Adopt(bytes.data(), bytes.size(), path);
    }

    int Adopt(const void* data, size_t size, const char* name) {
        pilotsession::Script script;
        bool accepted = pilotsession::Parse(data, size, &script);
        for (const pilotsession::Problem& p : script.problems) Refused(name, p.line, p.reason.c_str());
        if (!accepted) return -1;
        m_Session = std::move(script.messages);
        m_nNext = 0;
        m_bStarted = false;
        Note("SessionLoaded", "path=%s messages=%d refused=%d", name, int(m_Session.size()), script.refusedLines);
        return int(m_Session.size());
    }

    void Refused(const char* name, int line, const char* reason) {
        Note("SessionRefused", "line=%d %s", line, reason);
        char text[512];
        snprintf(text, sizeof text, "Pilot: session %s line %d refused: %s\r\n", name, line, reason);
        OutputDebugStringA(text);
    }

    std::map<std::pair<int, int>, IMessageHandler*> m_Handlers;
    std::vector<pilotsession::Message> m_Session;
    size_t m_nNext = 0;
    bool m_bStarted = false;
    DWORD m_dwStart = 0;
    int m_nDispatching = 0;
    bool m_bReleased = false;
    int m_nPump = -1;
    int m_nInput = -1;
};

}  // namespace

MODULE_EXPORT int dllCreateController(CGlobal* global, IController** out) {
    int mode = StandInFactory("Pilot", "dllCreateController", "global=0x%llx", StandInPtr(global));
    return StandInHandOut(mode, out, [&] { return new CController(); });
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
// Gives the live controller the session in the file image (as if read at creation, journaled
// under the name "(test)"): the messages accepted, or -1 when none is live, it is dispatching,
// the length is negative or the image is refused whole.
MODULE_EXPORT int PilotLoadSession(const void* data, int length) {
    if (!g_pLive || length < 0 || (!data && length > 0)) return -1;
    return g_pLive->LoadSession(data, size_t(length), "(test)");
}
// Session messages of the live controller not delivered or dropped yet (-1: none live).
MODULE_EXPORT int PilotSessionPending(void) { return g_pLive ? g_pLive->Pending() : -1; }
