// The steps of body-part modules that the creature views and the previews share: what a
// picture's action-presence bytes say, the colours and action table of a group just loaded,
// the frame-order row of a key and the drawing of one module's frame.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_BODYPARTMODULE_H
#define CLIENT_VIEWCORE_CREATURE_BODYPARTMODULE_H

#include "win32.h"

#include "CCreatureView.h"

class CAniGroup;
class CParticleEmitter;
class CPartPalette;
struct ICanvas;

// Whether the action is present (its byte is 1) among size action-presence bytes. Per-action
// data has 23 entries: an action outside 0..22, or beyond the bytes there are, is absent.
bool BodyPartHasAction(const BYTE* table, int size, int action);

// The sequence of a present action in a direction: its rank among the present actions
// (counted from 0) x 8 + direction; -1 when the action is absent or the direction lies
// outside 0..7. No other action stands in for a missing one.
int BodyPartSequence(const BYTE* table, int size, int action, int dir);

// Readies a group just loaded under a picture id: the palette takes the group's colours as
// its source, shifted by the picture's colour-variant entry when the variant is nonzero; the
// action table and its size come from the picture's record. False when the variant's entry or
// the record is missing (the table is null and its size 0 then).
bool PrepareBodyPart(CAniGroup* group, int picture, int variant, CPartPalette* palette, const BYTE** table,
                     int* size);

// The frame-order row of a key, cut to VIEW_ROW_CAP entries; its length, 0 without a row.
int ReadFrameSortRow(const AnimKey& key, BYTE row[VIEW_ROW_CAP]);

// Draws a frame of a module's sequence at (x, y) moved by the frame's own offset.
void DrawBodyPartFrame(CAniGroup* group, ICanvas* canvas, int x, int y, int sequence, int frame, int flags,
                       BYTE alpha, const WORD* palette, CParticleEmitter* emitter);

#endif
