// The client world (CGlobal member m_pClientWorld while it is live) and its thing map, keyed by
// each thing's 64-bit id. Main thread only.
#ifndef CLIENT_INCLUDE_ICLIENTWORLD_H
#define CLIENT_INCLUDE_ICLIENTWORLD_H

#include "win32.h"

#include <stdint.h>

#include <vector>

struct IClientThing;

// What event 4263 says about the server: 40 bytes.
struct ServerBaseInfo {
    char name[32];  // always zero-terminated
    int32_t serverId;
    int32_t serverType;
};
static_assert(sizeof(ServerBaseInfo) == 40, "ServerBaseInfo is a 40-byte record");

// Operations in slot order.
struct IThingMap {
    // 0: releases every thing; the map is empty afterwards
    virtual void ReleaseAll() = 0;
    // 1: the thing of that id, or null
    virtual IClientThing* Find(DWORD idLow, DWORD idHigh) = 0;
    // 2: inserts the thing under its id; nonzero when inserted, 0 (map unchanged) when a thing
    // of that id is already present or the thing is null
    virtual int Add(IClientThing* thing) = 0;
    // 3: RemoveById with the thing's id
    virtual int Remove(IClientThing* thing) = 0;
    // 4: number of entries removed (0 or 1)
    virtual int RemoveById(DWORD idLow, DWORD idHigh) = 0;
    // 5: every thing, in a vector the map owns and refills on each call
    virtual std::vector<IClientThing*>& GetAll() = 0;
    // 6: forgets every entry without releasing the things
    virtual void Clear() = 0;
    // 7
    virtual ~IThingMap() {}
};

// Operations in slot order.
struct IClientWorld {
    // 0: releases the things (or only forgets them when the keep flag is set)
    virtual void ReleaseThings() = 0;
    // 1: no effect
    virtual void Reserved1(int a, int b, int c) = 0;
    // 2
    virtual IThingMap* GetThingMap() = 0;
    // 3: the map id loaded last
    virtual int GetCurrentMapId() = 0;
    // 4: nonzero: ReleaseThings forgets the things instead of releasing them
    virtual void SetKeepFlag(BYTE keep) = 0;
    // 5
    virtual ServerBaseInfo* GetServerInfo() = 0;
};

#endif
