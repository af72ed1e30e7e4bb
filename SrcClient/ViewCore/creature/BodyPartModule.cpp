/*
 * Looks up what one body-part module needs for drawing and draws its frame. PrepareBodyPart sets
 * the palette and hands back the picture's record as the action table, BodyPartSequence turns an
 * action and a direction into a sequence number through that table, and DrawBodyPartFrame draws
 * such a sequence from the group.
 */
#include "BodyPartModule.h"

#include "CAniGroup.h"
#include "CPartPalette.h"
#include "CViewResources.h"

#include <string.h>

bool BodyPartHasAction(const BYTE* table, int size, int action) {
    return table && action >= 0 && action < VIEW_STATES && action < size && table[action] == 1;
}

int BodyPartSequence(const BYTE* table, int size, int action, int dir) {
    if (!BodyPartHasAction(table, size, action)) return -1;
    if (dir < 0 || dir >= VIEW_DIRECTIONS) return -1;
    int rank = -1;
    // Only present actions are counted. With table bytes 1, 0, 1, action 2 and direction 3, the
    // rank is 1 and the sequence 1 x 8 + 3 = 11.
    for (int k = 0; k <= action; ++k)
        if (BodyPartHasAction(table, size, k)) ++rank;
    return rank * VIEW_DIRECTIONS + dir;
}

bool PrepareBodyPart(CAniGroup* group, int picture, int variant, CPartPalette* palette, const BYTE** table,
                     int* size) {
    *table = nullptr;
    *size = 0;
    if (!group) return false;
    palette->SetSource(group->GetPalette(), group->GetPaletteCount());
    if (variant) {
        const BYTE* entry = g_ViewResources.GetBodyPartEntry(picture, variant);
        if (!entry) return false;
        int shift[3];
        // The entry is a plain byte pointer that may not be aligned for int, so its three leading
        // ints are copied out.
        memcpy(shift, entry, sizeof shift);
        palette->ShiftHsl(shift[0], shift[1], shift[2]);
    }
    int bytes = 0;
    const BYTE* record = g_ViewResources.GetBodyPartRecord(0, picture, &bytes);
    if (!record) return false;
    *table = record;
    *size = bytes;
    return true;
}

int ReadFrameSortRow(const AnimKey& key, BYTE row[VIEW_ROW_CAP]) {
    // A longer row is cut to the row buffer.
    const int n = g_ViewResources.GetFrameSortRow(row, VIEW_ROW_CAP, key.nCreatureType, key.nFrameCount, key.nFrame,
                                                  key.nState, key.nDir);
    return n < 0 ? 0 : (n > VIEW_ROW_CAP ? VIEW_ROW_CAP : n);
}

void DrawBodyPartFrame(CAniGroup* group, ICanvas* canvas, int x, int y, int sequence, int frame, int flags,
                       BYTE alpha, const WORD* palette, CParticleEmitter* emitter) {
    int ox = 0, oy = 0;
    group->GetFrameOffset(sequence, frame, &ox, &oy);
    group->Draw(canvas, x + ox, y + oy, sequence, frame, flags, alpha, palette, emitter);
}
