// A thing of the client world (creature or object) made by the thing factory of EntityLink.dll.
// Its 64-bit id travels as two 32-bit halves, low half first.
//
// The game-side creature behind a thing is reached in parts (slot 30): part THING_PART_STATUS
// is the list of statuses the creature carries now.
#ifndef CLIENT_INCLUDE_ICLIENTTHING_H
#define CLIENT_INCLUDE_ICLIENTTHING_H

#include "win32.h"

class CItemObj;

struct ThingId {
    DWORD low;
    DWORD high;
};

inline bool operator==(const ThingId& a, const ThingId& b) { return a.low == b.low && a.high == b.high; }
inline bool operator!=(const ThingId& a, const ThingId& b) { return !(a == b); }

// One status a creature carries.
struct IThingStatus {
    // slot 0
    virtual int Reserved0() = 0;
    // slot 1: the status id
    virtual int GetStatusId() = 0;
};

// The statuses a creature carries, by index 0 .. count - 1.
struct IThingStatusList {
    // slots 0-10
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    virtual int Reserved5() = 0;
    virtual int Reserved6() = 0;
    virtual int Reserved7() = 0;
    virtual int Reserved8() = 0;
    virtual int Reserved9() = 0;
    virtual int Reserved10() = 0;
    // slot 11: how many statuses the list holds
    virtual int GetCount() = 0;
    // slot 12: the status at an index, or null
    virtual IThingStatus* GetEntry(int index) = 0;
};

// The part numbers of IClientThing::GetPart.
#define THING_PART_STATUS 10  // an IThingStatusList

// The queries of IClientThing::Query.
#define THING_QUERY_HIDE_VIEW 1126

struct IClientThing {
    // slot 0: ends the thing
    virtual void Release() = 0;
    // slot 1
    virtual int Reserved1() = 0;
    // slot 2: the thing's id
    virtual ThingId GetId() = 0;
    // slot 3: the id of the map the thing stands on
    virtual int GetMapId() = 0;
    // slot 4
    virtual int Reserved4() = 0;
    // slot 5: the map tile the thing stands on
    virtual POINT GetTile() = 0;
    // slot 6
    virtual int Reserved6() = 0;
    // slot 7: new state from a synchronisation message
    virtual void Update(const void* data, int length) = 0;
    // slot 8
    virtual int Reserved8() = 0;
    // slot 9: the same from the extended synchronisation form
    virtual void UpdateEx(const void* data, int length) = 0;
    // slots 10-11
    virtual int Reserved10() = 0;
    virtual int Reserved11() = 0;
    // slot 12: a message addressed to this thing
    virtual void OnMessage(WORD messageId, const void* data, int length) = 0;
    // slots 13-20
    virtual int Reserved13() = 0;
    virtual int Reserved14() = 0;
    virtual int Reserved15() = 0;
    virtual int Reserved16() = 0;
    virtual int Reserved17() = 0;
    virtual int Reserved18() = 0;
    virtual int Reserved19() = 0;
    virtual int Reserved20() = 0;
    // slot 21: the view item that shows the thing on the map (its slot 0 takes the view's
    // commands), or null
    virtual CItemObj* GetViewItem() = 0;
    // slot 22
    virtual int Reserved22() = 0;
    // slot 23: a line of text that describes the thing (a crash report carries the local
    // player's), terminated; null when it has none
    virtual const char* GetInfoText() = 0;
    // slot 24
    virtual int Reserved24() = 0;
    // slot 25: a numbered query about the thing (THING_QUERY_HIDE_VIEW: above 0 while its view
    // is not to be drawn); 0 for a query it does not know
    virtual int Query(int query) = 0;
    // slots 26-29
    virtual int Reserved26() = 0;
    virtual int Reserved27() = 0;
    virtual int Reserved28() = 0;
    virtual int Reserved29() = 0;
    // slot 30: a part of the game-side creature by number (THING_PART_STATUS: its
    // IThingStatusList), or null when the thing has no such part
    virtual void* GetPart(int part) = 0;
    // slots 31-38
    virtual int Reserved31() = 0;
    virtual int Reserved32() = 0;
    virtual int Reserved33() = 0;
    virtual int Reserved34() = 0;
    virtual int Reserved35() = 0;
    virtual int Reserved36() = 0;
    virtual int Reserved37() = 0;
    virtual int Reserved38() = 0;
    // slot 39: the value that identifies the thing's creature among the players
    virtual LONGLONG GetIdentityValue() = 0;
    // slot 40: nonzero while the thing's view shows its top text line
    virtual int HasTopText() = 0;
};

// The thing's status list, or null (no thing, or no such part).
inline IThingStatusList* GetThingStatusList(IClientThing* thing) {
    return thing ? static_cast<IThingStatusList*>(thing->GetPart(THING_PART_STATUS)) : nullptr;
}

// Whether the thing carries the status: its list is walked by index from 0 to count - 1 (a
// count below 1 lists none, a null entry is passed over). No thing or no list: false.
inline bool ThingHasStatus(IClientThing* thing, int statusId) {
    IThingStatusList* list = GetThingStatusList(thing);
    if (!list) return false;
    const int count = list->GetCount();
    for (int i = 0; i < count; ++i) {
        IThingStatus* entry = list->GetEntry(i);
        if (entry && entry->GetStatusId() == statusId) return true;
    }
    return false;
}

#endif
