// The thing factory: makes things of the id it is asked for, which journal their updates and
// messages, describe themselves as "thing <id high>:<id low> kind <kind>" and end on release. A test can make the factory answer null, make new things report
// another id than asked for, and give the things the world's thing map, from which a thing then
// takes itself out on release (as the real things do).
//
// Things of the player and monster kinds are made from an appearance (docs/thing-messages.md)
// and get a view: made through the host's item class factory (CGlobal::m_pItemFactory),
// dressed with the view's commands and properties, placed on the current map view at the
// thing's tile, with the thing as its client thing (the view reads the thing's name line and
// statuses from it). The thing messages then become the view's commands, as a game module
// drives them; a malformed message is refused on its own (journaled "MessageRefused" and
// written to the debugger output). A thing takes its view off the map and releases it when it
// ends; a monster's view that has died ends itself (its corpse fades and destroys itself), so
// the thing lets go of it then and the corpse goes to the factory's list of corpses. A corpse
// counts as ended once the map cell it lay on no longer lists it (the fade takes the view off
// the map before it destroys itself); a revive while the corpse still lies takes it back, and
// the corpses still lying when the factory is released are taken off the map and released.
#include "StandIn.h"

#include "CGlobal.h"
#include "CItemObj.h"
#include "CViewObj.h"
#include "IClientThing.h"
#include "IGoodsThing.h"
#include "IClientThingFactory.h"
#include "IClientWorld.h"
#include "IItemClassFactory.h"
#include "IMapView.h"
#include "SkillUseInfo.h"
#include "ThingMessages.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

int g_nCreateNull = 0;
int g_nOverrideId = 0;
ThingId g_OverrideId = {0, 0};
IThingMap* g_pThingMap = nullptr;
int g_nThings = 0;
int g_nViews = 0;
CGlobal* g_pGlobal = nullptr;

// The creature views' command and property ids, as the view library numbers them.
enum ViewCommand {
    kCmdSetProperty = 1,
    kCmdMove = 3,
    kCmdBeHit = 4,
    kCmdDie = 5,
    kCmdSetModule = 7,
    kCmdRevive = 9,
    kCmdPlayEffect = 10,
    kCmdStand = 11,
    kCmdSetStatus = 12,
    kCmdSetHp = 13,
    kCmdPlayEffectAt = 15,
    kCmdSetModuleColor = 16,
    kCmdSit = 18,
    kCmdAttack = 23,
    kCmdChangeLoc = 25,
    kCmdMountVehicle = 38,
    kCmdDismountVehicle = 39,
    kCmdPushShape = 40,
    kCmdPopShape = 41,
};
enum ViewProperty {
    kPropMoveMode = 1,
    kPropPosition = 2,
    kPropName = 3,
    kPropShowName = 4,
    kPropDir = 12,
};

// The hit of the be-hit command, in the view library's layout.
struct HitRequest {
    int32_t magicId;
    int32_t playBeHit;
    int32_t type;
    int32_t value;
    CItemObj* attacker;
};
static_assert(sizeof(void*) != 4 || sizeof(HitRequest) == 20, "the hit's 32-bit layout");

// The creation record of a creature view: its type (or creature id) and no step listener.
struct ViewRecord {
    int32_t type;
    int32_t stepListener;
};

IThingMap* WorldThingMap() {
    if (g_pThingMap) return g_pThingMap;
    CClientWorld* world = g_pGlobal ? g_pGlobal->m_pClientWorld : nullptr;
    return world ? world->GetThingMap() : nullptr;
}

// ---- worn equipment, as a test sets it ------------------------------------------------------
// The local player's containers (its part THING_PART_CONTAINERS) hold one container, the
// equipment, under a 16-byte identifier; its items name goods things by id, and a thing that a
// test gave goods answers their goods id, grade and attributes.

class CAttribute final : public IThingAttribute {
public:
    STANDIN_R(0) STANDIN_R(1) STANDIN_R(2) STANDIN_R(3) STANDIN_R(4) STANDIN_R(5)
    int GetAttributeId() override { return m_id; }
    int m_id = 0;
};

class CItem final : public IContainerItem {
public:
    STANDIN_R(0)
    ThingId GetThingId() override { return m_thing; }
    ThingId m_thing = {0, 0};
};

struct GoodsInfo {
    int goodsId = 0;
    int grade = 0;
    CAttribute extras[10];  // an id of 0: no attribute there
    CAttribute own;         // an id of 0: none
};

unsigned long long Key(ThingId id) { return (static_cast<unsigned long long>(id.high) << 32) | id.low; }

struct WornState {
    bool on = false;
    int owner[4] = {0, 0, 0, 0};
    std::map<int, CItem> items;                    // position -> item
    std::map<unsigned long long, GoodsInfo> goods; // thing id -> goods
};

WornState& Worn() {
    static WornState state;
    return state;
}

const GoodsInfo* GoodsOf(ThingId id) {
    std::map<unsigned long long, GoodsInfo>::const_iterator it = Worn().goods.find(Key(id));
    return it == Worn().goods.end() ? nullptr : &it->second;
}

class CEquipment final : public IThingContainer {
public:
    STANDIN_R(0) STANDIN_R(1) STANDIN_R(2) STANDIN_R(3)
    IContainerItem* GetItem(int position) override {
        std::map<int, CItem>::iterator it = Worn().items.find(position);
        return it == Worn().items.end() ? nullptr : &it->second;
    }
};

class CContainers final : public IThingContainers {
public:
    STANDIN_R(0) STANDIN_R(1) STANDIN_R(2) STANDIN_R(3) STANDIN_R(4) STANDIN_R(5) STANDIN_R(6) STANDIN_R(7)
    STANDIN_R(8) STANDIN_R(9) STANDIN_R(10) STANDIN_R(11) STANDIN_R(12) STANDIN_R(13) STANDIN_R(14) STANDIN_R(15)
    STANDIN_R(16) STANDIN_R(17) STANDIN_R(18) STANDIN_R(19) STANDIN_R(20) STANDIN_R(21) STANDIN_R(22)
    IThingContainer* GetContainer(int id0, int id1, int id2, int id3) override {
        const int* o = Worn().owner;
        return (o[0] == id0 && o[1] == id1 && o[2] == id2 && o[3] == id3) ? &m_equipment : nullptr;
    }

private:
    CEquipment m_equipment;
};

CContainers g_Containers;

bool IsMonsterClass(int classId) {
    return classId == ITEM_CLASS_MONSTER_VIEW || classId == ITEM_CLASS_MONSTER_VIEW23 ||
           classId == ITEM_CLASS_MONSTER_VIEW24;
}

// The things' views are creature views: drawable items whose client thing can be set.
CViewObj* CreatureViewOf(CItemObj* view) { return static_cast<CViewObj*>(view); }

// A died monster's view lying on the map until its fade ends it; owner is the thing that died
// (null once that thing has ended).
struct Corpse {
    CItemObj* view;
    IMapView* map;
    POINT tile;
    const IClientThing* owner;
};
std::vector<Corpse> g_Corpses;

// Whether the corpse still lies where it died: its map view is the current one and the map cell
// of its tile lists it. (The pointer is only compared, never followed: the view may be gone.)
bool CorpseLies(const Corpse& corpse) {
    IMapView* map = g_pGlobal ? g_pGlobal->m_pMapView : nullptr;
    if (!map || map != corpse.map) return false;
    POINT tile = corpse.tile;
    MapCell* cell = map->GetCell(&tile);
    if (!cell || !cell->items) return false;
    if (cell->flags & MAPCELL_SINGLE_ITEM) return cell->items == corpse.view;
    const MapCellItems* list = static_cast<const MapCellItems*>(cell->items);
    for (UINT_PTR i = 0; i < list->count; ++i)
        if (list->items[i] == corpse.view) return true;
    return false;
}

// Forgets the corpses that have ended themselves (or whose map is gone), and any entry of the
// view about to be listed or made anew (its address was freed and is in use again).
void ForgetEndedCorpses(const CItemObj* reused = nullptr) {
    g_Corpses.erase(std::remove_if(g_Corpses.begin(), g_Corpses.end(),
                                   [&](const Corpse& c) { return c.view == reused || !CorpseLies(c); }),
                    g_Corpses.end());
}

// Takes every corpse still lying off the map and releases it.
void ReleaseCorpses() {
    std::vector<Corpse> corpses;
    corpses.swap(g_Corpses);
    for (const Corpse& corpse : corpses) {
        if (!CorpseLies(corpse)) continue;
        POINT tile = corpse.tile;
        corpse.map->RemoveItem(&tile, corpse.view, 0);
        StandInNote("EntityLink", "CorpseRelease", "tile=%d,%d", int(tile.x), int(tile.y));
        try {
            corpse.view->Release();
        } catch (...) {
        }
    }
}

class CThing : public IGoodsThing, public CStandInObject {
public:
    CThing(WORD kind, ThingId id) : CStandInObject("EntityLink"), m_kind(kind), m_id(id) {
        ++g_nThings;
        snprintf(m_szInfo, sizeof m_szInfo, "thing %u:%u kind %u", unsigned(m_id.high), unsigned(m_id.low),
                 unsigned(m_kind));
    }
    ~CThing() override {
        DropView();
        for (Corpse& corpse : g_Corpses)
            if (corpse.owner == this) corpse.owner = nullptr;
        if (g_pGlobal && g_pGlobal->m_pLocalPlayer == this) g_pGlobal->m_pLocalPlayer = nullptr;
        --g_nThings;
    }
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
    // The view's tile while it has one, else the tile it appeared on or last stood on.
    POINT GetTile() override {
        if (m_pView) m_ptTile = m_pView->GetTilePos();
        return m_ptTile;
    }
    STANDIN_R(6)
    void Update(const void* data, int length) override { Body("Update", data, length); }
    STANDIN_R(8)
    void UpdateEx(const void* data, int length) override { Body("UpdateEx", data, length); }
    STANDIN_R(10) STANDIN_R(11)
    void OnMessage(WORD messageId, const void* data, int length) override {
        Note("OnMessage", "id=%u:%u message=%u length=%d first=%d", unsigned(m_id.high), unsigned(m_id.low),
             unsigned(messageId), length, First(data, length));
        if (!IsCreatureKind()) return;  // plain things only journal their messages
        thingmsg::Message message;
        std::string reason;
        if (messageId == thingmsg::kAppear) {
            Refuse(messageId, "an appearance comes only with the thing");
            return;
        }
        if (length < 0 || !thingmsg::Read(messageId, data, size_t(length < 0 ? 0 : length), &message, &reason)) {
            Refuse(messageId, length < 0 ? "negative length" : reason.c_str());
            return;
        }
        Apply(message);  // may end this thing (leave): nothing follows
    }
    STANDIN_R(13) STANDIN_R(14) STANDIN_R(15) STANDIN_R(16) STANDIN_R(17) STANDIN_R(18) STANDIN_R(19) STANDIN_R(20)
    CItemObj* GetViewItem() override { return m_pView; }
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
    // No game-side creature stands behind these things: no parts, but for the containers of the
    // local player while a test has set its equipment.
    void* GetPart(int part) override {
        bool local = g_pGlobal && g_pGlobal->m_pLocalPlayer == this;
        return (part == THING_PART_CONTAINERS && local && Worn().on) ? &g_Containers : nullptr;
    }
    STANDIN_R(31) STANDIN_R(32) STANDIN_R(33) STANDIN_R(34) STANDIN_R(35) STANDIN_R(36) STANDIN_R(37) STANDIN_R(38)
    // The identity value 0 and no top text.
    LONGLONG GetIdentityValue() override { return 0; }
    int HasTopText() override { return 0; }
    // As goods: what a test gave this thing's id, else none (goods id 0, grade 0, no attributes).
    int GetGoodsId() override {
        const GoodsInfo* g = GoodsOf(m_id);
        return g ? g->goodsId : 0;
    }
    IThingAttribute* GetExtraAttribute(int index) override {
        const GoodsInfo* g = GoodsOf(m_id);
        if (!g || index < 0 || index >= 10 || g->extras[index].m_id == 0) return nullptr;
        return const_cast<CAttribute*>(&g->extras[index]);
    }
    int GetGrade() override {
        const GoodsInfo* g = GoodsOf(m_id);
        return g ? g->grade : 0;
    }
    IThingAttribute* GetOwnAttribute() override {
        const GoodsInfo* g = GoodsOf(m_id);
        return (g && g->own.m_id != 0) ? const_cast<CAttribute*>(&g->own) : nullptr;
    }

    // Things of the player and monster kinds read their appearance and make their view.
    void Appear(const void* data, int length) {
        if (!IsCreatureKind()) return;
        std::string reason;
        thingmsg::Message message;
        if (length < 0 || !thingmsg::Read(thingmsg::kAppear, data, size_t(length < 0 ? 0 : length), &message, &reason)) {
            Refuse(thingmsg::kAppear, length < 0 ? "negative length" : reason.c_str());
            return;
        }
        const thingmsg::Appear& a = message.appear;
        const bool fits = m_kind == thingmsg::kKindPlayer ? a.classId == ITEM_CLASS_ACTOR_VIEW : IsMonsterClass(a.classId);
        if (!fits) {
            Refuse(thingmsg::kAppear, "the view class does not fit the thing's kind");
            return;
        }
        m_Appear = a;
        m_bHasAppear = true;
        m_ptTile = POINT{a.tile.x, a.tile.y};
        if ((a.flags & thingmsg::kFlagLocalPlayer) && g_pGlobal) g_pGlobal->m_pLocalPlayer = this;
        MakeView();
    }

private:
    bool IsCreatureKind() const { return m_kind == thingmsg::kKindPlayer || m_kind == thingmsg::kKindMonster; }
    static int First(const void* data, int length) {
        return (data && length > 0) ? int(*static_cast<const unsigned char*>(data)) : -1;
    }
    void Body(const char* operation, const void* data, int length) {
        Note(operation, "id=%u:%u length=%d first=%d", unsigned(m_id.high), unsigned(m_id.low), length, First(data, length));
    }
    void Refuse(WORD messageId, const char* reason) {
        Note("MessageRefused", "id=%u:%u message=%u %s", unsigned(m_id.high), unsigned(m_id.low), unsigned(messageId),
             reason);
        char text[200];
        snprintf(text, sizeof text, "EntityLink: thing %u:%u message %u (%s) refused: %s\n", unsigned(m_id.high),
                 unsigned(m_id.low), unsigned(messageId), thingmsg::Name(messageId), reason);
        OutputDebugStringA(text);
    }

    int Command(int id, INT_PTR a, INT_PTR b) { return m_pView ? m_pView->OnCommand(id, a, b) : 0; }
    void SetProperty(int id, void* value) { Command(kCmdSetProperty, id, reinterpret_cast<INT_PTR>(value)); }

    static CItemObj* ViewOf(const thingmsg::ThingRef& ref) {
        if (ref.IsNone()) return nullptr;
        IThingMap* map = WorldThingMap();
        IClientThing* thing = map ? map->Find(ref.low, ref.high) : nullptr;
        return thing ? thing->GetViewItem() : nullptr;
    }

    // The view of the appearance, dressed and placed at the thing's tile.
    void MakeView() {
        IItemClassFactory* factory = g_pGlobal ? g_pGlobal->m_pItemFactory : nullptr;
        IMapView* map = g_pGlobal ? g_pGlobal->m_pMapView : nullptr;
        if (!factory || !map) {
            Note("ViewRefused", "id=%u:%u no item factory or map view", unsigned(m_id.high), unsigned(m_id.low));
            return;
        }
        ViewRecord record = {m_Appear.type, 0};
        CItemObj* view = factory->CreateItem(m_Appear.classId, &record, int(sizeof record));
        if (!view) {
            Note("ViewRefused", "id=%u:%u class=%d type=%d not made", unsigned(m_id.high), unsigned(m_id.low),
                 m_Appear.classId, m_Appear.type);
            return;
        }
        ForgetEndedCorpses(view);
        m_pView = view;
        ++g_nViews;
        view->SetThing(this);
        CreatureViewOf(view)->SetClientThing(this);
        char name[thingmsg::kMaxNameBytes + 1] = {};
        memcpy(name, m_Appear.name.data(), m_Appear.name.size());
        SetProperty(kPropName, name);
        int show = 1, dir = m_Appear.dir;
        SetProperty(kPropShowName, &show);
        SetProperty(kPropDir, &dir);
        int position[2] = {int(m_ptTile.x), int(m_ptTile.y)};
        SetProperty(kPropPosition, position);
        for (const thingmsg::Module& m : m_Appear.modules) {
            Command(kCmdSetModuleColor, m.module, m.variant);
            Command(kCmdSetModule, m.module, m.picture);
        }
        POINT tile = m_ptTile;
        if (!map->AddItem(&tile, view, 0)) {
            Note("ViewRefused", "id=%u:%u tile %d,%d not on the map", unsigned(m_id.high), unsigned(m_id.low),
                 int(tile.x), int(tile.y));
            ReleaseView();
            return;
        }
        m_pMap = map;
        Note("ViewMade", "id=%u:%u class=%d type=%d tile=%d,%d", unsigned(m_id.high), unsigned(m_id.low),
             m_Appear.classId, m_Appear.type, int(tile.x), int(tile.y));
    }

    void ReleaseView() {
        CItemObj* view = m_pView;
        m_pView = nullptr;
        m_pMap = nullptr;
        if (!view) return;
        --g_nViews;
        view->SetThing(nullptr);
        CreatureViewOf(view)->SetClientThing(nullptr);
        try {
            view->Release();
        } catch (...) {
        }
    }

    // Takes the view off the map (when that map view is still the current one) and releases it.
    void DropView() {
        if (!m_pView) return;
        m_ptTile = m_pView->GetTilePos();
        IMapView* map = g_pGlobal ? g_pGlobal->m_pMapView : nullptr;
        if (map && map == m_pMap) {
            POINT tile = m_ptTile;
            map->RemoveItem(&tile, m_pView, 0);
        }
        ReleaseView();
    }

    // A died monster's corpse ends itself: the thing lets go of it (the corpse no longer shows
    // the thing, which may end before it) and the corpse is listed until it ends.
    void GiveUpView() {
        if (!m_pView) return;
        CItemObj* view = m_pView;
        m_ptTile = view->GetTilePos();
        view->SetThing(nullptr);
        CreatureViewOf(view)->SetClientThing(nullptr);
        ForgetEndedCorpses(view);
        if (m_pMap) g_Corpses.push_back(Corpse{view, m_pMap, m_ptTile, this});
        m_pView = nullptr;
        m_pMap = nullptr;
        --g_nViews;
    }

    // Takes back this thing's corpse when it still lies: removed from the list, the thing's
    // view again. False when there is none.
    bool TakeBackCorpse() {
        ForgetEndedCorpses();
        auto it = std::find_if(g_Corpses.begin(), g_Corpses.end(), [&](const Corpse& c) { return c.owner == this; });
        if (it == g_Corpses.end()) return false;
        m_pView = it->view;
        m_pMap = it->map;
        g_Corpses.erase(it);
        ++g_nViews;
        m_pView->SetThing(this);
        CreatureViewOf(m_pView)->SetClientThing(this);
        return true;
    }

    void Apply(const thingmsg::Message& m) {
        switch (m.id) {
        case thingmsg::kMove: {
            std::vector<short> path;
            path.reserve(m.path.size() * 2);
            for (const thingmsg::Tile& t : m.path) {
                path.push_back(t.x);
                path.push_back(t.y);
            }
            int mode = m.moveMode;
            SetProperty(kPropMoveMode, &mode);
            Command(kCmdMove, reinterpret_cast<INT_PTR>(path.data()), INT_PTR(m.path.size()));
            break;
        }
        case thingmsg::kStand: {
            POINT tile = {m.tile.x, m.tile.y};
            Command(kCmdStand, reinterpret_cast<INT_PTR>(&tile), 0);
            break;
        }
        case thingmsg::kSit:
            Command(kCmdSit, m.flag, 0);
            break;
        case thingmsg::kDash: {
            int tile[2] = {m.tile.x, m.tile.y};
            Command(kCmdChangeLoc, reinterpret_cast<INT_PTR>(tile), 0);
            break;
        }
        case thingmsg::kEffect:
            Command(kCmdPlayEffect, 0, 0);
            break;
        case thingmsg::kEffectAt: {
            POINT tile = {m.tile.x, m.tile.y};
            Command(kCmdPlayEffectAt, reinterpret_cast<INT_PTR>(&tile), 0);
            break;
        }
        case thingmsg::kTurn: {
            int dir = m.dir;
            SetProperty(kPropDir, &dir);
            break;
        }
        case thingmsg::kAttack: {
            if (!m_pView) break;
            SkillUseInfo request = {};
            POINT own = m_pView->GetTilePos();
            request.nOwnerTileX = int32_t(own.x);
            request.nOwnerTileY = int32_t(own.y);
            request.nTable = 0;  // skills
            request.nSkillId = m.skillId;
            request.nLevel = m.level;
            request.nMagicId = m.magicId;
            request.nTargetTileX = m.tile.x;
            request.nTargetTileY = m.tile.y;
            request.pTargetView = ViewOf(m.other);
            request.pStatusCreature = this;
            Command(kCmdAttack, reinterpret_cast<INT_PTR>(&request), 0);
            break;
        }
        case thingmsg::kBeHit: {
            HitRequest hit = {m.magicId, m.flag, m.hitType, m.value, ViewOf(m.other)};
            Command(kCmdBeHit, reinterpret_cast<INT_PTR>(&hit), 0);
            if (m.hpMax > 0) {
                int current = m.hp, maximum = m.hpMax;
                Command(kCmdSetHp, reinterpret_cast<INT_PTR>(&current), reinterpret_cast<INT_PTR>(&maximum));
            }
            break;
        }
        case thingmsg::kStatus:
            Command(kCmdSetStatus, m.flag, m.id1);
            break;
        case thingmsg::kShape:
            Command(m.flag ? kCmdPushShape : kCmdPopShape, m.id1, m.id2);
            break;
        case thingmsg::kMount:
            Command(kCmdMountVehicle, m.id1, m.flag);
            break;
        case thingmsg::kDismount:
            Command(kCmdDismountVehicle, 0, 0);
            break;
        case thingmsg::kDie:
            if (!m_pView) break;
            if (Command(kCmdDie, m.flag, 0) && IsMonsterClass(m_pView->GetClassID())) GiveUpView();
            break;
        case thingmsg::kRevive:
            if (m_pView || TakeBackCorpse())
                Command(kCmdRevive, 0, 0);
            else if (m_bHasAppear) {
                // The corpse went its own way: the revived monster appears anew where it lay.
                m_Appear.tile = thingmsg::Tile{};
                m_Appear.tile.x = int16_t(m_ptTile.x);
                m_Appear.tile.y = int16_t(m_ptTile.y);
                MakeView();
            }
            break;
        case thingmsg::kLeave: {
            Note("Leave", "id=%u:%u", unsigned(m_id.high), unsigned(m_id.low));
            IThingMap* map = WorldThingMap();
            // The thing leaves the world's map and ends.
            if (map && map->Find(m_id.low, m_id.high) == this) map->Remove(this);
            Release();
            break;
        }
        default:
            break;
        }
    }

    WORD m_kind;
    ThingId m_id;
    char m_szInfo[64];
    CItemObj* m_pView = nullptr;
    IMapView* m_pMap = nullptr;  // the map view the view was placed on
    POINT m_ptTile = {0, 0};
    thingmsg::Appear m_Appear;
    bool m_bHasAppear = false;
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
    // The corpses still lying go with the factory.
    void Release() override {
        ReleaseCorpses();
        Destroy();
    }

private:
    IClientThing* Make(const char* operation, WORD kind, DWORD idLow, DWORD idHigh, const void* data, int length) {
        Note(operation, "kind=%u id=%u:%u length=%d first=%d", unsigned(kind), unsigned(idHigh), unsigned(idLow), length,
             (data && length > 0) ? int(*static_cast<const unsigned char*>(data)) : -1);
        if (g_nCreateNull) return nullptr;
        ThingId id = g_nOverrideId ? g_OverrideId : ThingId{idLow, idHigh};
        CThing* thing = new CThing(kind, id);
        thing->Appear(data, length);
        return thing;
    }
};

}  // namespace

MODULE_EXPORT int CreateClientThingFactory(int version, CGlobal* global, IClientThingFactory** out) {
    int mode = StandInFactory("EntityLink", "CreateClientThingFactory", "version=%d global=0x%llx", version, StandInPtr(global));
    g_pGlobal = global;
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
// Views the things hold (made and neither released nor handed to their corpse).
MODULE_EXPORT int EntityLinkViewCount(void) { return g_nViews; }
// Corpses listed as still lying (those that have ended themselves since are forgotten first).
MODULE_EXPORT int EntityLinkCorpseCount(void) {
    ForgetEndedCorpses();
    return int(g_Corpses.size());
}
// The host the things take their item factory, map view and local player from (the factory's
// creation sets it; null: none).
MODULE_EXPORT void EntityLinkSetGlobal(CGlobal* global) { g_pGlobal = global; }

// Worn equipment. on nonzero: the local player's containers answer the equipment container
// under the identifier owner (four ints; null: all 0). on 0: no containers, and the worn items
// and goods set below are forgotten.
MODULE_EXPORT void EntityLinkSetEquipment(int on, const int* owner) {
    WornState& w = Worn();
    w.on = on != 0;
    for (int i = 0; i < 4; ++i) w.owner[i] = owner ? owner[i] : 0;
    if (!w.on) {
        w.items.clear();
        w.goods.clear();
    }
}
// The equipment's item at position names the thing (low, high).
MODULE_EXPORT void EntityLinkSetWornItem(int position, DWORD idLow, DWORD idHigh) {
    Worn().items[position].m_thing = ThingId{idLow, idHigh};
}
// The thing (low, high) answers as goods: goods id, grade, ten extra attribute ids (null: none)
// and its own attribute id; an attribute id of 0 is no attribute.
MODULE_EXPORT void EntityLinkSetGoods(DWORD idLow, DWORD idHigh, int goodsId, int grade, const int* extras,
                                      int ownAttribute) {
    GoodsInfo& g = Worn().goods[Key(ThingId{idLow, idHigh})];
    g.goodsId = goodsId;
    g.grade = grade;
    for (int i = 0; i < 10; ++i) g.extras[i].m_id = extras ? extras[i] : 0;
    g.own.m_id = ownAttribute;
}
