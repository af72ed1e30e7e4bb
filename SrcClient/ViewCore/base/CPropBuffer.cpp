/*
 * Converts occupancy masks between their stored forms and one heap record owned by the buffer. A
 * run-length block goes through DecodeMaskBlock into a temporary vector, an archive record is
 * copied into one, and both end in Set, which makes the owned copy. Writing to an archive stores
 * the header and the used bytes only, and reading skips the same length, so the two directions
 * match.
 */
#include "CPropBuffer.h"

#include "CViewResources.h"
#include "IArchive.h"

#include <stdlib.h>
#include <string.h>

bool DecodeMaskBlock(const BYTE* block, int size, std::vector<BYTE>* record) {
    if (!record || size < 0) return false;
    record->assign(OCCUPANT_MASK_HEADER, 0);
    if (size == 0) return true;
    if (!block || size < MASK_BLOCK_HEADER) return false;
    // The byte is read as signed and then negated: 0xFE is -2 and gives 2. Even -128 fits, as 128,
    // because the result is a SHORT.
    const SHORT originX = SHORT(-int(static_cast<signed char>(block[0])));
    const SHORT originY = SHORT(-int(static_cast<signed char>(block[1])));
    const int width = block[2], height = block[3];
    // At most 255 x 255 = 65025, which still fits the WORD in the header.
    const int capacity = width * height;
    record->assign(size_t(OCCUPANT_MASK_HEADER + capacity), 0);
    int used = 0;
    BYTE* bytes = record->data() + OCCUPANT_MASK_HEADER;
    for (int at = MASK_BLOCK_HEADER; at < size && used < capacity;) {
        const BYTE c = block[at++];
        if (c < 0x80) {
            // A control byte of 2 copies the next 3 bytes. The input position advances even when
            // the mask is full, while the check on the input size stops a run that the block cuts
            // short.
            for (int n = 0; n < c + 1 && at < size; ++n, ++at)
                if (used < capacity) bytes[used++] = block[at];
        } else {
            if (at >= size) break;
            const BYTE value = block[at++];
            // A control byte of 130 writes the next byte 3 times.
            for (int n = 0; n < c - 127 && used < capacity; ++n) bytes[used++] = value;
        }
    }
    OccupantMask header;
    header.used = WORD(used);
    header.capacity = WORD(capacity);
    header.originX = originX;
    header.originY = originY;
    header.width = SHORT(width);
    header.height = SHORT(height);
    memcpy(record->data(), &header, OCCUPANT_MASK_HEADER);
    return true;
}

CPropBuffer::~CPropBuffer() { free(m_pRecord); }

BOOL CPropBuffer::Set(const OccupantMask* record) {
    // The old record goes first, so a refused record or a failed allocation leaves the buffer
    // empty. The argument must therefore not point to the record held here.
    free(m_pRecord);
    m_pRecord = nullptr;
    if (!record) return TRUE;
    if (record->capacity < record->used) return FALSE;
    // Zeroed memory makes the bytes between used and capacity 0, and the extra byte gives even an
    // empty mask a tail.
    OccupantMask* copy = static_cast<OccupantMask*>(calloc(1, size_t(OCCUPANT_MASK_HEADER) + record->capacity + 1));
    if (!copy) return FALSE;
    memcpy(copy, record, size_t(OCCUPANT_MASK_HEADER) + record->used);
    m_pRecord = copy;
    return TRUE;
}

BOOL CPropBuffer::OnSerialize(int flag, IArchive* archive) {
    if (!archive) return FALSE;
    if (flag == 1) {
        const int remaining = archive->GetRemaining();
        if (remaining < OCCUPANT_MASK_HEADER) return FALSE;
        const BYTE* at = static_cast<const BYTE*>(archive->GetBuffer());
        if (!at) return FALSE;
        OccupantMask header;
        memcpy(&header, at, OCCUPANT_MASK_HEADER);
        // The archive must hold the used bytes but not the full capacity; the rest is filled with
        // zeros in the copy.
        if (remaining - OCCUPANT_MASK_HEADER < header.used || header.capacity < header.used) return FALSE;
        // The record is copied out of the archive (which need not be aligned for it).
        std::vector<BYTE> copy(size_t(OCCUPANT_MASK_HEADER) + header.capacity + 1, 0);
        memcpy(copy.data(), at, size_t(OCCUPANT_MASK_HEADER) + header.used);
        if (!Set(reinterpret_cast<const OccupantMask*>(copy.data()))) return FALSE;
        archive->Skip(OCCUPANT_MASK_HEADER + header.used);
        return TRUE;
    }
    if (!m_pRecord) return TRUE;
    return archive->Write(m_pRecord, int32_t(OCCUPANT_MASK_HEADER + m_pRecord->used));
}

bool CPropBuffer::LoadMaskBlock(const BYTE* block, int size) {
    std::vector<BYTE> record;
    if (!DecodeMaskBlock(block, size, &record)) {
        Set(nullptr);
        return false;
    }
    record.push_back(0);  // a record without mask bytes still has its one-byte tail
    return Set(reinterpret_cast<const OccupantMask*>(record.data())) != FALSE;
}

bool CPropBuffer::LoadRecordMask(bool animated, int id, bool* found) {
    BYTE block[MASK_BLOCK_CAP];
    int size = animated ? g_ViewResources.GetAniOccupantMask(id, block, MASK_BLOCK_CAP)
                        : g_ViewResources.GetStaticOccupantMask(id, block, MASK_BLOCK_CAP);
    // A failed lookup is treated like a missing block: an empty record is kept, and only *found
    // tells the caller that there was no mask.
    if (size < 0) size = 0;
    if (found) *found = size > 0;
    return LoadMaskBlock(block, size);
}
