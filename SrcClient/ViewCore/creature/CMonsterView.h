// CMonsterView: a monster or NPC on the map (item classes 11, 23 and 24; the part views of a
// mount are monster views too).
//
// Creation record (32-bit little-endian ints): offset 0 the creature id (required, 0 is
// refused), offset 4 the step listener (IStepListener pointer, 0 = none), read only when the
// record's length covers a pointer-sized field there. The archive record written by
// OnSerialize is 8 bytes: the creature type, then the resource id (always 0). Reading an
// archive needs those 8 bytes and never takes a listener from it; the first int read back is
// used as the creature id, as it is.
//
// From the creature id: the type (a missing record, or a type outside 0..599, gives type 0
// with no parts), the type's action remap, the state parameters of the monster state machine,
// the move speeds, the body-part modules, the sounds and attack states of the record and the
// occupancy mask of the monster occupant table.
//
// Corpse: cmdDie shows the dying action; 10000 ms later (timer 2) the fade starts, 20 ticks
// of 40 ms (timer 3) during which modules drawn with the view alpha take counter x 12 and
// modules with an own alpha counter x 25 (at most 255); after the last tick the monster
// leaves the map and destroys itself. cmdRevive stops the corpse and the fade.
//
// Marks: cmdSetMarkEffect and cmdSetMarkEffect2 keep one mark overlay above the monster from
// the records of skill_view.res table 3; the overlay pointer is cleared whenever the overlay
// leaves the attach list, however it leaves.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CMONSTERVIEW_H
#define CLIENT_VIEWCORE_CREATURE_CMONSTERVIEW_H

#include "CCreatureView.h"
#include "CPropBuffer.h"
#include "CTitleEffectFactory.h"
#include "CreatureStates.h"
#include "IItemClassFactory.h"

#include <stdint.h>

#define MONSTER_ARCHIVE_RECORD_SIZE 8
#define MONSTER_CORPSE_MS 10000
#define MONSTER_FADE_MS 40
#define MONSTER_FADE_TICKS 20
#define MONSTER_FADE_VIEW_STEP 12
#define MONSTER_FADE_OWN_STEP 25
#define MONSTER_DRAW_LAYER_DEAD 9
#define MONSTER_MARK_TABLE 3
#define MONSTER_TITLE_LIFT 15
#define MONSTER_MAX_TYPE 599
// View flags read by the update pass.
#define VIEW_FLAG_SECOND_NAME_LINE 0x4
#define VIEW_FLAG_HP_BAR 0x40

// The 8-byte archive record.
struct MonsterArchiveRecord {
    int32_t nCreatureType;
    int32_t nResID;
};
static_assert(sizeof(MonsterArchiveRecord) == MONSTER_ARCHIVE_RECORD_SIZE, "the monster's archive record is 8 bytes");

// The mask byte of a monster occupant kind (1..7; others 0).
BYTE MonsterOccupantMaskByte(int kind);

class CMonsterView : public CCreatureView {
public:
    CMonsterView();
    ~CMonsterView() override;

    // ---- CItemObj ----
    int GetClassID() override { return ITEM_CLASS_MONSTER_VIEW; }
    int GetDrawLayer() override;
    BOOL OnSerialize(int flag, IArchive* archive) override;
    BOOL OnCreateItem(const void* record, int length) override;
    int GetTileFlags() override;
    const OccupantMask* GetOccupantMask() override { return m_OccupancyMask.GetData(); }
    void OnUpdata() override;

    // ---- CViewObj ----
    void Draw(ICanvas* canvas, const POINT* point, int flags) override;
    IBitmap* GetFrameBitmap() override { return nullptr; }
    void Update(ICanvas* canvas, const POINT* origin, int unused) override;
    void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) override { UpdateDirtyRectOfView(canvas, origin); }
    void FlushDirtyRect(IDirtyRectList* list) override { FlushDirtyRectOfView(list); }

    // ---- commands ----
    int cmdRevive(INT_PTR a, INT_PTR b) override;
    int cmdDie(INT_PTR a, INT_PTR b) override;
    int cmdSetMarkEffect(INT_PTR a, INT_PTR b) override;
    int cmdSetMarkEffect2(INT_PTR a, INT_PTR b) override;
    int cmdMonsterAddTitle(INT_PTR a, INT_PTR b) override;
    int cmdMonsterClearTitles(INT_PTR a, INT_PTR b) override;

    // ---- states (the monster state machine) ----
    void SetState(int state) override { m_States.SetState(state); }
    void EndStateLoop(int state) override { m_States.EndStateLoop(state); }
    void RestartState() override { m_States.RestartState(); }
    int GetAttackState() override { return m_States.GetAttackState(); }
    int GetPreAttackState() override { return m_States.GetPreAttackState(); }
    int GetSkillAttackState() override { return m_States.GetSkillAttackState(); }
    int IsMoving() override { return m_States.IsMoving(); }
    void SetMoveFrameDelays(int walk, int run, int ride) override { m_States.SetMoveDelays(walk, run, ride); }
    void SetStateMagicID(int id) override { m_States.SetStateMagicID(id); }
    void EnableStateSound(int) override { m_States.EnableStateSound(); }
    void MarkPreAttackState(int) override { m_States.MarkPreAttackState(); }
    void SetStateOnce(int) override { m_States.SetStateOnce(); }
    void SetStateCtrl(void*) override { m_States.SetStateCtrl(); }

    // ---- overlays ----
    void ReleaseAttachObjs() override;
    void RemoveAttachObj(CAttachBase* object) override;

    // ---- ITimerSink ----
    void OnTimer(DWORD id) override;

    // Reads the creation record: the creature id (0 logs and answers FALSE), the listener when
    // the length covers it, then OnUpdata.
    BOOL CreateItem(const void* record, int length);
    // Removes the mark overlay and gives back every loaded module picture.
    void ReleaseModules();
    // The occupancy mask from the monster occupant table's row of the creature id.
    void SetOccupantMask();
    // Shows a shape: the type, states, parts, speeds and sounds of the shape's creature record
    // (the action remap stays the monster's own); 0 when the record or its parts are missing.
    int LoadShape(int shapeId);
    // The shape on top of the shape stack is loaded.
    int RefreshShape() override { return IsShapeChanged() ? LoadShape(ShapeAt(TopShapePriority())) : 0; }

    // ---- inspection ----
    int GetCreatureId() const { return m_nCreatureId; }
    int GetFadeCount() const { return m_nFadeCount; }
    int GetMark() const { return m_nMark; }
    int GetMark2() const { return m_nMark2; }
    CAttachBase* GetMarkEffect() const { return m_pMarkEffect; }
    // The table-3 record the last mark lookup asked for (0: none asked since creation).
    int GetMarkRecord() const { return m_nMarkRecord; }
    CMstStateMgr& States() { return m_States; }
    CMonsterTitleEffectFactory& Titles() { return m_Titles; }
    // The alpha module m is drawn with now (the fade's or the view's rule).
    BYTE ModuleDrawAlpha(int module) const;

    // The view's measure; between cmdDie (1) and the first die tick (frame index -1) that of
    // the frame the die state starts with.
    RECT GetRect() override;

protected:
    int SubstituteState(int state) override;
    // The draw's key: the first frame while the tint keeps the view out of its idle loop.
    void EnterDrawKey(DrawPass* pass) override;
    void OnBoundsIndexRefused(int state, int dir, int frame) override;
    // The monster's diagonal step factors.
    void GetStepFactors(float* k, float* h) override {
        *k = 1.0f;
        *h = 0.5f;
    }
    // Keeps an overlay of the attach list as the mark overlay (owned from now on).
    void HoldMarkEffect(CAttachBase* effect) {
        AddAttachObj(effect);
        m_pMarkEffect = effect;
    }

private:
    // Draws the overlays' sub-sprites of one draw order at the point.
    void DrawOverlays(ICanvas* canvas, const POINT* point, int flags, int order);
    // The parts of OnUpdata and LoadShape.
    void LoadTypeStates(int type, bool moveDelays);
    BOOL LoadParts(int id);
    void LoadTypeValues(int type, const CreatureRecordCopy& record);
    // Removes the mark overlay, when there is one.
    void DropMarkEffect();
    // Shows the magic of record (3, id) as the mark overlay; 0 when the record is missing.
    int ShowMarkRecord(int64_t record);
    // The creature record of the id, or a zeroed one when it is missing or its type is
    // outside 0..599; FALSE in that case.
    static BOOL ReadRecord(int id, CreatureRecordCopy* out);

    CMstStateMgr m_States;
    CPropBuffer m_OccupancyMask;
    int m_nFadeCount;
    CMonsterTitleEffectFactory m_Titles;
    CAttachBase* m_pMarkEffect;
    int m_nMark;
    int m_nMark2;
    int m_nMarkRecord;
};

#endif
