/*
 * Keeps the client's things in a map keyed by their two-part id and applies incoming messages to
 * them. Create registers the handlers with the controller and the event sinks with the event
 * server; from then on sync messages update or create things, thing messages go to the thing they
 * name, and others enter a map or pass on a text. The handlers reach the map through the global
 * world pointer, so they do nothing with things while it is null. Releasing a thing may change the
 * map, which sets the order of steps wherever one is released.
 */
#include "CClientWorld.h"

#include "GameObjects.h"
#include "Groundwork.h"
#include "IClientThingFactory.h"
#include "IController.h"
#include "IEventServer.h"
#include "IUIManager.h"
#include "ITimerAxis.h"
#include "LogPrintf.h"

#include <stdio.h>
#include <string.h>

#include <string>

PFN_AppCommand g_pfnAppCommand = nullptr;

// ---- thing map -------------------------------------------------------------------------------

CThingMap::CThingMap() { m_Things.reserve(1024); }

CThingMap::~CThingMap() {}

// Each entry leaves the map before its thing is released, and the loop starts again from begin()
// each time, because a release may itself remove entries and would invalidate a held iterator.
void CThingMap::ReleaseAll() {
    while (!m_Things.empty()) {
        auto it = m_Things.begin();
        IClientThing* thing = it->second;
        m_Things.erase(it);
        if (thing) thing->Release();
    }
}

IClientThing* CThingMap::Find(DWORD idLow, DWORD idHigh) {
    auto it = m_Things.find(Key(idLow, idHigh));
    return it == m_Things.end() ? nullptr : it->second;
}

// A taken id leaves the map unchanged and gives 0, so the caller still has to deal with the thing
// it passed.
int CThingMap::Add(IClientThing* thing) {
    if (!thing) return 0;
    ThingId id = thing->GetId();
    return m_Things.emplace(Key(id.low, id.high), thing).second ? 1 : 0;
}

// Removal goes by the id the thing reports, not by its pointer: a thing sharing an id with a
// stored one takes the stored one's entry out. Nothing is released here.
int CThingMap::Remove(IClientThing* thing) {
    if (!thing) return 0;
    ThingId id = thing->GetId();
    return RemoveById(id.low, id.high);
}

int CThingMap::RemoveById(DWORD idLow, DWORD idHigh) { return int(m_Things.erase(Key(idLow, idHigh))); }

// The list is a member rebuilt on each call, so the returned reference shows the new contents
// after the next call. Changes to the map do not disturb a loop over it, but a thing released
// meanwhile leaves a stale pointer.
std::vector<IClientThing*>& CThingMap::GetAll() {
    m_All.clear();
    m_All.reserve(m_Things.size());
    for (auto& entry : m_Things) m_All.push_back(entry.second);
    return m_All;
}

// Drops the entries without releasing the things, unlike ReleaseAll.
void CThingMap::Clear() { m_Things.clear(); }

// ---- payload helpers -------------------------------------------------------------------------

namespace {

// Copying the bytes avoids a misaligned read, as payload fields may start at any address; the
// value is taken in the machine's byte order.
DWORD ReadU32(const BYTE* p) {
    DWORD v;
    memcpy(&v, p, 4);
    return v;
}

WORD ReadU16(const BYTE* p) {
    WORD v;
    memcpy(&v, p, 2);
    return v;
}

IThingMap* LiveThingMap() {
    CClientWorld* world = g_Global.m_pClientWorld;
    return world ? world->GetThingMap() : nullptr;
}

// (5,1) and (5,2): update the thing, or create it and add it to the map.
int SyncThing(const void* data, int length, bool extended) {
    if (!data || length < 12) return 0;
    IThingMap* map = LiveThingMap();
    if (!map) return 0;
    const BYTE* p = static_cast<const BYTE*>(data);
    DWORD low = ReadU32(p), high = ReadU32(p + 4);
    WORD kind = ReadU16(p + 8);
    // The header is 12 bytes: id at 0 and 4, kind at 8, and two bytes that are not read. A 12-byte
    // message is therefore valid and has an empty body.
    const BYTE* body = p + 12;
    int bodyLength = length - 12;
    if (IClientThing* thing = map->Find(low, high)) {
        if (extended)
            thing->UpdateEx(body, bodyLength);
        else
            thing->Update(body, bodyLength);
        return 1;
    }
    IClientThingFactory* factory = g_Global.m_pThingFactory;
    if (!factory) return 0;
    IClientThing* thing = extended ? factory->CreateThingEx(kind, low, high, body, bodyLength)
                                   : factory->CreateThing(kind, low, high, body, bodyLength);
    if (!thing) return 0;
    if (!map->Add(thing)) {
        // The new thing reports an id that is taken already: the map keeps the first one,
        // and nobody else would ever end this one. Its release takes "its" entry out of the
        // map by id, which is the first thing's: that entry is put back.
        ThingId id = thing->GetId();
        // The holder of the id must be looked up before the release, since afterwards its entry
        // may be gone; the second lookup adds it back only if it really went.
        IClientThing* kept = map->Find(id.low, id.high);
        thing->Release();
        if (kept && !map->Find(id.low, id.high)) map->Add(kept);
        return 0;
    }
    return 1;
}

}  // namespace

// ---- handlers --------------------------------------------------------------------------------

int CThingMessageHandler::OnMessage(const void* data, int length) {
    // The header here is 10 bytes, two fewer than in a sync message: the id, then a 16-bit code at
    // 8, with the rest passed on. A message of 30 bytes gives the thing 20.
    if (!data || length < 10) return 0;
    IThingMap* map = LiveThingMap();
    if (!map) return 0;
    const BYTE* p = static_cast<const BYTE*>(data);
    IClientThing* thing = map->Find(ReadU32(p), ReadU32(p + 4));
    // An unknown id is refused; only the sync messages create things.
    if (!thing) return 0;
    thing->OnMessage(ReadU16(p + 8), p + 10, length - 10);
    return 1;
}

int CThingSyncHandler::OnMessage(const void* data, int length) { return SyncThing(data, length, false); }

int CThingSyncExHandler::OnMessage(const void* data, int length) { return SyncThing(data, length, true); }

int CEnterMapHandler::OnMessage(const void* data, int length) {
    if (!data || length < 16) return 0;
    const BYTE* p = static_cast<const BYTE*>(data);
    // Any other leading value counts as handled, without entering a map.
    if (ReadU32(p) != 1) return 1;
    // A failed entry earlier in this dispatch let the controller go (its release waits for the
    // dispatch to return): what it still delivers has no session to enter a map for.
    if (g_MapViewHelper.IsControllerReleasePending()) return 0;
    int mapId = int(ReadU32(p + 4)), x = int(ReadU32(p + 8)), y = int(ReadU32(p + 12));
    DWORD start = GetTickCount();
    // This runs inside the controller's dispatch: a failed entry must not release the
    // controller before the dispatch has returned.
    g_MapViewHelper.BeginDispatch();
    BOOL entered = g_MapViewHelper.EnterMap(mapId, x, y);
    g_MapViewHelper.EndDispatch();
    if (!entered) {
        char text[100];
        snprintf(text, sizeof text, "地图载入失败:MapID = %d, x = %d, y = %d", mapId, x, y);
        MessageBoxA(g_Global.m_hWnd, text, "载入地图失败", MB_ICONWARNING);
        return 0;
    }
    // The unsigned subtraction stays right when the tick counter wraps during the load.
    LogPrintf("载入地图耗时 %d", int(GetTickCount() - start));
    return 1;
}

void CEnterMapHandler::OnEvent(IEvent* event) {
    if (!event) return;
    int length = 0;
    const void* data = event->GetData(&length);
    // The length must be exactly 16, while the message form above accepts longer payloads.
    if (!data || length != 16) return;
    IUIManager* ui = g_Global.m_pUIManager;
    IController* controller = g_Global.GetController();
    if (!ui || !controller) return;
    const BYTE* p = static_cast<const BYTE*>(data);
    int a = int(ReadU32(p)), b = int(ReadU32(p + 4)), c = int(ReadU32(p + 8)), mapId = int(ReadU32(p + 12));
    ui->OnWindow(171);
    ui->SetWindowValue(171, 5);
    controller->EnableInput(0);
    ui->SetWindowValue(90, 0);
    // The map id comes last in the payload but is the second argument here.
    g_MapViewHelper.ChangeMap(a, mapId, b, c);
}

int CPlayTimeTextHandler::OnMessage(const void* data, int length) {
    // With at least 140 bytes, the text field after the 12-byte header has 128 or more.
    if (!data || length < 140) return 0;
    // The text is read only within the payload, whether or not the server terminated it.
    const char* text = static_cast<const char*>(data) + 12;
    size_t cap = size_t(length - 12);
    std::string bounded(text, strnlen(text, cap));
    WORD cell = 0;
    DWORD colour = Rgb565To888(SetRgb565(&cell, 255, 210, 44));
    // The text pointer is valid only during this call, because the string is local.
    if (g_pfnAppCommand) g_pfnAppCommand(APP_CMD_PLAY_TIME_TEXT, INT_PTR(bounded.c_str()), INT_PTR(colour));
    return 1;
}

// ---- world -----------------------------------------------------------------------------------

CClientWorld::CClientWorld() : m_bKeep(0) { memset(&m_ServerInfo, 0, sizeof m_ServerInfo); }

CClientWorld::~CClientWorld() { ReleaseThings(); }

// With the keep flag set the map is emptied first, so ReleaseAll finds nothing and the things live
// on; otherwise each one is released.
void CClientWorld::ReleaseThings() {
    if (m_bKeep) m_ThingMap.Clear();
    m_ThingMap.ReleaseAll();
}

int CClientWorld::GetCurrentMapId() { return g_MapViewHelper.GetMapId(); }

int CClientWorld::Create() {
    // A missing controller, event server or timer axis just skips its part, and Create still
    // answers 1. Registration happens only here, so those objects must exist before the call for
    // messages and events to arrive.
    if (IController* controller = g_Global.GetController()) {
        controller->RegisterHandler(&m_ThingMessageHandler, 5, 5);
        controller->RegisterHandler(&m_ThingSyncHandler, 5, 1);
        controller->RegisterHandler(&m_ThingSyncExHandler, 5, 2);
        controller->RegisterHandler(&m_EnterMapHandler, 5, 4);
        controller->RegisterHandler(&m_PlayTimeTextHandler, 5, 11);
    }
    if (IEventServer* server = g_Global.m_pEventServer) {
        server->Subscribe(static_cast<IEventSink*>(&m_EnterMapHandler), 0x10a1, 3, 0, "CClientWorld::Create");
        server->Subscribe(static_cast<IEventSink*>(this), 0x10a7, 3, 0, "CClientWorld::Create");
        server->Subscribe(&m_IgnoredSink, 2, 13, 0, "CClientWorld::Create");
    }
    if (ITimerAxis* axis = g_Global.m_TimerAxisHelper.GetAxis()) g_Global.m_dwMapLoadTime = axis->GetTime();
    return 1;
}

void CClientWorld::OnEvent(IEvent* event) {
    if (!event) return;
    int length = 0;
    const void* data = event->GetData(&length);
    // Only an exact size match is copied, so a shorter or longer payload leaves the earlier server
    // info in place.
    if (!data || length != int(sizeof(ServerBaseInfo))) return;
    memcpy(&m_ServerInfo, data, sizeof m_ServerInfo);
    // The name is terminated within its 32 bytes, whatever the server sent.
    m_ServerInfo.name[sizeof m_ServerInfo.name - 1] = '\0';
    SysLogSave("set server baseinfo: name:%s, serverid:%d, serverType:%d", m_ServerInfo.name,
               int(m_ServerInfo.serverId), int(m_ServerInfo.serverType));
}
