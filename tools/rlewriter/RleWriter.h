// Writer of the canvas module's run-length pictures (docs/rle-format.md): encodes an 8-bit
// palette picture, with an optional alpha plane, into a bare block (animation frames) or a
// whole .sfp picture file. For tests and the demo-world generator.
#ifndef TOOLS_RLEWRITER_RLEWRITER_H
#define TOOLS_RLEWRITER_RLEWRITER_H

#include <stdint.h>

#include <string>
#include <vector>

namespace rlewriter {

// A palette picture: width x height indices, row 0 at the top.
struct IndexedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    // Empty, or one alpha per pixel: 0 transparent, 255 opaque, between: translucent.
    std::vector<uint8_t> alpha;
    // An index that is transparent wherever it stands (-1: none).
    int key = -1;
};

// The encoded block. Transparent pixels become skip runs (a row's trailing ones are left
// out), opaque ones copy runs, translucent stretches of one alpha (3 pixels or more) alpha
// runs and the other translucent pixels per-pixel alpha runs.
bool EncodeBlock(const IndexedPicture& picture, std::vector<uint8_t>* out, std::string* error);

// A .sfp file around a block: the 20-byte header, the palette and the block. The palette is
// RGB565, count entries (0..256); the client sets entry 255 itself (magenta), so at most 255
// entries are written, and a count of 16, which the client refuses as a 16-bit picture, is
// written as 17 with a black 17th entry.
bool WrapSfp(const std::vector<uint8_t>& block, const uint16_t* palette, int count, std::vector<uint8_t>* out,
             std::string* error);

// EncodeBlock and WrapSfp.
bool BuildSfp(const IndexedPicture& picture, const uint16_t* palette, int count, std::vector<uint8_t>* out,
              std::string* error);

}  // namespace rlewriter

#endif
