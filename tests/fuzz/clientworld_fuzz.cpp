// Fuzz target of the client world's server messages (CClientWorld.cpp): the thing message
// (5,5), the thing synchronisations (5,1) and (5,2), the map entry (5,4), the play-time text
// (5,11), and the events of the map change and the server's base information. The input is a
// list of messages, each a handler byte, a 16-bit length and the payload (cut at the input's
// end). Things come from a factory whose things report the id they were made with or, when
// the payload says so, an id taken already. What a thing is given lies inside its message;
// every thing made is released exactly once, by the world or at once.
#include "CClientWorld.h"
#include "CGlobal.h"
#include "CMapViewHelper.h"
#include "FakeClientThing.h"
#include "GameObjects.h"
#include "IClientThing.h"
#include "IClientThingFactory.h"
#include "IEventSink.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <set>
#include <string>

extern const size_t kClientWorldStorageBytes;
static_assert(sizeof(CGlobal) <= (1 << 16) && sizeof(CMapViewHelper) <= (1 << 16),
              "host_storage.cpp holds the host objects");

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// The message being handled: what a thing is handed must lie inside it.
const uint8_t* g_begin = nullptr;
const uint8_t* g_end = nullptr;
void CheckInside(const void* data, int length) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    Check(length >= 0 && p >= g_begin && p + length <= g_end);
}

std::set<IClientThing*> g_live;
int g_made = 0;
int g_released = 0;
bool g_enterMap = true;
int g_appCommands = 0;

// A plain thing of the tests' own (no statuses, no view) that checks what it is handed and
// counts its release.
class FuzzThing final : public testsupport::FakeClientThing {
public:
    explicit FuzzThing(ThingId thingId) : FakeClientThing(thingId) { hasStatusList = false; }
    void Release() override {
        Check(g_live.erase(this) == 1);
        ++g_released;
        // A thing's release takes the entry of its id out of the world's map.
        if (g_Global.m_pClientWorld) g_Global.m_pClientWorld->GetThingMap()->RemoveById(id.low, id.high);
        delete this;
    }
    void Update(const void* data, int length) override { CheckInside(data, length); }
    void UpdateEx(const void* data, int length) override { CheckInside(data, length); }
    void OnMessage(WORD, const void* data, int length) override { CheckInside(data, length); }
};

class FuzzFactory : public IClientThingFactory {
public:
    IClientThing* CreateThing(WORD kind, DWORD low, DWORD high, const void* data, int length) override {
        return Make(kind, low, high, data, length);
    }
    IClientThing* CreateThingEx(WORD kind, DWORD low, DWORD high, const void* data, int length) override {
        return Make(kind, low, high, data, length);
    }
    void Release() override {}

private:
    // Kind 0 makes nothing; kind 1 a thing reporting id 1 (often taken already).
    IClientThing* Make(WORD kind, DWORD low, DWORD high, const void* data, int length) {
        CheckInside(data, length);
        if (kind == 0) return nullptr;
        ThingId id = kind == 1 ? ThingId{1, 0} : ThingId{low, high};
        FuzzThing* thing = new FuzzThing(id);
        g_live.insert(thing);
        ++g_made;
        return thing;
    }
};

struct FuzzEvent : IEvent {
    const void* data = nullptr;
    int length = 0;
    int Reserved0() override { return 0; }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    const void* GetData(int* out) override {
        *out = length;
        return data;
    }
};

int AppCommand(int command, INT_PTR text, INT_PTR) {
    Check(command == APP_CMD_PLAY_TIME_TEXT);
    Check(strlen(reinterpret_cast<const char*>(text)) < 65536);
    ++g_appCommands;
    return 0;
}

}  // namespace

// ---- the host functions the world calls (the rest of the host is not linked) ----
IController* CGlobal::GetController() { return nullptr; }
BOOL CMapViewHelper::EnterMap(int, int, int) { return g_enterMap ? TRUE : FALSE; }
BOOL CMapViewHelper::ChangeMap(int, int, int, int) { return TRUE; }
extern "C" {
DWORD WINAPI GetTickCount(void) { return 0; }
int WINAPI MessageBoxA(HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }
void SysLogSave(const char*, ...) {}
}
void LogPrintf(const char*, ...) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    memset(static_cast<void*>(&g_Global), 0, sizeof g_Global);
    memset(static_cast<void*>(&g_MapViewHelper), 0, sizeof g_MapViewHelper);
    FuzzFactory factory;
    CClientWorld thisWorld;  // ends after the checks, its map already empty
    CClientWorld* world = &thisWorld;
    g_Global.m_pClientWorld = world;
    g_Global.m_pThingFactory = &factory;
    g_pfnAppCommand = &AppCommand;
    g_made = g_released = 0;

    CThingMessageHandler thingMessage;
    CThingSyncHandler sync;
    CThingSyncExHandler syncEx;
    CEnterMapHandler enterMap;
    CPlayTimeTextHandler playTime;
    IMessageHandler* handlers[] = {&thingMessage, &sync, &syncEx, &enterMap, &playTime};

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t which = data[at];
        size_t length = size_t(data[at + 1] | (data[at + 2] << 8));
        at += 3;
        if (length > size - at) length = size - at;
        // The payload in a buffer of its own size, so that a read past it is seen.
        std::string payload(reinterpret_cast<const char*>(data) + at, length);
        at += length;
        g_begin = reinterpret_cast<const uint8_t*>(payload.data());
        g_end = g_begin + payload.size();
        g_enterMap = (which & 0x80) == 0;
        const int kind = which & 0x7F;
        if (kind < 5) {
            handlers[kind]->OnMessage(payload.empty() ? nullptr : payload.data(), int(payload.size()));
        } else {
            FuzzEvent event;
            event.data = payload.empty() ? nullptr : payload.data();
            event.length = int(payload.size());
            if (kind == 5)
                world->OnEvent(&event);
            else
                enterMap.OnEvent(&event);
            ServerBaseInfo* info = world->GetServerInfo();
            Check(memchr(info->name, 0, sizeof info->name) != nullptr);
        }
    }
    // Every thing the world kept is released with it; the others were released at once.
    world->ReleaseThings();
    Check(g_live.empty() && g_made == g_released);
    g_Global.m_pClientWorld = nullptr;
    g_pfnAppCommand = nullptr;
    return 0;
}
