#include "ClientWorldTestSupport.h"

#include "ModuleExports.h"
#include "platform_ext.h"

#include <string.h>

namespace cwtest {

// A null operation takes in every operation of the module.
std::vector<std::string> Journal(const char* module, const char* operation) {
    std::vector<std::string> out;
    int n = StandInJournalCount();
    for (int i = 0; i < n; ++i) {
        char m[STANDIN_NAME_CAP], op[STANDIN_NAME_CAP], detail[STANDIN_DETAIL_CAP];
        if (!StandInJournalGet(i, m, sizeof m, op, sizeof op, detail, sizeof detail)) continue;
        if (strcmp(m, module) == 0 && (!operation || strcmp(op, operation) == 0)) out.push_back(detail);
    }
    return out;
}

std::vector<MessageBoxRecord> MessageBoxes() {
    std::vector<MessageBoxRecord> out;
    for (int i = 0; i < PlatMessageBoxCount(); ++i) {
        char text[512], caption[128];
        unsigned int type = 0;
        void* owner = nullptr;
        if (PlatMessageBoxGet(i, text, sizeof text, caption, sizeof caption, &type, &owner))
            out.push_back(MessageBoxRecord{text, caption, type, owner});
    }
    return out;
}

// ASSERT_NE can only return from a void function, so the pointer comes back through out.
template <class Fn>
static void Find(HMODULE module, const char* name, Fn* out) {
    *out = ModuleExport<Fn>(module, name);
    ASSERT_NE(*out, nullptr) << name;
}

void WorldTest::SetUp() {
    StandInReset();
    PlatMessageBoxRecordOn();
    PlatMessageBoxClear();
    PlatClockSetManual(1, 5000);
    g_pLaunchInfo = &m_Launch;
    g_pResFileLoader = &m_Loader;
    // The time-out's quit messages are not for the test's own thread.
    g_pfnPostGameQuit = nullptr;
    ASSERT_TRUE(g_Global.m_TimerAxisHelper.Create());
    ASSERT_TRUE(g_MapViewHelper.Controller().Create(&g_Global));
    ASSERT_TRUE(g_ThingFactoryHelper.Create(&g_Global));
    ASSERT_TRUE(g_EventServerHelper.Create(nullptr, nullptr, "Data\\Scp\\event.scp"));
    Find(g_MapViewHelper.Controller().GetModule(), "PilotDeliver", &c.deliver);
    Find(g_MapViewHelper.Controller().GetModule(), "PilotHandlerCount", &c.handlerCount);
    Find(g_MapViewHelper.Controller().GetModule(), "PilotPumpState", &c.pumpState);
    Find(g_MapViewHelper.Controller().GetModule(), "PilotInputEnabled", &c.inputEnabled);
    Find(g_ThingFactoryHelper.GetModule(), "EntityLinkSetCreateNull", &c.setCreateNull);
    Find(g_ThingFactoryHelper.GetModule(), "EntityLinkSetIdOverride", &c.setIdOverride);
    Find(g_ThingFactoryHelper.GetModule(), "EntityLinkSetThingMap", &c.setThingMap);
    Find(g_ThingFactoryHelper.GetModule(), "EntityLinkThingCount", &c.thingCount);
    Find(g_EventServerHelper.GetModule(), "SignalBusSend", &c.send);
    c.setThingMap(World().GetThingMap());
    World().SetKeepFlag(0);
    g_Global.m_pClientWorld = &World();
    g_Global.m_nClientType = 1;
    ASSERT_EQ(World().Create(), 1);
}

void WorldTest::TearDown() {
    // The flag must be off here: with it on, ReleaseThings would only forget the things, and those
    // still alive would fail the count below.
    World().SetKeepFlag(0);
    World().ReleaseThings();
    // SetUp may have stopped at a failed assertion before the lookups, and TearDown runs all the
    // same; the pointers are then still null.
    if (c.setThingMap) {
        c.setThingMap(nullptr);
        c.setCreateNull(0);
        c.setIdOverride(0, 0, 0);
        EXPECT_EQ(c.thingCount(), 0) << "things left alive";
    }
    g_MapViewHelper.SetTimedOut(FALSE);
    g_MapViewHelper.Close();
    g_ThingFactoryHelper.Release();
    g_EventServerHelper.Release();
    g_Global.m_TimerAxisHelper.Release();
    g_Global.m_pClientWorld = nullptr;
    g_Global.m_pUIManager = nullptr;
    g_Global.m_pConfigManager = nullptr;
    g_pLaunchInfo = nullptr;
    g_pResFileLoader = nullptr;
    g_pfnAppCommand = nullptr;
    g_pfnPostGameQuit = PostGameQuit;
    PlatClockSetManual(0, 0);
}

// The payload holds the id's low half at 0, its high half at 4, the kind at 8, two zero bytes,
// then the body at 12. A length of 11 cuts into those zero bytes; one beyond the payload pads it
// with zeros.
int WorldTest::Sync(int sub, DWORD low, DWORD high, WORD kind, const std::string& body, int length) {
    std::string payload(12, '\0');
    memcpy(&payload[0], &low, 4);
    memcpy(&payload[4], &high, 4);
    memcpy(&payload[8], &kind, 2);
    payload += body;
    if (length >= 0) payload.resize(size_t(length));
    return c.deliver(5, sub, payload.data(), int(payload.size()));
}

}  // namespace cwtest
