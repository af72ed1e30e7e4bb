// SkillUseInfo: the request of one magic display, the argument of the creature views'
// pre-attack and attack commands (21 and 23). Sibling modules write it and hand its address
// to a view; the view library reads it, and builds it itself for the views' own effects.
//
// The layout is the modules': little-endian 32-bit fields, 52 bytes on the 32-bit target
// (checked below). Pointer fields are pointer-sized, so a 64-bit build holds real pointers.
// The view library takes the target view only while it is one of its live creature views.
#ifndef CLIENT_INCLUDE_SKILLUSEINFO_H
#define CLIENT_INCLUDE_SKILLUSEINFO_H

#include "win32.h"

#include <stddef.h>
#include <stdint.h>

class CItemObj;
struct IClientThing;

struct SkillUseInfo {
    int32_t nOwnerTileX;  // the caster's tile (the attack commands set the view's own)
    int32_t nOwnerTileY;
    int32_t nTable;       // record table: 0 skills, 1 view effects, 2 status appearances, 3 marks
    int32_t nSkillId;     // id within the table; 0 = plain attack
    int32_t nLevel;       // 1-based level: the record's child level - 1
    int32_t nMagicId;     // the instance id of the display's magic manager
    int32_t nTargetTileX; // the target's tile
    int32_t nTargetTileY;
    CItemObj* pTargetView;          // the target's creature view (an item of the view library); may be null
    BYTE abReserved[12];            // not read
    IClientThing* pStatusCreature;  // whose statuses the status-checking kinds test; null = the local player
};
static_assert(sizeof(void*) != 4 ||
                  (offsetof(SkillUseInfo, nTable) == 8 && offsetof(SkillUseInfo, nSkillId) == 12 &&
                   offsetof(SkillUseInfo, nLevel) == 16 && offsetof(SkillUseInfo, nMagicId) == 20 &&
                   offsetof(SkillUseInfo, nTargetTileX) == 24 && offsetof(SkillUseInfo, nTargetTileY) == 28 &&
                   offsetof(SkillUseInfo, pTargetView) == 32 && offsetof(SkillUseInfo, abReserved) == 36 &&
                   offsetof(SkillUseInfo, pStatusCreature) == 48 && sizeof(SkillUseInfo) == 52),
              "the skill request's 32-bit layout");

#endif
