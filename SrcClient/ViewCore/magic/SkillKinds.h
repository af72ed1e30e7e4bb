// Skill kinds: the request of one magic display (SkillUseInfo), the kinds of display and the
// two process-wide tables that give every skill id its kind's handler, the lookups of the
// skill-view records, and the status test of the status-checking kinds.
//
// Kind tables. SkillKindTable covers skill ids 0..730 and SkillKindTableEx ids 1000..1392;
// each entry is a handler, a member operation of CCreatureView (the casting view) that takes
// the request and answers 0 when no display was made. Both tables are built at compile time
// from the id ranges of SkillKindTables.h and defined among the library's process-wide
// objects; every entry is set. SkillKindHandlerOf answers null for an id in neither table.
//
// Skill-view records. skill_view.res holds one top-level node per record table: the node of
// row table + 1. Record (table, id) is its child of row id + 1; a skill's levels are that
// record's children, in order (level 1 first). SamsaraSkill_view.res has the same form and
// stands in for table 0 only, where skill_view.res has no record.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_SKILLKINDS_H
#define CLIENT_VIEWCORE_MAGIC_SKILLKINDS_H

#include "win32.h"

#include "SkillUseInfo.h"

#include <stddef.h>

#include <array>

class CCreatureView;
struct IClientThing;
struct IScriptNode;

// ---- the request -------------------------------------------------------------------------

// SkillUseInfo, the request of one magic display, is the modules' (SkillUseInfo.h): its target
// view is read only through CCreatureView::LiveView.

// ---- kinds and tables --------------------------------------------------------------------

enum MagicKind {
    mkNone = 0,
    mkNoShow,
    mkCommonAttack,
    mkSingleDir,
    mkMultiUnit,
    mkWanJian,
    mkMultiUnitSingleTile,
    mkMultiDirEx,
    mkCirculDir1,
    mkCirculDirAim,
    mkCirculDir5,
    mkCirculDir8,
    mkGeneral,
    mkChangeLoc,  // reached only from the change-of-location command; in neither table
    mkCheckStatusCirculDir,
    mkCheckStatusSingleDir,
    MAGIC_KIND_COUNT
};

typedef int (CCreatureView::*SkillKindFn)(SkillUseInfo* info);

#define SKILL_TABLE_FIRST 0
#define SKILL_TABLE_LAST 730
#define SKILL_TABLE_SIZE 731
#define SKILL_TABLE_EX_FIRST 1000
#define SKILL_TABLE_EX_LAST 1392
#define SKILL_TABLE_EX_SIZE 393

typedef std::array<SkillKindFn, SKILL_TABLE_SIZE> SkillKindTableType;
typedef std::array<SkillKindFn, SKILL_TABLE_EX_SIZE> SkillKindTableExType;

// Defined among the library's process-wide objects (ViewCoreObjects.cpp).
extern const SkillKindTableType SkillKindTable;
extern const SkillKindTableExType SkillKindTableEx;

// The handler of a kind (null for mkChangeLoc, whose handler takes a pair, and for a value
// outside the kinds).
SkillKindFn SkillKindHandler(int kind);
// The handler of a skill id: SkillKindTable for 0..730, SkillKindTableEx for 1000..1392, else
// null.
SkillKindFn SkillKindHandlerOf(int skillId);
// The kind whose handler a skill id has; -1 for an id in neither table.
int SkillKindOf(int skillId);

// ---- records -----------------------------------------------------------------------------

// The record (table, id) of skill_view.res; when there is none and the table is 0, the record
// (0, id) of SamsaraSkill_view.res. Null for a negative table or id, or before the resource
// object opened the documents.
IScriptNode* FindSkillView(int table, int id);
// The same record's child level - 1; null when the record is missing or the level is not 1 or
// above.
IScriptNode* FindSkillViewLevel(int table, int id, int level);

// ---- statuses ----------------------------------------------------------------------------

// Whether the creature (null: CGlobal's local player) carries the status: its status list
// (the thing's part 10) holds an entry of that id. False without a creature or a list.
bool HasStatus(int statusId, IClientThing* creature);

#define STATUS_PICK_MAX 32

// The status pick of the status-checking kinds: reads up to 32 ints of each key (an
// explodeKey of null reads no explode list). When the lists are non-empty and all of one
// length, the first status id (in list order) the creature carries selects the run magic
// (and the explode magic) of the same index: *run and *explode (when not null) are set and
// the answer is true. Otherwise nothing is written and the answer is false.
bool PickStatusMagic(IScriptNode* record, const char* statusKey, const char* runKey, const char* explodeKey,
                     IClientThing* creature, int* run, int* explode);

#endif
