// Fuzz target of the record file reader (.rcf): whatever it accepts names only ranges inside
// the file (record data, data blocks, children) and keeps the tree it promises: the top level
// first, every other record the child of exactly one record that comes before it.
#include "RecordFormat.h"

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    recordformat::Layout layout;
    std::string error;
    if (!recordformat::ReadLayout(data, size, &layout, &error)) {
        Check(!error.empty() && layout.records.empty() && layout.blocks.empty());
        return 0;
    }
    Check(layout.topCount <= layout.records.size());
    std::vector<unsigned char> parented(layout.records.size(), 0);
    for (size_t i = 0; i < layout.records.size(); ++i) {
        const recordformat::Record& r = layout.records[i];
        Check(r.dataOffset >= recordformat::kHeaderSize && uint64_t(r.dataOffset) + r.dataSize <= size);
        Check(uint64_t(r.firstBlock) + r.blockCount <= layout.blocks.size());
        for (uint32_t b = 0; b < r.blockCount; ++b) {
            const recordformat::Block& block = layout.blocks[r.firstBlock + b];
            Check(uint64_t(r.dataOffset) + block.offset + block.size <= size);
        }
        if (r.childCount == 0) continue;
        Check(r.firstChild > i && r.firstChild >= layout.topCount);
        Check(uint64_t(r.firstChild) + r.childCount <= layout.records.size());
        for (uint32_t c = 0; c < r.childCount; ++c) {
            Check(!parented[r.firstChild + c]);
            parented[r.firstChild + c] = 1;
        }
    }
    for (size_t i = layout.topCount; i < layout.records.size(); ++i) Check(parented[i] != 0);
    return 0;
}
