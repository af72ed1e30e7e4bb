// CMosterPerView: the animated portrait of a monster. CreatePreView builds it from a monster
// id: the body parts of the creature record, the record's anchor, the creature type of the
// monster table and that type's action remap. It plays the state it is given, on a loop or
// holding the last frame (the loop flag, 1 at construction, kept by Reset). Drawn at the
// caller's origin less the anchor, each frame-order entry's own module only.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CMOSTERPERVIEW_H
#define CLIENT_VIEWCORE_CREATURE_CMOSTERPERVIEW_H

#include "CPreView.h"

// The anchor of an empty preview: whatever it draws lies off the canvas.
#define MST_PREVIEW_NO_ANCHOR 999999

class CMosterPerView : public CPreView {
public:
    CMosterPerView();

    // Empties the preview first (the creature record names only its own part slots), then
    // builds it from the monster id; stops early, leaving what it set, when the creature
    // record or its part list is missing.
    void CreatePreView(int monsterId);
    void SetState(int state);
    void Reset() override;
    // Nothing without a canvas or an origin.
    void Draw(ICanvas* canvas, const POINT* origin, int flags);
    void SetLoop(BYTE loop) { m_nLoop = loop; }

    int GetLoop() const { return m_nLoop; }
    POINT GetAnchor() const { return POINT{m_nAnchorX, m_nAnchorY}; }
    bool HasActionRemap() const { return m_bHasRemap; }

    // Timer 0: the next frame; at the last one back to 0 with the loop flag, else it stays.
    void OnTimer(DWORD id) override;

protected:
    // The remapped state; -1 for a state outside 0..22.
    int ActionOf(int state) const override;
    const int* ReferenceModules() const override;

private:
    int m_nAnchorX, m_nAnchorY;
    short m_Remap[VIEW_STATES];  // a copy of the type's action numbers
    bool m_bHasRemap;
    int m_nLoop;
};

#endif
