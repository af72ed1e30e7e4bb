// Fuzz target of the occupancy masks of static objects (CPropBuffer): the input read as a mask
// block of bmp.rcf (decoded, then kept) and as a mask record in a message archive (read, then
// written back). A decoded record holds exactly its width x height bytes with no more used than
// that; a record read from an archive is written back as the very bytes it was read from.
#include "CPropBuffer.h"
#include "DataArchive.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

// ---- what a refused archive write reports (the agent and the self dump are not here) ----
void ReportToAgent(int32_t, const char*, ...) {}
void WriteSelfDump(const char*) {}

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// The mask holder of a scene object, its block loader reachable.
struct MaskHolder : CPropBuffer {
    bool Load(const BYTE* block, int size) { return LoadMaskBlock(block, size); }
};

void CheckRecord(const OccupantMask* m) {
    Check(m != nullptr && m->used <= m->capacity);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // As a block: at most what the resource object copies out of the record file.
    const int blockSize = int(size < MASK_BLOCK_CAP ? size : MASK_BLOCK_CAP);
    std::vector<BYTE> record;
    const bool decoded = DecodeMaskBlock(data, blockSize, &record);
    Check(decoded == (blockSize == 0 || blockSize >= MASK_BLOCK_HEADER));
    MaskHolder holder;
    Check(holder.Load(data, blockSize) == decoded);
    if (decoded) {
        Check(record.size() >= OCCUPANT_MASK_HEADER);
        OccupantMask header;
        memcpy(&header, record.data(), OCCUPANT_MASK_HEADER);
        Check(record.size() == size_t(OCCUPANT_MASK_HEADER) + header.capacity);
        Check(header.used <= header.capacity);
        if (blockSize > 0) Check(header.width == data[2] && header.height == data[3] && header.capacity == data[2] * data[3]);
        CheckRecord(holder.GetData());
        Check(memcmp(holder.GetData(), record.data(), size_t(OCCUPANT_MASK_HEADER) + header.used) == 0);
    } else {
        Check(holder.GetData() == nullptr);
    }

    // As an archived record: read, then written back.
    std::vector<unsigned char> in(data, data + size);
    CDataArchive reading(in.empty() ? nullptr : in.data(), int32_t(in.size()));
    MaskHolder read;
    if (!read.OnSerialize(1, &reading)) {
        Check(reading.GetPosition() == 0 && read.GetData() == nullptr);
        return 0;
    }
    const OccupantMask* m = read.GetData();
    CheckRecord(m);
    const int length = OCCUPANT_MASK_HEADER + m->used;
    Check(reading.GetPosition() == length && size_t(length) <= size);
    std::vector<unsigned char> out(size_t(length) + 8, 0xA5);
    CDataArchive writing(out.data(), int32_t(length));
    Check(read.OnSerialize(0, &writing) && writing.GetPosition() == length);
    Check(memcmp(out.data(), data, size_t(length)) == 0);
    for (size_t i = size_t(length); i < out.size(); ++i) Check(out[i] == 0xA5);
    return 0;
}
