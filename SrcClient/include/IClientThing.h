// A thing of the client world (creature or object) made by the thing factory of EntityLink.dll.
// Its 64-bit id travels as two 32-bit halves, low half first.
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

struct IClientThing {
    // slot 0: ends the thing
    virtual void Release() = 0;
    // slot 1
    virtual int Reserved1() = 0;
    // slot 2: the thing's id
    virtual ThingId GetId() = 0;
    // slots 3-6
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    virtual int Reserved5() = 0;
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
    // slots 24-29
    virtual int Reserved24() = 0;
    virtual int Reserved25() = 0;
    virtual int Reserved26() = 0;
    virtual int Reserved27() = 0;
    virtual int Reserved28() = 0;
    virtual int Reserved29() = 0;
    // slot 30: a part of the game-side creature by number (THING_PART_STATUS: its
    // IThingStatusList), or null when the thing has no such part
    virtual void* GetPart(int part) = 0;
};

#endif
