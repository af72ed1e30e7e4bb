/*
 * Puts magic managers' sprites on the map and timer, and lets them go again.
 */
#include "MagicMgrBlocks.h"

#include "CCreatureView.h"
#include "CMagicHooks.h"

bool StartMagicSprite(CMagic* sprite, POINT tile) {
    if (!sprite) return false;
    const bool placed = sprite->AddToMap(&tile) != 0;
    // Held in a local so that a refused placement cannot short-circuit the timer start.
    const bool timed = sprite->AddToTimerAxis() != FALSE;
    return placed && timed;
}

void ReleaseMagicSprite(CMagicHooks& hooks, CMagic* sprite) {
    if (!sprite) return;
    hooks.Unhook(sprite);
    sprite->Release();
}

POINT LiveViewTile(CCreatureView* view, POINT fallback) { return view ? view->GetTilePos() : fallback; }
