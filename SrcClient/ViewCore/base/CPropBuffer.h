// CPropBuffer: the serialisable buffer of an occupancy mask (OccupantMask.h), the second base
// of the scene objects that cover more than their own tile. It owns at most one record.
//
// Mask blocks. The record files (bmp.rcf for static objects, ani.rcf for animated ones) keep a
// mask as data block 0 of the object's record, read at most MASK_BLOCK_CAP bytes of it:
//   byte 0, 1   origin x, y (signed; the record holds their negation)
//   byte 2, 3   width, height in tiles (unsigned)
//   byte 4...   run-length data to the block's end: a control byte c below 0x80 is followed
//               by c + 1 literal bytes, one of 0x80 or more by one byte repeated c - 127 times.
// Decoding fills width x height bytes; what the runs hold beyond them is dropped, a run cut
// by the block's end gives the bytes that are there. A missing block is an empty record (all
// header fields 0); a block shorter than its 4 header bytes is refused.
#ifndef CLIENT_VIEWCORE_BASE_CPROPBUFFER_H
#define CLIENT_VIEWCORE_BASE_CPROPBUFFER_H

#include "win32.h"

#include "OccupantMask.h"

#include <vector>

struct IArchive;

#define MASK_BLOCK_CAP 2048
#define MASK_BLOCK_HEADER 4

// Decodes a mask block (size 0: the empty record) into a whole record (header and bytes);
// false for a block of 1 to 3 bytes.
bool DecodeMaskBlock(const BYTE* block, int size, std::vector<BYTE>* record);

class CPropBuffer {
public:
    CPropBuffer() : m_pRecord(nullptr) {}
    // The held record, or null.
    virtual const OccupantMask* GetData() { return m_pRecord; }
    // Flag 1 reads a record at the archive's position (refused when the archive holds less
    // than its header and used bytes), keeps it and skips past it; any other flag writes the
    // held record's header and used bytes (nothing without one).
    virtual BOOL OnSerialize(int flag, IArchive* archive);
    // Frees the held record and keeps a copy of the given one (null: none, TRUE); a record
    // whose capacity is below its used count is refused.
    virtual BOOL Set(const OccupantMask* record);
    virtual ~CPropBuffer();

    CPropBuffer(const CPropBuffer&) = delete;
    CPropBuffer& operator=(const CPropBuffer&) = delete;

protected:
    // Decodes a block and keeps the record; false (nothing kept) for a refused block.
    bool LoadMaskBlock(const BYTE* block, int size);
    // Loads the mask block of an object's record, bmp.rcf (static objects) or ani.rcf
    // (animated ones), at most MASK_BLOCK_CAP bytes of it; *found (may be null) tells whether
    // the record had one.
    bool LoadRecordMask(bool animated, int id, bool* found);

private:
    OccupantMask* m_pRecord;
};

#endif
