// The controller of Pilot.dll, loaded by name: its input journal, handler registration by
// (main type, sub type), where it finds its session, delivery on the manual clock, and a
// handler that releases the controller or sets the pump state while it is being called.
#include "IController.h"
#include "IMessageHandler.h"
#include "ModuleExports.h"
#include "StandInHub.h"
#include "platform_ext.h"
#include "test_paths.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> PilotJournal(const char* operation = nullptr) {
    std::vector<std::string> out;
    for (int i = 0; i < StandInJournalCount(); ++i) {
        char m[STANDIN_NAME_CAP], op[STANDIN_NAME_CAP], detail[STANDIN_DETAIL_CAP];
        if (!StandInJournalGet(i, m, sizeof m, op, sizeof op, detail, sizeof detail)) continue;
        if (strcmp(m, "Pilot") != 0) continue;
        if (!operation)
            out.push_back(std::string(op) + (detail[0] ? " " : "") + detail);
        else if (strcmp(op, operation) == 0)
            out.push_back(detail);
    }
    return out;
}

// A handler that writes "<name>:<payload hex>" for each message and answers as told; a hook
// runs inside the call.
class LogHandler : public IMessageHandler {
public:
    LogHandler(std::vector<std::string>* log, const char* name, int answer = 1)
        : m_log(log), m_name(name), m_answer(answer) {}
    int OnMessage(const void* data, int length) override {
        std::string entry = m_name + ":";
        const unsigned char* p = static_cast<const unsigned char*>(data);
        char hex[3];
        for (int i = 0; i < length; ++i) snprintf(hex, sizeof hex, "%02x", p[i]), entry += hex;
        m_log->push_back(entry);
        if (hook) hook();
        return m_answer;
    }
    std::function<void()> hook;

private:
    std::vector<std::string>* m_log;
    std::string m_name;
    int m_answer;
};

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        StandInReset();
        PlatClockSetManual(1, 50000);
        m_scratch.reset(new testsupport::ScratchDir("pilot"));
        m_module = LoadLibraryA("Pilot.dll");
        ASSERT_NE(m_module, nullptr);
        create = ModuleExport<PFN_dllCreateController>(m_module, "dllCreateController");
        deliver = ModuleExport<int (*)(int, int, const void*, int)>(m_module, "PilotDeliver");
        handlerCount = ModuleExport<int (*)()>(m_module, "PilotHandlerCount");
        pumpState = ModuleExport<int (*)()>(m_module, "PilotPumpState");
        inputEnabled = ModuleExport<int (*)()>(m_module, "PilotInputEnabled");
        loadSession = ModuleExport<int (*)(const void*, int)>(m_module, "PilotLoadSession");
        pending = ModuleExport<int (*)()>(m_module, "PilotSessionPending");
        ASSERT_TRUE(create && deliver && handlerCount && pumpState && inputEnabled && loadSession && pending);
    }
    void TearDown() override {
        if (m_controller) m_controller->Release();
        EXPECT_EQ(StandInLiveCount("Pilot"), 0);
        if (m_module) FreeLibrary(m_module);
        m_scratch.reset();
        PlatClockSetManual(0, 0);
    }
    IController* Create() {
        IController* c = nullptr;
        EXPECT_EQ(create(nullptr, &c), 1);
        return c;
    }
    void Start() {
        m_controller = Create();
        ASSERT_NE(m_controller, nullptr);
    }
    int Load(const std::string& text) { return loadSession(text.data(), int(text.size())); }

    std::unique_ptr<testsupport::ScratchDir> m_scratch;
    HMODULE m_module = nullptr;
    IController* m_controller = nullptr;
    PFN_dllCreateController create = nullptr;
    int (*deliver)(int, int, const void*, int) = nullptr;
    int (*handlerCount)() = nullptr;
    int (*pumpState)() = nullptr;
    int (*inputEnabled)() = nullptr;
    int (*loadSession)(const void*, int) = nullptr;
    int (*pending)() = nullptr;
    std::vector<std::string> log;
};

// ---- input -----------------------------------------------------------------------------------

TEST_F(ControllerTest, InputAndCommandsAreJournaledAndNotConsumed) {
    Start();
    IController* c = m_controller;
    EXPECT_EQ(c->OnLButtonUp(1, 2), 1);
    EXPECT_EQ(c->OnLButtonDown(3, 4), 1);
    EXPECT_EQ(c->OnRButtonDown(5, 6), 1);
    EXPECT_EQ(c->OnRButtonUp(7, 8), 1);
    EXPECT_EQ(c->OnMouseMove(0, 0x00640032), 1);
    EXPECT_EQ(c->OnKeyDown(VK_RETURN, 0x1c0001), 1);
    EXPECT_EQ(c->OnKeyUp(VK_RETURN, -1), 1);
    EXPECT_EQ(c->OnCommand(2530, 3, -4), 1);
    EXPECT_EQ(inputEnabled(), -1);
    c->EnableInput(0);
    EXPECT_EQ(inputEnabled(), 0);
    c->EnableInput(1);
    EXPECT_EQ(inputEnabled(), 1);
    std::vector<std::string> want = {
        "dllCreateController global=0x0",
        "OnLButtonUp w=1 l=2",
        "OnLButtonDown w=3 l=4",
        "OnRButtonDown w=5 l=6",
        "OnRButtonUp w=7 l=8",
        "OnMouseMove w=0 l=6553650",
        "OnKeyDown w=13 l=1835009",
        "OnKeyUp w=13 l=-1",
        "OnCommand id=2530 data=3 out=-4",
        "EnableInput on=0",
        "EnableInput on=1",
    };
    EXPECT_EQ(PilotJournal(), want);
}

// ---- registration ----------------------------------------------------------------------------

TEST_F(ControllerTest, HandlersAreKeptByMainAndSubType) {
    Start();
    LogHandler enter(&log, "enter"), text(&log, "text", 0), other(&log, "other", 7), again(&log, "again", 2);
    IController* c = m_controller;
    EXPECT_EQ(c->RegisterHandler(&enter, 5, 4), 1);
    EXPECT_EQ(c->RegisterHandler(&text, 5, 11), 1);
    EXPECT_EQ(c->RegisterHandler(&other, 4, 5), 1);
    EXPECT_EQ(handlerCount(), 3);
    const unsigned char b[] = {0xab, 0x01};
    struct Case {
        int main, sub, answer;
        const char* entry;
    } cases[] = {{5, 4, 1, "enter:ab01"}, {5, 11, 0, "text:ab01"}, {4, 5, 7, "other:ab01"},
                 {5, 5, -1, nullptr},      {4, 4, -1, nullptr},     {11, 5, -1, nullptr}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.main * 100 + k.sub);
        log.clear();
        EXPECT_EQ(deliver(k.main, k.sub, b, 2), k.answer);
        EXPECT_EQ(log, k.entry ? std::vector<std::string>{k.entry} : std::vector<std::string>{});
    }

    // A second registration replaces the first; a null handler takes it away; types outside
    // 16 bits are refused.
    EXPECT_EQ(c->RegisterHandler(&again, 5, 4), 1);
    log.clear();
    EXPECT_EQ(deliver(5, 4, b, 1), 2);
    EXPECT_EQ(log, std::vector<std::string>{"again:ab"});
    EXPECT_EQ(c->RegisterHandler(nullptr, 5, 11), 1);
    EXPECT_EQ(deliver(5, 11, b, 1), -1);
    for (auto bad : {std::make_pair(-1, 4), std::make_pair(5, 65536), std::make_pair(65536, 0), std::make_pair(5, -1)})
        EXPECT_EQ(c->RegisterHandler(&enter, bad.first, bad.second), 0);
    EXPECT_EQ(handlerCount(), 2);
    EXPECT_EQ(PilotJournal("RegisterHandler").size(), 9u);
}

// ---- where the session is found --------------------------------------------------------------

TEST_F(ControllerTest, SessionIsReadFromItsFileWhenTheControllerIsCreated) {
    struct Case {
        const char* name;
        const char* config;   // null: no config.ini
        const char* file;     // where the session is written (null: nowhere)
        int messages;         // -1: no session loaded (and none journaled)
    } cases[] = {
        {"default path", nullptr, "Data\\Session\\demo.ses", 2},
        {"default path, other case", nullptr, "data\\session\\DEMO.SES", 2},
        {"named by the settings", "[Pilot]\r\nSession=other.ses\r\n", "other.ses", 2},
        {"named, default ignored", "[Pilot]\r\nSession=other.ses\r\n", "Data\\Session\\demo.ses", -1},
        {"switched off", "[Pilot]\r\nSession=\r\n", "Data\\Session\\demo.ses", -1},
        {"no file", nullptr, nullptr, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        testsupport::ScratchDir dir("pilot_find");
        if (k.config) {
            ASSERT_TRUE(testsupport::WriteFileBytes("config.ini", k.config));
        }
        if (k.file) {
            CreateDirectoryA("Data", nullptr);
            CreateDirectoryA("Data\\Session", nullptr);
            ASSERT_TRUE(testsupport::WriteFileBytes(k.file, "PilotSession 1\n0 5 4 01\n10 5 11\n"));
        }
        StandInReset();
        IController* c = Create();
        ASSERT_NE(c, nullptr);
        std::vector<std::string> loaded = PilotJournal("SessionLoaded");
        if (k.messages < 0) {
            EXPECT_TRUE(loaded.empty());
            EXPECT_EQ(pending(), 0);
            EXPECT_EQ(PilotJournal().size(), 1u) << "only the factory call is journaled";
        } else {
            ASSERT_EQ(loaded.size(), 1u);
            EXPECT_NE(loaded[0].find("messages=2 refused=0"), std::string::npos) << loaded[0];
            EXPECT_EQ(pending(), k.messages);
        }
        c->Release();
    }
}

TEST_F(ControllerTest, RefusedLinesAndFilesAreJournaledAndSaidOnTheDebuggerOutput) {
    CreateDirectoryA("Data", nullptr);
    CreateDirectoryA("Data\\Session", nullptr);
    ASSERT_TRUE(testsupport::WriteFileBytes("Data\\Session\\demo.ses", "PilotSession 1\n0 5 4 0\n0 5 4 00\n"));
    PlatDebugCaptureBegin();
    PlatDebugCaptureClear();
    IController* c = Create();
    char text[1024];
    PlatDebugCaptureGet(text, sizeof text);
    EXPECT_NE(std::string(text).find("Pilot: session Data\\Session\\demo.ses line 2 refused: payload group of an odd"),
              std::string::npos)
        << text;
    EXPECT_EQ(PilotJournal("SessionRefused"), std::vector<std::string>{"line=2 payload group of an odd number of hex digits"});
    EXPECT_NE(PilotJournal("SessionLoaded").at(0).find("messages=1 refused=1"), std::string::npos);
    EXPECT_EQ(pending(), 1);
    c->Release();

    // A file beyond the size limit is not read at all.
    StandInReset();
    PlatDebugCaptureClear();
    ASSERT_TRUE(testsupport::WriteFileBytes("Data\\Session\\demo.ses", "PilotSession 1\n" + std::string(1u << 20, '#')));
    c = Create();
    EXPECT_EQ(PilotJournal("SessionRefused"), std::vector<std::string>{"line=0 file larger than 1048576 bytes"});
    EXPECT_TRUE(PilotJournal("SessionLoaded").empty());
    EXPECT_EQ(pending(), 0);
    c->Release();
    PlatDebugCaptureEnd();
}

// ---- delivery on the clock -------------------------------------------------------------------

TEST_F(ControllerTest, NothingIsDeliveredBeforeItsTimeAndAllInFileOrderAcrossPumpStates) {
    Start();
    LogHandler a(&log, "a"), b(&log, "b");
    m_controller->RegisterHandler(&a, 5, 4);
    m_controller->RegisterHandler(&b, 5, 11);
    ASSERT_EQ(Load("PilotSession 1\n0 5 4 00\n100 5 11 01\n100 5 4 02\n250 5 11 03\n250 5 4 04\n"), 5);

    // The clock starts at the first pass, not at the load.
    PlatClockAdvance(5000);
    struct Step {
        unsigned advance;
        int state;
        std::vector<std::string> delivered;
        int pending;
    } steps[] = {
        {0, 1, {"a:00"}, 4},
        {0, 0, {}, 4},
        {99, 1, {}, 4},
        {0, 0, {}, 4},
        {1, 1, {"b:01", "a:02"}, 2},
        {200, 0, {}, 2},  // due, but a pass's end delivers nothing
        {0, 1, {"b:03", "a:04"}, 0},
        {100000, 1, {}, 0},
    };
    for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
        SCOPED_TRACE(i);
        log.clear();
        PlatClockAdvance(steps[i].advance);
        m_controller->SetPumpState(steps[i].state);
        EXPECT_EQ(log, steps[i].delivered);
        EXPECT_EQ(pending(), steps[i].pending);
        EXPECT_EQ(pumpState(), steps[i].state);
    }
    std::vector<std::string> delivered = PilotJournal("Deliver");
    ASSERT_EQ(delivered.size(), 5u);
    EXPECT_EQ(delivered[1], "main=5 sub=11 length=1 time=100");
    EXPECT_EQ(PilotJournal("Answer").at(1), "main=5 sub=11 answer=1");
}

TEST_F(ControllerTest, MessagesWithoutHandlerAreDroppedAndTheRestGoesOn) {
    Start();
    LogHandler a(&log, "a");
    m_controller->RegisterHandler(&a, 5, 4);
    ASSERT_EQ(Load("PilotSession 1\n0 5 4 01\n0 5 99 02\n0 5 4 03\n"), 3);
    m_controller->SetPumpState(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:01", "a:03"}));
    EXPECT_EQ(PilotJournal("SessionDropped"), std::vector<std::string>{"main=5 sub=99 length=1 time=0 line=3: no handler"});
    EXPECT_EQ(pending(), 0);
}

TEST_F(ControllerTest, ANewSessionStartsItsClockAtTheNextPass) {
    Start();
    LogHandler a(&log, "a");
    m_controller->RegisterHandler(&a, 5, 4);
    ASSERT_EQ(Load("PilotSession 1\n0 5 4 01\n1000 5 4 02\n"), 2);
    m_controller->SetPumpState(1);
    PlatClockAdvance(800);
    ASSERT_EQ(Load("PilotSession 1\n500 5 4 03\n"), 1);
    m_controller->SetPumpState(1);  // the new clock starts here
    PlatClockAdvance(499);
    m_controller->SetPumpState(1);
    EXPECT_EQ(log, std::vector<std::string>{"a:01"});
    PlatClockAdvance(1);
    m_controller->SetPumpState(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:01", "a:03"}));
    // A session refused whole leaves the one in place.
    EXPECT_EQ(Load("not a session"), -1);
    EXPECT_EQ(loadSession(nullptr, -1), -1);
    EXPECT_EQ(pending(), 0);
}

// ---- calls back into the controller from a handler -------------------------------------------

TEST_F(ControllerTest, HandlerThatReleasesTheControllerEndsThePassSafely) {
    Start();
    IController* c = m_controller;
    LogHandler a(&log, "a"), b(&log, "b");
    c->RegisterHandler(&a, 5, 4);
    c->RegisterHandler(&b, 5, 11);
    ASSERT_EQ(Load("PilotSession 1\n0 5 4 01\n0 5 11 02\n0 5 4 03\n"), 3);
    a.hook = [&] {
        c->Release();
        // Still alive for the rest of the call: the release is deferred to the dispatch's end.
        EXPECT_EQ(StandInLiveCount("Pilot"), 1);
        EXPECT_EQ(StandInCallCount("Pilot", "Release"), 0);
    };
    m_controller = nullptr;  // released by the handler
    c->SetPumpState(1);
    EXPECT_EQ(log, std::vector<std::string>{"a:01"});
    EXPECT_EQ(StandInLiveCount("Pilot"), 0);
    EXPECT_EQ(StandInCallCount("Pilot", "ReleasedInDispatch"), 1);
    EXPECT_EQ(StandInCallCount("Pilot", "Release"), 1);
    std::vector<std::string> tail = PilotJournal();
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(tail.back(), "Release");
    EXPECT_EQ(pumpState(), -1);  // no controller is live any more
    EXPECT_EQ(deliver(5, 4, "x", 1), -1);
}

TEST_F(ControllerTest, ReleaseFromATestDeliveryIsDeferredToo) {
    Start();
    IController* c = m_controller;
    LogHandler a(&log, "a", 9);
    c->RegisterHandler(&a, 5, 4);
    a.hook = [&] { c->Release(); };
    m_controller = nullptr;
    EXPECT_EQ(deliver(5, 4, "\x01", 1), 9);
    EXPECT_EQ(StandInLiveCount("Pilot"), 0);
    EXPECT_EQ(StandInCallCount("Pilot", "ReleasedInDispatch"), 1);
}

TEST_F(ControllerTest, PumpStateSetFromAHandlerStartsNoPassInsideIt) {
    Start();
    IController* c = m_controller;
    LogHandler a(&log, "a"), b(&log, "b");
    c->RegisterHandler(&a, 5, 4);
    c->RegisterHandler(&b, 5, 11);
    ASSERT_EQ(Load("PilotSession 1\n0 5 4 01\n0 5 11 02\n"), 2);
    a.hook = [&] {
        c->SetPumpState(1);  // as the host's download time-out does
        log.push_back("a done");
    };
    c->SetPumpState(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:01", "a done", "b:02"}));
    // Messages that came due while a handler slept wait for the next pass.
    log.clear();
    ASSERT_EQ(Load("PilotSession 1\n0 5 11 03\n10 5 11 04\n"), 2);
    b.hook = [&] { Sleep(50); };
    c->SetPumpState(1);
    EXPECT_EQ(log, std::vector<std::string>{"b:03"});
    c->SetPumpState(1);
    EXPECT_EQ(log, (std::vector<std::string>{"b:03", "b:04"}));
}

}  // namespace
