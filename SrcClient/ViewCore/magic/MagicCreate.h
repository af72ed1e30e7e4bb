// Creation of skill effects: each creation function reads the skill-view record of a request,
// fetches the magic.res records it names as effect records, builds the parameter block of
// one magic manager class, configures the manager and creates it, and lists a created manager
// on the casting view.
//
// The effect records and parameter blocks below are what the managers and their sprites read.
// A creation function builds them on its stack: a manager's Create copies what it keeps
// before it returns. On the 32-bit target every record and block keeps its 32-bit layout
// (static_assert); pointer fields are real pointers everywhere.
//
// Every function answers 0 when it refuses (null request or view, missing record, a required
// magic id that is 0 or a magic id without a magic.res record), and 1 once a manager was
// asked to create itself, whether Create succeeded or not (a failed manager is destroyed, not
// listed). Nothing here logs.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_MAGICCREATE_H
#define CLIENT_VIEWCORE_MAGIC_MAGICCREATE_H

#include "win32.h"

#include "CMagicMgr.h"
#include "CViewResources.h"
#include "SkillKinds.h"

#include <stddef.h>

class CCreatureView;
struct IScriptNode;

#if !defined(_WIN64) && (defined(_WIN32) || defined(__i386__))
#define MAGIC_LAYOUT_32 1
#endif

// ---- effect records ----------------------------------------------------------------------

#define MAGIC_FLY_TILE_TIME_DEFAULT 60

// The footprint's life record: the life reader's fields and the frame shown.
struct LegMagicRecord {
    EffectLifeInfo life;   // offset replaced by the foot's offset
    int nFrameIndex;       // 40: the foot index
};
// A circle-of-directions sprite's record.
struct CirculDirRecord {
    EffectLifeDirsInfo dirs;
    int nOwnerTileX, nOwnerTileY;  // 44, 48
    int nDir;                      // 52: set by the manager for each sprite
};
// A projectile's record.
struct ProjectileRecord {
    EffectDirsInfo dirs;           // its four caller values: owner tile x, y; target tile x, y
    int anUnused[2];               // 60, 64
    int nPixelOffsetX;             // 68: the owner view's pixel offset
    int nPixelOffsetY;             // 72
    float fDirection;              // 76: set by the manager
    float fTurnStep;               // 80: set by the manager
    int nFlyTileTime;              // 84: flight time per tile, above 0
    int nFlightLength;             // 88
    CCreatureView* pTargetView;    // 92: set by the manager
};
#define PROJECTILE_OWNER_TILE 0    // index of dirs.anCallerValues
#define PROJECTILE_TARGET_TILE 2

// ---- parameter blocks --------------------------------------------------------------------

struct MagicGeneralParams {
    int nOwnerTileX, nOwnerTileY, nTargetTileX, nTargetTileY;
    int bDelayedStart;
    int nLoopTime;
    int bCanCtrl;
    int bOnceAttack;
    const EffectLoopInfo* pRun;      // or null
    const EffectLoopInfo* pExplode;  // or null
};
struct MagicSingleDirParams {
    const ProjectileRecord* pRun;
    const EffectLoopInfo* pExplode;  // or null
};
struct MagicMultiDirExParams {
    int nTargetTileX, nTargetTileY;
    int nWidth;
    int nDelay;
    const ProjectileRecord* pRun;
    const EffectLoopInfo* pExplode;  // or null
};
struct MagicMultiUnitParams {
    int nTargetTileX, nTargetTileY;
    int nWidth;
    int nDelay;
    int nTotalTime;
    const EffectStepInfo* pUnit;
};
struct MagicWanJianParams {
    int nOwnerTileX, nOwnerTileY;
    int nDelay;
    int nTotalTime;
};
struct MagicMultiUnitSingleTileParams {
    int nTargetTileX, nTargetTileY;
    int nDelay;
    int nCount;
    const EffectStepInfo* pUnit;
};
struct MagicCirculDirParams {
    int nCount;
    int nOwnerTileX, nOwnerTileY, nTargetTileX, nTargetTileY;
    const CirculDirRecord* pRun;
    int bRealTime;
};
struct MagicLegParams {
    int nOwnerTileX, nOwnerTileY, nTargetTileX, nTargetTileY;
    const LegMagicRecord* pRecord;
};

#ifdef MAGIC_LAYOUT_32
static_assert(sizeof(LegMagicRecord) == 44 && sizeof(CirculDirRecord) == 56 && sizeof(EffectStepInfo) == 60 &&
                  sizeof(EffectLoopInfo) == 44 && sizeof(ProjectileRecord) == 96,
              "the effect records keep their sizes");
static_assert(offsetof(ProjectileRecord, nPixelOffsetX) == 68 && offsetof(ProjectileRecord, nFlyTileTime) == 84 &&
                  offsetof(ProjectileRecord, pTargetView) == 92 && offsetof(CirculDirRecord, nOwnerTileX) == 44,
              "the effect records keep their offsets");
static_assert(sizeof(MagicGeneralParams) == 40 && sizeof(MagicSingleDirParams) == 8 &&
                  sizeof(MagicMultiDirExParams) == 24 && sizeof(MagicMultiUnitParams) == 24 &&
                  sizeof(MagicWanJianParams) == 16 && sizeof(MagicMultiUnitSingleTileParams) == 20 &&
                  sizeof(MagicCirculDirParams) == 28 && sizeof(MagicLegParams) == 20,
              "the parameter blocks keep their sizes");
#endif
static_assert(offsetof(ProjectileRecord, anUnused) == sizeof(EffectDirsInfo), "the projectile record extends the reader's");

// ---- managers ----------------------------------------------------------------------------

// The managers the creation functions make are magic managers; the name says what they are
// made for.
typedef CMagicMgr CCreatableMagicMgr;

// The manager classes the creation functions construct.
enum MagicMgrClass {
    mmcGeneral = 0,
    mmcCommonAttack,
    mmcSingleDir,
    mmcMultiDirEx,
    mmcMultiUnit,
    mmcWanJian,
    mmcMultiUnitSingleTile,
    mmcCirculDir,
    mmcCirculDirAim,
    mmcLeg,
    MAGIC_MGR_CLASS_COUNT
};

// Constructs a manager of a class; null when the class is not available. The default maker
// is NewMagicMgrOfClass; tests put their own in its place (null: the default again).
typedef CCreatableMagicMgr* (*MagicMgrMaker)(MagicMgrClass cls);
CCreatableMagicMgr* NewMagicMgrOfClass(MagicMgrClass cls);
void SetMagicMgrMaker(MagicMgrMaker maker);

// How a creation function configures its manager.
struct MagicMgrSetup {
    MagicMgrClass cls;
    bool beHitMagic;   // read Base_MagicIDBeHit (0) from the record and SetBeHitMagicID
    bool setTarget;    // SetTarget (the request's target view)
    bool setOwner;     // SetOwner (the casting view), SetID (the request's magic id)
    bool list;         // AddMagicMgr on the casting view once created
};

// The common tail of every creation function: constructs the class's manager (none: as a
// failed Create), configures it as the setup says, Create (block, size); a created manager is
// listed on the view when the setup says so, a failed one destroyed. Answers 1; 0 only for a
// null setup. record may be null when no key is read; info and view may be null when the
// setup needs neither.
int FinishMagicMgr(const MagicMgrSetup* setup, IScriptNode* record, const SkillUseInfo* info, CCreatureView* view,
                   const void* block, int size);

// ---- effect records from magic.res -------------------------------------------------------

// The magic.res record node of a magic id (1 and above), or null.
IScriptNode* FindMagicRecord(int magicId);
// Fills a zeroed record with a reader and sets its magic id to the node's row number. A
// magic id of 0 is none: *present = false, TRUE. A missing record: FALSE.
BOOL LoadEffectLoop(int magicId, EffectLoopInfo* out, bool* present);
BOOL LoadEffectStep(int magicId, EffectStepInfo* out, bool* present);
BOOL LoadEffectLife(int magicId, EffectLifeInfo* out, bool* present);
BOOL LoadEffectLifeDirs(int magicId, EffectLifeDirsInfo* out, bool* present);
BOOL LoadEffectDirs(int magicId, EffectDirsInfo* out, bool* present);

// ---- creation functions ------------------------------------------------------------------

int CreateMagicGeneral(SkillUseInfo* info, CCreatureView* view);
int CreateMagicCommonAttack(SkillUseInfo* info, CCreatureView* view);
int CreateMagicSingleDir(SkillUseInfo* info, CCreatureView* view);
int CreateMagicMultiDirEx(SkillUseInfo* info, CCreatureView* view);
int CreateMagicMultiUnit(SkillUseInfo* info, CCreatureView* view);
int CreateMagicWanJian(SkillUseInfo* info, CCreatureView* view);
int CreateMagicMultiUnitSingleTile(SkillUseInfo* info, CCreatureView* view);
int CreateMagicCirculDir(SkillUseInfo* info, CCreatureView* view, int count);
int CreateMagicCirculDirAim(SkillUseInfo* info, CCreatureView* view);
int CreateMagicCheckStatusCirculDir(SkillUseInfo* info, CCreatureView* view, int count);
int CreateMagicCheckStatusSingleDir(SkillUseInfo* info, CCreatureView* view);
// A dash (not listed on the view).
int CreateMagicChangeLoc(int a, int b, CCreatureView* view);
// The view's one afterimage trail.
int CreateMagicShadow(CCreatureView* view);
// A status, revive or view effect: the record (table, id) without a level; the manager has
// no owner and ends by itself.
int CreateStatusMagic(SkillUseInfo* info);
// A footprint: index 0..7 of the record's foot offsets, right foot when right is nonzero.
int CreateLegMagic(SkillUseInfo* info, int index, int right);

#endif
