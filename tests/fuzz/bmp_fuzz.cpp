// Fuzz target of the .bmp reader of plain bitmaps.
#include "BmpFormat.h"

#include <stddef.h>
#include <stdint.h>

// Gives the same bytes to both decoders and traps if an accepted picture's pixel count is not
// width times height.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bmp::Picture565 plain;
    // A zero result means accepted, so refused input skips the size check.
    if (!bmp::Decode565(data, size, &plain) && plain.pixels.size() != size_t(plain.width) * size_t(plain.height))
        __builtin_trap();
    bmp::PictureIndexed indexed;
    if (!bmp::DecodeIndexed(data, size, &indexed) &&
        (indexed.indices.size() != size_t(indexed.width) * size_t(indexed.height) || indexed.palette.size() > 256))
        __builtin_trap();
    return 0;
}
