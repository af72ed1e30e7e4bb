// CClientWorld: the host's view of the game world as the server describes it, embedded in
// CGlobal (member m_ClientWorld; m_pClientWorld points at it while the world is live). It keeps
// every client thing in a thing map keyed by the thing's 64-bit id and owns the handlers
// through which the server's messages and events reach the host. Main thread only: the
// controller and the event server call the handlers and sinks from their dispatch.
#ifndef CLIENT_INCLUDE_CCLIENTWORLD_H
#define CLIENT_INCLUDE_CCLIENTWORLD_H

#include "win32.h"

#include "IClientThing.h"
#include "IClientWorld.h"
#include "IEventSink.h"
#include "IMessageHandler.h"
#include "Rgb565.h"  // the colour helpers of the world's texts

#include <stdint.h>

#include <unordered_map>
#include <vector>

// ---- thing map -------------------------------------------------------------------------------

// The world's things by id. The map does not own them: only ReleaseAll ends them.
class CThingMap : public IThingMap {
public:
    CThingMap();
    ~CThingMap() override;
    CThingMap(const CThingMap&) = delete;
    CThingMap& operator=(const CThingMap&) = delete;

    // Takes each entry out before releasing its thing, so a release that removes its thing
    // from the map again (or removes others) finds the map consistent.
    void ReleaseAll() override;
    IClientThing* Find(DWORD idLow, DWORD idHigh) override;
    int Add(IClientThing* thing) override;
    int Remove(IClientThing* thing) override;
    int RemoveById(DWORD idLow, DWORD idHigh) override;
    std::vector<IClientThing*>& GetAll() override;
    void Clear() override;

    size_t Count() const { return m_Things.size(); }

private:
    static uint64_t Key(DWORD idLow, DWORD idHigh) { return (uint64_t(idHigh) << 32) | idLow; }

    std::unordered_map<uint64_t, IClientThing*> m_Things;
    std::vector<IClientThing*> m_All;
};

// ---- handlers --------------------------------------------------------------------------------

// (5,5): u32 id low, u32 id high, u16 message id, body; at least 10 bytes.
class CThingMessageHandler : public IMessageHandler {
public:
    int OnMessage(const void* data, int length) override;
};

// (5,1): u32 id low, u32 id high, u16 kind, u16 (not read), body from offset 12; at least 12
// bytes. Updates the thing or creates it.
class CThingSyncHandler : public IMessageHandler {
public:
    int OnMessage(const void* data, int length) override;
};

// (5,2): as (5,1) with the extended update and creation.
class CThingSyncExHandler : public IMessageHandler {
public:
    int OnMessage(const void* data, int length) override;
};

// (5,4): u32 kind, u32 map id, u32 x, u32 y; at least 16 bytes. Kind 1 enters the map. Also
// the sink of event 4257 (a change of map requested by the server).
class CEnterMapHandler : public IMessageHandler, public IEventSink {
public:
    int OnMessage(const void* data, int length) override;
    void OnEvent(IEvent* event) override;
};

// Event 2 of source type 13: nothing to do.
class CIgnoredEventSink : public IEventSink {
public:
    void OnEvent(IEvent*) override {}
};

// (5,11): 12 bytes not read, then a zero-terminated text; at least 140 bytes.
class CPlayTimeTextHandler : public IMessageHandler {
public:
    int OnMessage(const void* data, int length) override;
};

// The application's command entry (command id, two arguments), set by the application object;
// null while there is none. (5,11) sends command 1115 with the text and its colour.
typedef int (*PFN_AppCommand)(int commandId, INT_PTR param1, INT_PTR param2);
extern PFN_AppCommand g_pfnAppCommand;
#define APP_CMD_PLAY_TIME_TEXT 1115

// ---- world -----------------------------------------------------------------------------------

class CClientWorld : public IClientWorld, public IEventSink {
public:
    CClientWorld();
    ~CClientWorld();
    CClientWorld(const CClientWorld&) = delete;
    CClientWorld& operator=(const CClientWorld&) = delete;

    // IClientWorld
    void ReleaseThings() override;
    void Reserved1(int, int, int) override {}
    IThingMap* GetThingMap() override { return &m_ThingMap; }
    int GetCurrentMapId() override;
    void SetKeepFlag(BYTE keep) override { m_bKeep = keep; }
    ServerBaseInfo* GetServerInfo() override { return &m_ServerInfo; }

    // Registers the five message handlers with the controller and the three event sinks with
    // the event server (each where it is present) and notes the timer-axis time as the map-load
    // time. Answers 1.
    int Create();

    // Event 4263: exactly 40 bytes, a ServerBaseInfo.
    void OnEvent(IEvent* event) override;

    BYTE GetKeepFlag() const { return m_bKeep; }

private:
    CThingMap m_ThingMap;
    BYTE m_bKeep;
    CThingMessageHandler m_ThingMessageHandler;
    CThingSyncHandler m_ThingSyncHandler;
    CThingSyncExHandler m_ThingSyncExHandler;
    CEnterMapHandler m_EnterMapHandler;
    CIgnoredEventSink m_IgnoredSink;
    CPlayTimeTextHandler m_PlayTimeTextHandler;
    ServerBaseInfo m_ServerInfo;
};

#endif
