// CActPreView: the animated portrait of a player character (while a character is made or
// chosen). The user interface sets the body parts and the creature type, and may play one of
// the type's states: it plays once and the preview goes back to standing (state 0). Drawn at
// the caller's origin, each frame-order entry with the module after it, no anchor.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CACTPREVIEW_H
#define CLIENT_VIEWCORE_CREATURE_CACTPREVIEW_H

#include "CPreView.h"

class CActPreView : public CPreView {
public:
    // Module outside 0..31: 0. Otherwise the three values are stored, 1. A module whose
    // picture is loaded already keeps it until the next Reset.
    BOOL SetModule(int module, int pictureId, int colourVariant, int alpha);
    // The creature type; the frame timer runs at the current state's delay.
    void CreatePreView(int creatureType);
    void SetState(int state);
    // Nothing without a canvas or an origin.
    void Draw(ICanvas* canvas, const POINT* origin, int flags);

    // Timer 0: the next frame; after the last one the frame returns to 0 and a state other
    // than 0 gives way to state 0.
    void OnTimer(DWORD id) override;
};

#endif
