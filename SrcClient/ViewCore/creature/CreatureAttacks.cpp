// The creature view's fighting side: the attack and pre-attack commands (a skill request
// becomes an attack action, a sound, attached magics and a magic manager), the list of magic
// managers acting for the view, hits (held by the attacker's manager or shown at once: the
// be-hit magic, sound and floating number), status appearances (particles, shape, alpha,
// afterimages, be-hit loop, tint, status magic), the shape stack and a few small commands.
//
// Managers are never owned by the view: they unlist themselves when they die, and stopping
// them only unlists them. A manager's Stop may destroy it (and others): the list is re-read
// after every call that may run one.
#include "CCreatureView.h"

#include "CMagicMgrChangeLoc.h"

#include "CAttachObj.h"
#include "CFlowText.h"
#include "CGlobal.h"
#include "CMagicMgr.h"
#include "CParticleConfig.h"
#include "CViewResources.h"
#include "CreatureStates.h"
#include "IMapView.h"
#include "LiveObjects.h"
#include "LogPrintf.h"
#include "MagicCreate.h"
#include "SkillKinds.h"
#include "ViewCoreState.h"
#include "ViewHelpers.h"

#include <string.h>

#include <algorithm>
#include <new>

namespace {

// The magic.res record of a magic id, or null (record 0 of the document is its root).
IScriptNode* MagicRecordOf(int magicId) {
    IScriptDocument* magics = g_ViewResources.GetMagicDocument();
    return (magics && magicId >= 1) ? magics->GetRoot(magicId) : nullptr;
}

// The attach parameters of a looping magic: the record's action-effect fields, its LoopNum
// (1), NoShowBegin (-1) and NoShowEnd (-1), and the kind. False without the record.
bool LoopMagicParams(int magicId, int kind, AttachParams* out) {
    IScriptNode* node = MagicRecordOf(magicId);
    if (!node) return false;
    // Zeroed first, so every field that neither the record nor this function sets reaches
    // CreateAttachObj as 0.
    memset(out, 0, sizeof *out);
    out->effect.nMagicId = magicId;
    CViewResources::ReadActionEffect(node, &out->effect);
    int value = 0;
    node->GetInt("LoopNum", &value, 1);
    out->nLoopNum = value;
    node->GetInt("NoShowBegin", &value, -1);
    out->nNoShowBegin = value;
    node->GetInt("NoShowEnd", &value, -1);
    out->nNoShowEnd = value;
    // Written after ReadActionEffect, so the caller's kind stands whatever the read put there.
    // AddStatus passes its status id, which RemoveStatus later looks for with GetKind; attack
    // magics pass -1.
    out->effect.nCallerValue = kind;
    return true;
}

// A null record or a failed read both give def; whatever a failed GetInt wrote to value is
// discarded.
int IntKey(IScriptNode* record, const char* key, int def) {
    int value = def;
    if (!record || !record->GetInt(key, &value, def)) value = def;
    return value;
}

// An action list of one or two ids: the second with two ids and attack variant 1. False when
// the key does not hold one or two ids.
bool ChooseAction(IScriptNode* record, const char* key, int variant, int* state) {
    // The first call, with a null buffer, only asks for the length, so a longer list is refused
    // rather than cut. With the ids 5 and 9, variant 1 gives 9 and any other variant gives 5; a
    // single id serves every variant. On false, *state is left as the caller set it.
    int ids[2] = {0, 0};
    const int count = record->GetIntArray(key, nullptr, 0);
    if (count < 1 || count > 2 || record->GetIntArray(key, ids, 2) != count) return false;
    *state = (count == 2 && variant == 1) ? ids[1] : ids[0];
    return true;
}

// The first table is indexed by the id itself, the second by its distance from
// SKILL_TABLE_EX_FIRST. Ids outside both ranges give null, so callers must test the result before
// calling through it.
SkillKindFn HandlerOf(int skillId) {
    if (skillId >= SKILL_TABLE_FIRST && skillId <= SKILL_TABLE_LAST) return SkillKindTable[size_t(skillId)];
    if (skillId >= SKILL_TABLE_EX_FIRST && skillId <= SKILL_TABLE_EX_LAST)
        return SkillKindTableEx[size_t(skillId - SKILL_TABLE_EX_FIRST)];
    return nullptr;
}

}  // namespace

// ---- managers ----------------------------------------------------------------------------------

CMagicMgr* CCreatureView::FindMagicMgr(int id) {
    for (CMagicMgr* manager : m_Managers)
        if (manager->GetID() == id) return manager;
    return nullptr;
}

// The manager is not touched after Play, because the call may have destroyed it.
void CCreatureView::PlayMagicMgr(int id) {
    if (CMagicMgr* manager = FindMagicMgr(id)) manager->Play();
}

// The front is fetched anew on each round and leaves the list in that round, either through its
// own Stop or through the erase, so the loop ends even when a Stop takes other managers with it.
// After Stop the pointer is only compared, not followed. A manager that does not need stopping is
// merely unlisted.
void CCreatureView::StopAllMagicMgrs() {
    while (!m_Managers.empty()) {
        CMagicMgr* manager = m_Managers.front();
        if (manager->NeedStop()) manager->Stop();
        // A Stop that destroyed the manager has unlisted it already.
        auto it = std::find(m_Managers.begin(), m_Managers.end(), manager);
        if (it != m_Managers.end()) m_Managers.erase(it);
    }
}

// ---- attacks -----------------------------------------------------------------------------------

IScriptNode* CCreatureView::PrepareAttack(SkillUseInfo* info, bool preAttack, int* skillId) {
    if (IsMoving()) StopMove();
    SetState(stateStand);
    // An attack clears the managers of earlier ones before its handler runs; a pre-attack leaves
    // them running.
    if (!preAttack) StopAllMagicMgrs();
    info->nTable = 0;
    info->nOwnerTileX = int(m_ptTile.x);
    info->nOwnerTileY = int(m_ptTile.y);
    CCreatureView* target = LiveView(info->pTargetView);  // a released view is none
    if (target) {
        const POINT tile = target->GetTilePos();
        // With a live target its current tile replaces the one in the request. Without one, the
        // caller's tile stays and is what the view turns towards.
        info->nTargetTileX = int(tile.x);
        info->nTargetTileY = int(tile.y);
    }
    int id = info->nSkillId;
    // A pre-attack takes ids of the first table from 1 up, so it does not accept the plain attack,
    // id 0, through that range. It also needs no handler, since cmdPreAttack calls none.
    const bool inTable = preAttack ? (id >= 1 && id <= SKILL_TABLE_LAST) : (id >= SKILL_TABLE_FIRST && id <= SKILL_TABLE_LAST);
    const bool inTableEx = id >= SKILL_TABLE_EX_FIRST && id <= SKILL_TABLE_EX_LAST;
    if ((!inTable && !inTableEx) || (!preAttack && !HandlerOf(id))) {
        LogPrintf(preAttack ? "ERROR: CCreatureView::cmdPreAttack(): invalid skill, ID = %d"
                            : "ERROR: CCreatureView::cmdAttack(): invalid skill, ID = %d",
                  id);
        return nullptr;
    }
    if (id == 0) info->nLevel = 1;
    IScriptNode* record = FindSkillViewLevel(0, id, info->nLevel);
    // A skill without a view record becomes skill 0, both in the local id and in the request, so
    // the caller and the handler agree on what is being used. Only when skill 0 has no record
    // either is the command refused.
    if (!record) {
        id = 0;
        info->nSkillId = 0;
        record = FindSkillViewLevel(0, 0, info->nLevel);
        if (!record) return nullptr;
    }
    // An absent key counts as 0, so turning to the target is the normal case and a record must opt
    // out of it.
    if (IntKey(record, "Base_NotAdjustDir", 0) == 0) {
        if (IMapView* map = ViewCoreMapView()) {
            POINT own = {0, 0}, aim = {0, 0};
            POINT ownTile = m_ptTile, aimTile = {info->nTargetTileX, info->nTargetTileY};
            map->TileToScreen(&ownTile, &own);
            map->TileToScreen(&aimTile, &aim);
            // Tile positions alone are too coarse for a view standing between tiles, so both ends
            // get their pixel offsets. A bare target tile has none.
            own.x += m_ptPixelOffset.x;
            own.y += m_ptPixelOffset.y;
            if (target) {
                const POINT offset = target->GetPixelOffset();
                aim.x += offset.x;
                aim.y += offset.y;
            }
            // Equal points give no direction to turn to, so the view keeps the one it has.
            if (own.x != aim.x || own.y != aim.y) SetDir(GetDirToPoint(&own, &aim));
        }
    }
    *skillId = id;
    return record;
}

// Attaches the looping magics listed under key and keeps them in m_StateMagics, from where
// FinishStateMagics ends them. False means the list was refused, not that a magic failed to
// appear.
bool CCreatureView::AttachStateMagics(IScriptNode* record, const char* key) {
    int ids[VIEW_ATTACK_MAGICS] = {0, 0, 0};
    const int count = record->GetIntArray(key, nullptr, 0);
    // A longer list than the three ids an attack carries is refused.
    if (count > VIEW_ATTACK_MAGICS || record->GetIntArray(key, ids, VIEW_ATTACK_MAGICS) != count) return false;
    // A 0 ends the list early: 12, 0, 7 attaches only 12. An id without a magic record is skipped
    // and the ones after it are still tried.
    for (int i = 0; i < count && ids[i] != 0; ++i) {
        AttachParams params;
        if (!LoopMagicParams(ids[i], -1, &params)) continue;
        if (CAttachLoopObj* object = CreateAttachObj(params)) m_StateMagics.push_back(object);
    }
    return true;
}

// The parameter a carries a SkillUseInfo pointer, and PrepareAttack writes tiles, level and
// possibly the skill id back into it. The skill's handler runs before the pose is chosen, so a 0
// returned from further down does not undo what the handler did.
int CCreatureView::cmdAttack(INT_PTR a, INT_PTR) {
    SkillUseInfo* info = reinterpret_cast<SkillUseInfo*>(a);
    if (!info) return 0;
    int id = 0;
    IScriptNode* record = PrepareAttack(info, false, &id);
    if (!record) return 0;
    const bool fromTableEx = id >= SKILL_TABLE_EX_FIRST;
    // Looked up again because PrepareAttack may have replaced the id with 0, and it checked the
    // handler of the requested id only.
    const SkillKindFn handler = HandlerOf(id);
    if (!handler || !(this->*handler)(info)) {
        LogPrintf("ERROR: VIruveRori::cmdUseMagic(): skill create failed, ID = %d", id);
        SetState(stateStand);
        // A failed handler ends an attack of the first table here, with the view standing. A skill
        // of the second table goes on to its pose, sound and magics all the same.
        if (!fromTableEx) return 0;
    }
    // The plain attack takes its pose from the view and not from the record, and has no record
    // sound or state magics. A view without an attack pose (a negative state) still reports
    // success, as the handler has already done its part.
    if (id == 0) {
        const int state = GetAttackState();
        if (state < 0) return 1;
        SetState(state);
        SetStateMagicID(info->nMagicId);
        SetStateOnce(state);
        EnableStateSound(1);
        return 1;
    }
    int state = -1;
    // The use type sets which source is asked first. At 0, or when absent, the view's own skill
    // pose wins and the record's list is the fallback; otherwise the record's list wins and the
    // view's pose is the fallback.
    if (IntKey(record, "Base_ActIDAttackUseType", 0) == 0) {
        state = GetSkillAttackState();
        if (state < 0 && !ChooseAction(record, "Base_ActIDAttack", GetAttackVariant(), &state)) return 0;
    } else if (!ChooseAction(record, "Base_ActIDAttack", GetAttackVariant(), &state)) {
        state = GetSkillAttackState();
    }
    SetState(state);
    SetStateMagicID(info->nMagicId);
    if (IntKey(record, "Base_AttackOnceOrCtrl", 0) == 0)
        SetStateOnce(state);
    else
        SetStateCtrl(nullptr);
    const int sound = IntKey(record, "Base_SoundIDAttack", 0);
    if (sound > 0) {
        StopAttackSound();  // a looping sound of an earlier attack is not left playing
        // The channel is kept so that StopAttackSound can end this sound later, which matters most
        // when the record asks for a loop.
        m_nAttackSoundChannel = PlaySound(m_ptTile, sound, IntKey(record, "Base_bSoundLoopeAttack", 0));
    }
    return AttachStateMagics(record, "Base_MagicIDAttack") ? 1 : 0;
}

// Takes the same path as cmdAttack but without a skill handler: it only sets pose, sound and state
// magics. As with the attack, a refused magic list returns 0 after pose and sound are already in
// place.
int CCreatureView::cmdPreAttack(INT_PTR a, INT_PTR) {
    SkillUseInfo* info = reinterpret_cast<SkillUseInfo*>(a);
    if (!info) return 0;
    int id = 0;
    IScriptNode* record = PrepareAttack(info, true, &id);
    if (!record) return 0;
    int state = -1;
    // At use type 0 the view's own pose comes first and the record's id replaces a negative one.
    // Otherwise the record comes first, and an id of 0 or below gives way to the view's pose.
    if (IntKey(record, "Base_ActIDPreAttackUseType", 0) == 0) {
        state = GetPreAttackState();
        if (state < 0) state = IntKey(record, "Base_ActIDPreAttack", 0);
    } else {
        state = IntKey(record, "Base_ActIDPreAttack", -1);
        if (state <= 0) state = GetPreAttackState();
    }
    SetState(state);
    MarkPreAttackState(state);
    const int sound = IntKey(record, "Base_SoundIDPreAttack", 0);
    if (sound > 0) {
        StopAttackSound();
        m_nAttackSoundChannel = PlaySound(m_ptTile, sound, IntKey(record, "Base_bSoundLoopPreAttack", 0));
    }
    return AttachStateMagics(record, "Base_MagicIDPreAttack") ? 1 : 0;
}

int CCreatureView::cmdEndPreAttack(INT_PTR, INT_PTR) {
    SetState(stateStand);
    return 1;
}

int CCreatureView::cmdEndAttack(INT_PTR, INT_PTR) {
    SetState(stateStand);
    return 1;
}

int CCreatureView::cmdChangeLoc(INT_PTR a, INT_PTR) {
    // The parameter a must point at two consecutive ints, which are passed on in their order.
    const int* pair = reinterpret_cast<const int*>(a);
    if (!pair) return 0;
    UseMagicChangeLoc(pair[0], pair[1]);
    return 1;
}

int CCreatureView::cmdGlobalEffect(INT_PTR a, INT_PTR) {
    // The global magic is a placeholder that creates nothing: storing it empties the slot.
    if (a == 1)
        ViewCoreSetGlobalEffect(nullptr);
    else
        ViewCoreReleaseGlobalEffect();
    return 1;
}

void CCreatureView::FinishStateMagics() {
    // The objects are finished from a copy with the member list already empty, so a finish that
    // reaches into m_StateMagics cannot disturb this loop. The second clear drops whatever was
    // listed meanwhile.
    const std::vector<CAttachBase*> objects = m_StateMagics;
    m_StateMagics.clear();
    for (CAttachBase* object : objects) FinishAttachObj(object);
    m_StateMagics.clear();
}

void CCreatureView::StopAttackSound() { StopSound(&m_nAttackSoundChannel); }

// ---- hits --------------------------------------------------------------------------------------

int CCreatureView::cmdBeHit(INT_PTR a, INT_PTR) {
    const BeHitInfo* info = reinterpret_cast<const BeHitInfo*>(a);
    if (!info) return 0;
    // The flag governs only the pose and the interrupted move. The hit itself is handled either
    // way.
    if (info->bPlayBeHit) {
        if (IsMoving()) StopMove();
        SetState(stateBeHit);
    }
    HandleBeHit(info);
    return 1;
}

void CCreatureView::HandleBeHit(const BeHitInfo* info) {
    if (!info) return;
    // The attacker may have been released by the time the hit arrives, so the pointer is resolved
    // through the live views before it is used. A null result only means there is no manager to
    // hold the hit.
    CCreatureView* attacker = LiveView(info->pAttacker);
    CMagicMgr* manager = attacker ? attacker->FindMagicMgr(info->nMagicId) : nullptr;
    if (manager)
        manager->AddHit(this, info->nType, info->nValue);
    else
        PlayBeHit(info->nType, info->nValue, attacker, 0, 0);
}

CCreatureView* CCreatureView::LiveView(const CItemObj* item) {
    if (!item) return nullptr;
    return LiveObjects<CCreatureView>::FindByBase(item);
}

// Type 3 makes no sound but still gets its magic and its floating text. The attacker may be null;
// it only affects the style of the text.
void CCreatureView::PlayBeHit(int type, int value, CCreatureView* attacker, int beHitMagicId, int beHitSoundId) {
    if (beHitMagicId > 0) AttachMagic(beHitMagicId, -1);
    if (type != 3) PlaySound(m_ptTile, beHitSoundId, 0);
    ShowBeHitText(type, value, attacker);
}

void CCreatureView::ShowBeHitText(int type, int value, CCreatureView* attacker) {
    POINT tile = m_ptTile, pixel = {0, 0};
    if (IMapView* map = ViewCoreMapView()) map->TileToPixel(&tile, &pixel);
    FlowTextParams p;
    memset(&p, 0, sizeof p);
    p.x = int32_t(pixel.x + m_ptPixelOffset.x);
    p.y = int32_t(pixel.y + m_ptPixelOffset.y + GetHeadHeight() + 20);
    p.interval = 30;
    p.unused1 = 0;
    p.unused2 = -2;
    p.value = value;
    // A value of 0 turns types 0, 1 and 5 into type 2, and other types stay. So type 1 with value
    // 0 is shown as 2, while type 1 with -35 stays 1.
    p.type = ((type == 0 || type == 1 || type == 5) && value == 0) ? 2 : type;
    // A positive value gets style 4 whoever is involved. For 0 and below, being the local player's
    // own hit goes before being dealt by the local player: -35 on the local player gives 2, -35
    // dealt by the local player to another view gives 0, and between others 1.
    if (value >= 1)
        p.style = 4;
    else if (IsLocalPlayer())
        p.style = 2;
    else if (attacker && attacker->IsLocalPlayer())
        p.style = 0;
    else
        p.style = 1;
    CFlowText* text = new (std::nothrow) CFlowText(this);
    if (!text) return;
    // A text that fails to create is released here; one that succeeds is handed to AddFlowText.
    if (!text->Create(&p, int(sizeof p))) {
        text->Release();
        return;
    }
    AddFlowText(text);
}

int CCreatureView::cmdDie(INT_PTR a, INT_PTR) {
    m_bDead = 1;
    // The move is stopped before m_ptTile is copied. That one copy serves both map calls, so the
    // view goes back on the tile it was taken from.
    if (IsMoving()) StopMove();
    IMapView* map = ViewCoreMapView();
    POINT tile = m_ptTile;
    if (map) map->RemoveItem(&tile, this, 0);
    SetState(stateDie);
    if (map) map->AddItem(&tile, this, 0);
    if (a == 1) SetFrame(-1);
    return 1;
}

int CCreatureView::cmdSetHp(INT_PTR a, INT_PTR b) {
    const int* current = reinterpret_cast<const int*>(a);
    const int* maximum = reinterpret_cast<const int*>(b);
    if (!current || !maximum) return 0;
    // Both parameters are pointers to ints. A maximum below 1 counts as 1, which avoids dividing
    // by zero, and the result is clamped to 0..100 and cut to a whole number: 299 of 300 gives 99,
    // 1 of 300 gives 0, 5 of 0 gives 100.
    const double percent = double(*current) * 100.0 / double(*maximum < 1 ? 1 : *maximum);
    m_nHpPercent = int(std::min(100.0, std::max(0.0, percent)));
    return 1;
}

// ---- statuses ----------------------------------------------------------------------------------

int CCreatureView::cmdSetStatus(INT_PTR a, INT_PTR b) { return a ? AddStatus(int(b)) : RemoveStatus(int(b)); }

// Counters are used because several statuses may ask for the same tint. The order of rank is 4, 1,
// 2, 3, 5: with 1 and 5 both held, 1 shows, and adding 4 shows 4 until it is removed. DrawModules
// picks each module's palette by the result, with -1 for no tint.
void CCreatureView::RecomputeTint() {
    if (m_nTintCounters[4] > 0)
        m_nCurrentTint = 4;
    else if (m_nTintCounters[1] > 0)
        m_nCurrentTint = 1;
    else if (m_nTintCounters[2] > 0)
        m_nCurrentTint = 2;
    else if (m_nTintCounters[3] > 0)
        m_nCurrentTint = 3;
    else if (m_nTintCounters[5] > 0)
        m_nCurrentTint = 5;
    else
        m_nCurrentTint = -1;
}

namespace {

// A status record's particle id and emitter slots; the count of values read (first 17).
int StatusParticles(IScriptNode* record, int values[VIEW_STATUS_PARTICLE_VALUES]) {
    return record->GetIntArray("Particle", values, VIEW_STATUS_PARTICLE_VALUES);
}

// A status record's shape and priority (0 when absent); false without a shape.
bool StatusShape(IScriptNode* record, int* shape, int* priority) {
    int values[2] = {0, 0};
    const int n = record->GetIntArray("ChangeShap", values, 2);
    if (n < 1) return false;
    *shape = values[0];
    *priority = n == 2 ? values[1] : 0;
    return true;
}

}  // namespace

// Applies every part of the status record in turn. The return value speaks only of the looping
// magic at the end: a status without one returns 0 although its particles, shape, alpha and tint
// are in force.
int CCreatureView::AddStatus(int statusId) {
    IScriptNode* record = FindSkillView(2, statusId);
    if (!record) return 0;
    int particles[VIEW_STATUS_PARTICLE_VALUES] = {};
    const int n = StatusParticles(record, particles);
    // The first value is the particle id and the rest are module slots: 40, 0, 6 puts particle 40
    // on modules 0 and 6. The loop ends at the first slot past the modules; a negative slot gets
    // through here but is refused in AddStatusParticle.
    for (int i = 1; i < n && particles[i] < VIEW_MODULES; ++i) AddStatusParticle(particles[0], particles[i]);
    int shape = 0, priority = 0;
    if (StatusShape(record, &shape, &priority)) PushShape(shape, priority);
    // 0 hides the view and 1 to 254 fades it; 255 or a missing key changes nothing. A non-zero
    // m_nViewAlpha also overrides the module alphas in DrawModules and suppresses the afterimages
    // in DrawShadow.
    const int alpha = IntKey(record, "Alpha", -1);
    if (alpha == 0)
        ApplyVisibility(0);
    else if (alpha >= 1 && alpha <= 254)
        m_nViewAlpha = BYTE(alpha);
    if (IntKey(record, "bNeedShadow", 0) != 0 && !m_pShadowMgr) CreateMagicShadow(this);
    if (IntKey(record, "bNeedDoBeHit", 0) != 0) SetState(stateBeHit);
    const int tint = IntKey(record, "ChangePal", 0);
    if (tint >= 1 && tint < VIEW_TINTS) {
        ++m_nTintCounters[tint];
        RecomputeTint();
    }
    AttachParams params;
    if (!LoopMagicParams(IntKey(record, "MagicID", 0), statusId, &params)) return 0;
    return CreateAttachObj(params) ? 1 : 0;
}

// Undoes the parts by reading the same record again, so each key must be interpreted here as
// AddStatus interprets it. It returns 1 only when a looping magic was found to end.
int CCreatureView::RemoveStatus(int statusId) {
    IScriptNode* record = FindSkillView(2, statusId);
    if (!record) return 0;
    int particles[VIEW_STATUS_PARTICLE_VALUES] = {};
    const int n = StatusParticles(record, particles);
    for (int i = 1; i < n && particles[i] < VIEW_MODULES; ++i) RemoveStatusParticle(particles[0], particles[i]);
    int shape = 0, priority = 0;
    if (StatusShape(record, &shape, &priority)) PopShape(shape, priority);
    const int alpha = IntKey(record, "Alpha", -1);
    if (alpha >= 0 && alpha <= 254) {
        // An m_nViewAlpha of 0 means no override, so the modules draw with their own alphas again.
        m_nViewAlpha = 0;
        ApplyVisibility(1);
    }
    if (IntKey(record, "bNeedShadow", 0) != 0 && m_pShadowMgr) {
        // The trail clears the slot itself when it goes.
        delete m_pShadowMgr;
        m_pShadowMgr = nullptr;
    }
    if (IntKey(record, "bNeedDoBeHit", 0) != 0) EndStateLoop(stateBeHit);
    const int tint = IntKey(record, "ChangePal", 0);
    if (tint >= 1 && tint < VIEW_TINTS) {
        // A removal without its addition leaves the counter at 0.
        if (m_nTintCounters[tint] > 0) --m_nTintCounters[tint];
        RecomputeTint();
    }
    for (CAttachBase* object : m_AttachObjs) {
        // An object already in its outro belongs to an earlier removal and is passed over, so each
        // removal ends one object. Switching the mode lets the magic play its ending instead of
        // vanishing.
        if (object->GetKind() == statusId && object->GetMode() != ATTACH_MODE_OUTRO) {
            object->SetMode(ATTACH_MODE_OUTRO);
            return 1;
        }
    }
    return 0;
}

void CCreatureView::AddStatusParticle(int particleId, int slot) {
    // A taken slot keeps its emitter, so the first status to claim a module wins. The unsigned
    // cast turns negative slots into huge ones, which the same test refuses.
    if (unsigned(slot) >= VIEW_MODULES || m_pEmitters[slot]) return;
    m_pEmitters[slot] = CreateParticleEmitter(particleId);
}

void CCreatureView::RemoveStatusParticle(int particleId, int slot) {
    if (unsigned(slot) >= VIEW_MODULES) return;
    const CParticleEmitter* config = CParticleConfig::Instance().Find(particleId);
    CParticleEmitter* emitter = m_pEmitters[slot];
    // The emitter goes only if it is of this particle. If 40 holds slot 6 and a status with 41 was
    // turned away, removing that status compares 41 with 40 and leaves the emitter alone.
    if (!config || !emitter || emitter->m_nId != config->m_nId) return;
    // The slot is emptied before the emitter is destroyed, so it does not hold a dead pointer at
    // any time.
    m_pEmitters[slot] = nullptr;
    DestroyParticleEmitter(emitter);
}

// ---- shapes ------------------------------------------------------------------------------------

int CCreatureView::cmdPushShape(INT_PTR a, INT_PTR b) {
    PushShape(int(a), int(b));
    m_bShapeChanged = 1;
    return 1;
}

int CCreatureView::cmdPopShape(INT_PTR a, INT_PTR b) {
    PopShape(int(a), int(b));
    m_bShapeChanged = 0;
    return 1;
}

int CCreatureView::cmdIsShapeChanged(INT_PTR, INT_PTR) { return IsShapeChanged(); }

// Each priority holds one shape, 0 meaning free, and a taken priority refuses the newcomer.
// m_nTopShape is the highest taken priority, or -1 for none, and only that shape is shown.
void CCreatureView::PushShape(int shapeId, int priority) {
    if (shapeId == 0 || unsigned(priority) >= VIEW_SHAPE_PRIORITIES || m_nShapes[priority] != 0) return;
    m_nShapes[priority] = shapeId;
    // A shape below the top is only stored; it appears once those above it are popped.
    if (m_nTopShape >= priority) return;
    // The view's own look is saved only when the stack was empty. Saving at a later push would
    // record the shape then shown as if it were the view's own.
    if (m_nTopShape < 0) {
        m_nSavedAttackSound = m_nAttackSound;
        m_nSavedBeHitSound = m_nBeHitSound;
        memcpy(m_nSavedPics, m_nModulePics, sizeof m_nSavedPics);
        memcpy(m_nSavedVariants, m_nModuleVariants, sizeof m_nSavedVariants);
        memcpy(m_nSavedAlphas, m_nModuleAlphas, sizeof m_nSavedAlphas);
    }
    m_nTopShape = priority;
    ApplyShape();
}

void CCreatureView::PopShape(int shapeId, int priority) {
    // The id must match the one stored, so a push that was refused cannot remove another shape
    // through its later pop.
    if (shapeId == 0 || unsigned(priority) >= VIEW_SHAPE_PRIORITIES || m_nShapes[priority] != shapeId) return;
    m_nShapes[priority] = 0;
    if (priority != m_nTopShape) return;
    // With 300 at priority 1 and 500 at 3, popping 500 passes the empty 2 and shows 300. Popping
    // 300 then reaches -1, and ApplyShape restores the saved look.
    int top = priority - 1;
    while (top >= 0 && m_nShapes[top] == 0) --top;
    m_nTopShape = top;
    ApplyShape();
}

void CCreatureView::ApplyShape() {
    // Every module gives back the key it took.
    for (int i = 0; i < VIEW_MODULES; ++i) {
        // DropModule releases by the key recorded at loading, not by m_nModulePics, and may put
        // back the creature type a placeholder replaced. It therefore has to run before the type
        // is set further down.
        DropModule(i);
        m_nModulePics[i] = 0;
    }
    // With no shape left, the look saved by the first push comes back. The modules are empty at
    // this point, and GetModule loads the restored pictures when they are next asked for.
    if (m_nTopShape < 0) {
        m_nAttackSound = m_nSavedAttackSound;
        m_nBeHitSound = m_nSavedBeHitSound;
        memcpy(m_nModulePics, m_nSavedPics, sizeof m_nModulePics);
        memcpy(m_nModuleVariants, m_nSavedVariants, sizeof m_nModuleVariants);
        memcpy(m_nModuleAlphas, m_nSavedAlphas, sizeof m_nModuleAlphas);
        // The type the view was created with, not the one shown at the push (which may have
        // been the micro client's placeholder type).
        m_Key.nCreatureType = m_nOwnCreatureType;
        OnUpdata();
        return;
    }
    // PopShape calls back into this method, but each failure empties one priority, so the
    // recursion ends with a shape that loads or with the view's own look.
    const int top = m_nTopShape;
    // A shape that cannot be loaded goes; the next one down is shown instead.
    if (!RefreshShape()) PopShape(m_nShapes[top], top);
}
