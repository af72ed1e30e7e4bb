// The thing factory: makes things of the id it is asked for, which journal their updates and
// messages, describe themselves as "thing <id high>:<id low> kind <kind>" and end on release. A test can make the factory answer null, make new things report
// another id than asked for, and give the things the world's thing map, from which a thing then
// takes itself out on release (as the real things do).
#include "StandIn.h"

#include "IClientThing.h"
#include "IClientThingFactory.h"
#include "IClientWorld.h"

namespace {

int g_nCreateNull = 0;
int g_nOverrideId = 0;
ThingId g_OverrideId = {0, 0};
IThingMap* g_pThingMap = nullptr;
int g_nThings = 0;

class CThing : public IClientThing, public CStandInObject {
public:
    CThing(WORD kind, ThingId id) : CStandInObject("EntityLink"), m_kind(kind), m_id(id) {
        ++g_nThings;
        snprintf(m_szInfo, sizeof m_szInfo, "thing %u:%u kind %u", unsigned(m_id.high), unsigned(m_id.low),
                 unsigned(m_kind));
    }
    ~CThing() override { --g_nThings; }
    void Release() override {
        Note("ThingRelease", "id=%u:%u", unsigned(m_id.high), unsigned(m_id.low));
        if (g_pThingMap) g_pThingMap->Remove(this);
        delete this;
    }
    STANDIN_R(1)
    ThingId GetId() override { return m_id; }
    // No map: id 0.
    int GetMapId() override { return 0; }
    STANDIN_R(4)
    // Things stand at tile (0, 0).
    POINT GetTile() override { return POINT{0, 0}; }
    STANDIN_R(6)
    void Update(const void* data, int length) override { Body("Update", data, length); }
    STANDIN_R(8)
    void UpdateEx(const void* data, int length) override { Body("UpdateEx", data, length); }
    STANDIN_R(10) STANDIN_R(11)
    void OnMessage(WORD messageId, const void* data, int length) override {
        Note("OnMessage", "id=%u:%u message=%u length=%d first=%d", unsigned(m_id.high), unsigned(m_id.low),
             unsigned(messageId), length, First(data, length));
    }
    STANDIN_R(13) STANDIN_R(14) STANDIN_R(15) STANDIN_R(16) STANDIN_R(17) STANDIN_R(18) STANDIN_R(19) STANDIN_R(20)
    CItemObj* GetViewItem() override { return nullptr; }
    STANDIN_R(22)
    // "thing <id high>:<id low> kind <kind>".
    const char* GetInfoText() override { return m_szInfo; }
    STANDIN_R(24)
    // Every query answers 0 (a view is always drawn).
    int Query(int query) override {
        (void)query;
        return 0;
    }
    STANDIN_R(26) STANDIN_R(27) STANDIN_R(28) STANDIN_R(29)
    // No game-side creature stands behind these things: no parts.
    void* GetPart(int part) override {
        (void)part;
        return nullptr;
    }
    STANDIN_R(31) STANDIN_R(32) STANDIN_R(33) STANDIN_R(34) STANDIN_R(35) STANDIN_R(36) STANDIN_R(37) STANDIN_R(38)
    // The identity value 0 and no top text.
    LONGLONG GetIdentityValue() override { return 0; }
    int HasTopText() override { return 0; }

private:
    static int First(const void* data, int length) {
        return (data && length > 0) ? int(*static_cast<const unsigned char*>(data)) : -1;
    }
    void Body(const char* operation, const void* data, int length) {
        Note(operation, "id=%u:%u length=%d first=%d", unsigned(m_id.high), unsigned(m_id.low), length, First(data, length));
    }

    WORD m_kind;
    ThingId m_id;
    char m_szInfo[64];
};

class CThingFactory : public IClientThingFactory, public CStandInObject {
public:
    CThingFactory() : CStandInObject("EntityLink") {}
    IClientThing* CreateThing(WORD kind, DWORD idLow, DWORD idHigh, const void* data, int length) override {
        return Make("CreateThing", kind, idLow, idHigh, data, length);
    }
    IClientThing* CreateThingEx(WORD kind, DWORD idLow, DWORD idHigh, const void* data, int length) override {
        return Make("CreateThingEx", kind, idLow, idHigh, data, length);
    }
    void Release() override { Destroy(); }

private:
    IClientThing* Make(const char* operation, WORD kind, DWORD idLow, DWORD idHigh, const void* data, int length) {
        Note(operation, "kind=%u id=%u:%u length=%d first=%d", unsigned(kind), unsigned(idHigh), unsigned(idLow), length,
             (data && length > 0) ? int(*static_cast<const unsigned char*>(data)) : -1);
        if (g_nCreateNull) return nullptr;
        ThingId id = g_nOverrideId ? g_OverrideId : ThingId{idLow, idHigh};
        return new CThing(kind, id);
    }
};

}  // namespace

MODULE_EXPORT int CreateClientThingFactory(int version, CGlobal* global, IClientThingFactory** out) {
    int mode = StandInFactory("EntityLink", "CreateClientThingFactory", "version=%d global=0x%llx", version, StandInPtr(global));
    return StandInHandOut(mode, out, [&] { return new CThingFactory(); });
}

// ---- test controls ---------------------------------------------------------------------------

// Nonzero: the factory answers null.
MODULE_EXPORT void EntityLinkSetCreateNull(int on) { g_nCreateNull = on; }
// Nonzero: new things report (low, high) as their id, whatever they were made for.
MODULE_EXPORT void EntityLinkSetIdOverride(int on, DWORD idLow, DWORD idHigh) {
    g_nOverrideId = on;
    g_OverrideId = ThingId{idLow, idHigh};
}
// The map a releasing thing takes itself out of (null: none).
MODULE_EXPORT void EntityLinkSetThingMap(IThingMap* map) { g_pThingMap = map; }
// Things made and not released.
MODULE_EXPORT int EntityLinkThingCount(void) { return g_nThings; }
