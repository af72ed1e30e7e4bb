// The afterimages a creature view leaves: a dash and a trail. Neither is a CMagicMgr nor
// carries hits; each watches its owner view.
//
// CMagicMgrChangeLoc: the owner dashes to a tile in 15 steps of 15 ms, leaving an afterimage
// (CStaticObjEx) at every tick: 31 in all, the last 16 of them at the end point. Create works
// out the 15 path points (tile and pixel offset) on the screen line from the owner's drawn
// position to the tile's centre, turns the owner towards the tile (unless it is its own) and
// puts the owner back on its tile without cell marking for the dash. When the dash ends the
// owner marks its cell again, and the dash destroys itself. It belongs to nobody: the owner
// dying ends it at once, and so does an afterimage that cannot be made of the owner; one that
// the map view or the timer axis refuses is skipped, and the owner goes on to the end of its
// path. Start makes one and destroys it when Create refuses.
//
// CMagicMgrShadow: an afterimage of its owner every 15 ms for as long as it lives; a tick whose
// afterimage cannot be made, placed or started is skipped. A view holds at most one, in its shadow slot: StartOn
// replaces the view's trail with a new one, and a trail's destruction clears the slot that
// holds it, so the slot never keeps a trail that is gone. The view destroys its trail when it
// goes.
//
// Timer: 2, every 15 ms, for both.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_CMAGICMGRCHANGELOC_H
#define CLIENT_VIEWCORE_MAGIC_CMAGICMGRCHANGELOC_H

#include "win32.h"

#include "ITimerAxis.h"

class CCreatureView;

#define MAGIC_AFTERIMAGE_MS 15
#define MAGIC_DASH_STEPS 15
#define MAGIC_DASH_TICKS 31  // afterimages of one dash

// An afterimage of the view on its tile, placed and started; false when none could be made of
// the view. One that cannot be placed or started is released (skipped): true all the same.
bool LeaveAfterimage(CCreatureView* view);

class CMagicMgrChangeLoc : public ITimerSink {
public:
    struct PathPoint {
        int tileX, tileY;
        int offsetX, offsetY;
    };

    CMagicMgrChangeLoc();
    virtual ~CMagicMgrChangeLoc();
    CMagicMgrChangeLoc(const CMagicMgrChangeLoc&) = delete;
    CMagicMgrChangeLoc& operator=(const CMagicMgrChangeLoc&) = delete;

    void OnTimer(DWORD id) override;
    // The dash of the view to the tile; 0 without a view or a map view.
    int Create(int tileX, int tileY, CCreatureView* view);

    // Makes a dash; one that Create refuses is destroyed. Answers Create's answer.
    static int Start(int tileX, int tileY, CCreatureView* view);
    // Every dash still running is destroyed (the library's shut-down: nobody else holds one).
    static void DeleteAllLive();

    CCreatureView* GetOwner() const { return m_pOwner; }
    int GetStepCount() const { return m_nStep; }
    const PathPoint& GetPathPoint(int i) const { return m_Path[i < 0 ? 0 : (i >= MAGIC_DASH_STEPS ? MAGIC_DASH_STEPS - 1 : i)]; }

private:
    // The owner marks its cell again; the dash destroys itself.
    void End();

    CCreatureView* m_pOwner;  // watched
    int m_nStep;
    PathPoint m_Path[MAGIC_DASH_STEPS];
};

class CMagicMgrShadow : public ITimerSink {
public:
    CMagicMgrShadow();
    virtual ~CMagicMgrShadow();
    CMagicMgrShadow(const CMagicMgrShadow&) = delete;
    CMagicMgrShadow& operator=(const CMagicMgrShadow&) = delete;

    void OnTimer(DWORD id) override;
    // Trails the view; 0 without a view.
    int Create(CCreatureView* view);

    // The view's trail is replaced by a new one, held in the view's slot (cleared again when
    // Create refuses). 0 without a view, else 1.
    static int StartOn(CCreatureView* view);

    CCreatureView* GetOwner() const { return m_pOwner; }

private:
    CCreatureView* m_pOwner;  // watched
};

#endif
