// CMagicMgr: the base of the magic managers. A manager presents one use of a skill: the
// creation functions make it for a creature view that uses a skill, it owns the sprites the
// skill shows, decides when they start, and holds back the hits the server reports against the
// skill's targets until the effect has visibly landed.
//
// The base keeps the owner (the casting view) and the main target as watched pointers, the
// start delay, the manager's id (the magic instance id of the skill request: the owner view
// finds its managers by it), the be-hit magic and sound shown on every target, and the queue
// of hits waiting for release. The concrete managers derive from it, add their sprites and
// timers, and carry ITimerSink as a second base when they set timers (ids MAGICMGR_TIMER_*).
// The base's Create answers 0: a plain CMagicMgr presents nothing.
//
// Life of a manager: constructed, configured (SetBeHitMagicID, SetOwner, SetTarget, SetID),
// created (Create), then listed on its owner view by the creation function (AddMagicMgr); it
// starts at timer 1 or at Play, its sprites play and tell OnPlayDone, and some 5000 ms after
// the last one (timer 10) it destroys itself. The owner view never deletes a manager: it only
// stops and unlists it. A manager whose owner died keeps running; its hits are then played
// with no attacker.
//
// Hits: AddHit queues a hit (first in, first out) until ReleaseHits, which plays what waits
// and from then on plays every further hit at once. Playing a hit is the target view's
// PlayBeHit with (type, value, owner, be-hit magic id, be-hit sound id). A queued hit whose
// target died meanwhile is dropped without a call on the dead view.
//
// Watched pointers: the owner, the target and every queued hit's target are registered with
// their view (WatchView), which sets them to null when it dies; the manager unregisters each
// one (UnwatchView) when it lets go of it, so no view keeps the address of a field that is
// gone. SetOwner and SetTarget ignore a null view and the view they already hold; another view
// first lets go of the old one.
//
// Destruction (after the subclass has killed its timers and let go of its sprites): the hits
// still waiting are played (live targets only), then the manager leaves its live owner's list
// and unwatches its owner and target, and the queue is freed.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICMGR_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICMGR_H

#include "win32.h"

#include "CMagic.h"  // IMagicListener

#include <stddef.h>
#include <stdint.h>

#include <list>

class CCreatureView;
class CItemObj;

// Timer ids of the managers' timer sinks, and their intervals.
#define MAGICMGR_TIMER_START 1     // the start, after GetDelay ms
#define MAGICMGR_TIMER_STEP 2      // a repeating spawn or step
#define MAGICMGR_TIMER_TOTAL 3     // a total or loop time
#define MAGICMGR_TIMER_DESTROY 10  // the self-destruction after the last sprite
#define MAGICMGR_DEFAULT_DELAY 2000
// Tile coordinates a map can have: beyond this on either side a tile's map pixels (64 x 32
// per tile) would leave the map view's 32-bit pixel coordinates.
#define MAGIC_TILE_RANGE (0x7FFFFFFF / 64)
#define MAGICMGR_DESTROY_DELAY 5000

// One hit held back by a manager; owned by its queue and freed when it leaves it.
struct MagicHitEntry {
    int32_t nType;           // the be-hit type of the hit request
    int32_t nValue;          // the number shown
    CCreatureView* pTarget;  // watched: null once the target view died
};
static_assert(sizeof(void*) != 4 || (sizeof(MagicHitEntry) == 12 && offsetof(MagicHitEntry, pTarget) == 8),
              "a queued hit is type, value and target in 32-bit words");

// The hit record that sibling modules hand to a creature view's be-hit command.
struct BeHitInfo {
    int32_t nMagicId;        // the instance id of the attacker's manager that carries the hit
    int32_t bPlayBeHit;      // nonzero: the target enters its be-hit state
    int32_t nType;           // be-hit type 0..5
    int32_t nValue;          // the number shown
    CItemObj* pAttacker;     // the attacker's creature view (an item of the library); may be null
};
static_assert(sizeof(void*) != 4 || (sizeof(BeHitInfo) == 20 && offsetof(BeHitInfo, nType) == 8 &&
                                     offsetof(BeHitInfo, nValue) == 12 && offsetof(BeHitInfo, pAttacker) == 16),
              "the be-hit record's 32-bit layout");

class CMagicMgr : public IMagicListener {
public:
    CMagicMgr();
    virtual ~CMagicMgr();
    // Every manager still alive is destroyed, with the sprites it holds (the library's
    // shut-down: a manager whose owner has gone plays on by itself until its timers end).
    static void DeleteAllLive();
    CMagicMgr(const CMagicMgr&) = delete;
    CMagicMgr& operator=(const CMagicMgr&) = delete;

    // Builds the manager from its parameter block (the base: nothing, answers 0). A manager
    // whose Create answered 0 is destroyed by its maker at once.
    virtual int Create(const void* params, int size);
    // A sprite reached its target (the base: nothing).
    void OnMagicHit(CMagic* sprite) override;
    // A sprite finished playing at a tile (the base: nothing).
    void OnPlayDone(CMagic* sprite, int tileX, int tileY) override;
    // Starts now unless started (the base: nothing).
    virtual void Play();
    virtual void SetStarted();
    virtual int IsStarted();
    // Stops what the manager plays; it may destroy the manager (the base: nothing).
    virtual void Stop();
    // Whether the owner view must call Stop when it stops its managers (the base: no).
    virtual BOOL NeedStop();
    virtual void SetID(int id);
    virtual int GetID();
    virtual void SetDelay(int ms);
    virtual int GetDelay();
    virtual void SetBeHitMagicID(int id);
    virtual void SetBeHitSoundID(int id);
    // Plays the hit at once when hits are released (the applied count does not change), else
    // queues it. A null target is ignored.
    virtual void AddHit(CCreatureView* target, int type, int value);
    // Takes up to count entries off the front of the queue (count 0 or below: none); each one
    // whose target is alive is played and counted; one whose target died is dropped, using up
    // its round all the same.
    virtual void ApplyHits(int count);
    // ApplyHits of the whole queue.
    virtual void ApplyAllHits();
    // How many queued hits were played on a live target.
    virtual int GetHitCount();
    // From now on hits play at once; what waits plays now (ApplyAllHits).
    virtual void ReleaseHits();
    // The first queued hit with a live target (leading entries whose target died are dropped
    // first), or null; it stays queued.
    virtual MagicHitEntry* PeekHit();
    // Drops the first queued hit, if any, without playing it.
    virtual void PopHit();
    // The casting view, watched. Null and the view already held are ignored; another view
    // first lets go of the old one (which also loses the manager from its list).
    virtual void SetOwner(CCreatureView* owner);
    // The main target view, watched. Null and the view already held are ignored; another view
    // first lets go of the old one.
    virtual void SetTarget(CCreatureView* target);

    // ---- plain accessors ----
    CCreatureView* GetOwner() const { return m_pOwner; }
    CCreatureView* GetTarget() const { return m_pTarget; }
    int GetBeHitMagicID() const { return m_nBeHitMagicID; }
    int GetBeHitSoundID() const { return m_nBeHitSoundID; }
    BOOL AreHitsReleased() const { return m_bHitsReleased; }
    int QueuedHitCount() const { return int(m_HitQueue.size()); }

    // The magic tile test of the current map view. The name is kept from the managers that use
    // it, but the answer is the other way round: 1 when a sprite may land on the tile (a cell
    // with none of the MAPCELL_BLOCKS_MAGIC bits), 0 when it may not (blocking bits, or no
    // cell), -1 when the tile is off the map or there is no map view.
    static int IsTileMagicBlocked(POINT tile);
    // A tile from outside (a request, a block) brought into MAGIC_TILE_RANGE per axis, so that
    // the area arithmetic on it stays defined; a tile clamped is still on no map.
    static POINT ClampToTileRange(int tileX, int tileY);

protected:
    // Plays one hit on a live target with this manager's attacker, magic and sound.
    void PlayHitOn(CCreatureView* target, int type, int value);
    // Unwatches a queued entry's live target and frees the entry.
    static void FreeEntry(MagicHitEntry* entry);

    CCreatureView* m_pOwner;
    CCreatureView* m_pTarget;
    BOOL m_bHitsReleased;
    int m_nDelay;
    int m_bStarted;
    int m_nBeHitMagicID;
    int m_nBeHitSoundID;
    int m_nID;
    int m_nHitsApplied;
    std::list<MagicHitEntry*> m_HitQueue;
};

#endif
