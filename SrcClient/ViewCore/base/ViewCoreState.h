// The process-wide state of ViewCore and its ways to the host.
//
// The objects themselves are defined in ViewCoreObjects.cpp, in their construction order.
// The export (CreateItemClassFactory) sets the state up and the factory's Release tears it
// down again, so that the library, loaded again after a release, starts clean.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_VIEWCORESTATE_H
#define CLIENT_VIEWCORE_BASE_VIEWCORESTATE_H

#include "win32.h"

class CGlobal;
class CItemObj;
struct IMapView;
struct IScriptManager;
struct ITimerAxis;
struct ITimerSink;

// ---- the kept context --------------------------------------------------------------------

// The CGlobal given to the export; null before the export ran. Every part of ViewCore reaches
// the host through it.
CGlobal* ViewCoreGlobal();
void ViewCoreSetGlobal(CGlobal* global);

// What the host holds for ViewCore, each null when there is no context or no such object.
IMapView* ViewCoreMapView();
ITimerAxis* ViewCoreTimerAxis();
IScriptManager* ViewCoreScriptManager();

// Timers of ViewCore's objects on the host's timer axis. The debug name joins the library's
// name, "!!", the class and the method ("ViewCore!!CMonsterView::OnTimer"). Without an axis
// nothing is set (FALSE) and nothing is killed.
BOOL ViewCoreSetTimer(DWORD timerId, ITimerSink* sink, DWORD intervalMs, const char* debugName);
void ViewCoreKillTimer(DWORD timerId, ITimerSink* sink);

// ---- the display switches ----------------------------------------------------------------

// The two display switches of the player view (IItemClassFactory slots 16 and 17); both 1
// at load and after a release.
BYTE ViewCoreEffectDrawFlag1();
BYTE ViewCoreEffectDrawFlag2();
void ViewCoreSetEffectDrawFlag1(BYTE on);
void ViewCoreSetEffectDrawFlag2(BYTE on);

// ---- the global effect -------------------------------------------------------------------

// The object held for the creature views' global-effect command, or null.
CItemObj* ViewCoreGlobalEffect();
// Stores an object in the slot (the slot owns it); the one it held before is released.
void ViewCoreSetGlobalEffect(CItemObj* effect);
// Releases the held object (a failure inside its release is caught) and clears the slot.
void ViewCoreReleaseGlobalEffect();

// ---- start-up and shut-down --------------------------------------------------------------

// Sets the library's state to what it is at load (switches 1, slots empty). The kept context
// is left as it is.
void ViewCoreResetState();
// Shuts the library's objects down in their order: what holds cached pictures first (the
// glyph sprites, the floating pictures' sprites, the global effect), then the resource object
// with the picture cache, the two background loaders and the mounts' table, the monster
// occupant table's hold on the script manager; then resets the state. Each step is guarded and
// tolerates a start-up that stopped before building its object.
void ViewCoreShutDown();

// Guarded release of one item: a failure inside its Release is caught and ignored; the
// pointer is cleared either way.
void ViewCoreReleaseItem(CItemObj*& item);

#endif
