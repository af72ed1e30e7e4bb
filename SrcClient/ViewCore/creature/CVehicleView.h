// Mounts of the player views: the rows of "VehicleView.res" (VehicleViewTable, read once by
// LoadVehicleView when the library starts) and the per-rider control (CVehicleViewControl)
// that cmdMountVehicle makes and cmdDismountVehicle destroys.
//
// A row is either a shape change of the rider (ChangeShapID nonzero: nothing else of the row
// is used) or up to four part views (monster views of the row's picture ids, owned by the
// control) drawn behind (layers 0..9) or in front of (10..19) the rider, per direction, with
// their own stand and run states, a vertical shake, and the rider's pose, lift and offsets
// while riding.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CVEHICLEVIEW_H
#define CLIENT_VIEWCORE_CREATURE_CVEHICLEVIEW_H

#include "ITimerAxis.h"
#include "win32.h"

#include <vector>

class CCreatureView;
class CMonsterView;
struct IDirtyRectList;
struct ICanvas;
struct IScriptDocument;
struct AnimKey;

#define VEHICLE_MAX_PARTS 4
#define VEHICLE_DIRECTIONS 8
#define VEHICLE_LAYER_FRONT 10   // layers 0..9 behind the rider, 10..19 in front
#define VEHICLE_LAYER_END 20
#define VEHICLE_TIMER_SHAKE 0
#define VEHICLE_VIEW_FILE "VehicleView.res"

struct VehicleViewInfo {
    int nId;
    int anPicIds[VEHICLE_MAX_PARTS];                         // 0 ends the list
    int anDrawLayers[VEHICLE_MAX_PARTS][VEHICLE_DIRECTIONS];  // layer of part i in direction d
    int nVehicleOffsetX, nVehicleOffsetY;  // parts are drawn this far left and up of the rider
    int nActorOffsetY;                     // lift of the rider
    int nVehicleStateStand;                // -1: none
    int nVehicleStateRun;
    int anBoyStand[2];  // rider state and fixed frame (-1: none)
    int anBoyRun[2];
    int anGirlStand[2];
    int anGirlRun[2];
    int nShakeMaxLen;  // pixels; 0: no shake
    int nShakeSpeed;   // ms per step
    int nOnlyDir;      // -1: the rider's direction
    int nActorNameOffsetY;
    int nEffectOffsetX, nEffectOffsetY;
    int nChangeShapeId;  // nonzero: a shape change of the rider only
    int nNotShowHoster;  // nonzero: the rider's own modules are not drawn
    BYTE bShowWeaponFlag;
};

// A row with the defaults of absent keys.
VehicleViewInfo DefaultVehicleViewInfo(int id);

// The library's table of mounts: made by the export before it reads the script, deleted by
// the factory's Release with the background loaders.
class VehicleViewTable {
public:
    // The table; made here when the export has not made it (a view used without the export).
    static VehicleViewTable& Instance();
    // The table when it exists, else null.
    static VehicleViewTable* Current();
    // Makes the table (empty) unless it exists; FALSE when allocation fails.
    static BOOL Create();
    // Deletes the table; views look rows up in none afterwards.
    static void Delete();
    void Clear() { m_Rows.clear(); }
    void Add(const VehicleViewInfo& row) { m_Rows.push_back(row); }
    // The first row with the id, or null.
    const VehicleViewInfo* Find(int id) const;
    int GetCount() const { return int(m_Rows.size()); }
    const VehicleViewInfo& GetRow(int index) const { return m_Rows[size_t(index)]; }

private:
    std::vector<VehicleViewInfo> m_Rows;
};

// The table of the library (ViewCoreObjects.cpp); null until made.
extern VehicleViewTable* g_pVehicleViewTable;

// Reads "<data>\scp\VehicleView.res" into the table (emptied first). FALSE on a missing
// document or a row that stops the load (the rows before it stay).
BOOL LoadVehicleView();
// The same over a document (not released here).
BOOL LoadVehicleViewDocument(IScriptDocument* doc);

class CVehicleViewControl : public ITimerSink {
public:
    CVehicleViewControl();
    virtual ~CVehicleViewControl();
    CVehicleViewControl(const CVehicleViewControl&) = delete;
    CVehicleViewControl& operator=(const CVehicleViewControl&) = delete;

    void Create(int vehicleId, int riderIsGirl, CCreatureView* rider);
    // Pops a shape-change mount's shape from the rider.
    void Remove(CCreatureView* rider);

    // The parts of layers 0..9 (behind) or 10..19 (in front) at origin + rider offset, less the
    // vehicle offset, plus the shake.
    void DrawBehind(ICanvas* canvas, const POINT* origin, const POINT* riderOffset, int dir);
    void DrawInFront(ICanvas* canvas, const POINT* origin, const POINT* riderOffset, int dir);
    // Sets the rider's riding pose in key (a copy the rider draws with) and the lift.
    void AdjustRiderPose(AnimKey* key, int* lift);

    int GetNameLift() const;
    void GetEffectOffset(int* x, int* y) const;
    // Whether the rider's own modules are drawn: yes without a row and for a shape change.
    int ShowsRider() const;
    // 0 while the rider's weapon module is hidden: the row's weapon flag; 1 without a row and
    // for a shape change.
    int GetWeaponFlag() const;
    void SetPartsStanding();
    void SetPartsMoving();
    void SetPartsSpeedLevel(int level);
    // The rider's hit rectangle (rider-local, with the rider's pixel offset) against each part
    // drawn for the rider's direction, moved by where the draw puts it.
    BOOL HitTest(const RECT* rect, const POINT* riderOffset, int dir);
    // The rider's dirty-rectangle pass for the parts: rider is the rider's map pixel (its
    // tile's, with its pixel offset). Each part drawn for the direction has its measure
    // invalidated where the draw puts it (and where it stood before); a part not drawn now
    // (or with shown 0, none) has what it drew before invalidated.
    void UpdateDirtyRect(ICanvas* canvas, const POINT* origin, POINT rider, int dir, int shown);
    // Adds what the parts drew (map pixels) to the list, as the views' flush does.
    void FlushDirtyRect(IDirtyRectList* list);

    // ITimerSink: the shake.
    void OnTimer(DWORD id) override;

    // ---- inspection ----
    const VehicleViewInfo* GetInfo() const { return m_pInfo; }
    int GetShakeOffset() const { return m_nShakeOffset; }
    CMonsterView* GetPart(int i) const { return (i >= 0 && i < VEHICLE_MAX_PARTS) ? m_pParts[i] : nullptr; }
    int GetPartCount() const;

private:
    bool HasParts() const { return m_pInfo && m_pInfo->nChangeShapeId == 0; }
    void DrawRange(ICanvas* canvas, const POINT* origin, const POINT* riderOffset, int dir, int first, int end);
    // The draw list of the parts of layers first..end-1 for the direction, in drawing order;
    // its length (0 without parts or for a direction outside the eight).
    int ListParts(int dir, int first, int end);
    // Where the parts are drawn for the rider's point: the vehicle offset and the shake.
    POINT PartPoint(POINT rider) const;
    // Turns a part to the direction it is drawn in (the only direction when set).
    void TurnPart(CMonsterView* part, int dir) const;
    void SetPartsState(int state);

    struct DrawEntry {
        CMonsterView* part;
        int layer;
    };
    const VehicleViewInfo* m_pInfo;
    int m_bGirl;
    int m_bShakeRising;
    int m_nShakeOffset;
    CMonsterView* m_pParts[VEHICLE_MAX_PARTS];
    DrawEntry m_DrawList[VEHICLE_MAX_PARTS];
    int m_nDrawCount;
    CCreatureView* m_pShapeRider;  // the rider a shape was pushed on
};

#endif
