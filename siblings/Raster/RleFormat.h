// The run-length picture format of the canvas module (docs/rle-format.md): the bare block
// that animation frames carry, and the .sfp picture file that wraps one block with a header
// and a palette. This is the one reader of both: it checks every field, every row offset and
// every run against the bytes really given before anything is drawn from them, and the
// drawing code then walks a block it has checked.
//
// Plain C++ with no platform dependency, shared by Raster.dll, the writer in tools/rlewriter
// and the fuzz target in tests/fuzz.
#ifndef SIBLINGS_RASTER_RLEFORMAT_H
#define SIBLINGS_RASTER_RLEFORMAT_H

#include <stddef.h>
#include <stdint.h>

namespace rle {

// Block: "RLE5", width, height, flags, reserved, run bytes; then one 32-bit row offset per
// row; then the runs.
const uint32_t kBlockMagic = 0x35454C52u;  // "RLE5"
const size_t kBlockHeaderSize = 16;
const int kMaxSide = 8192;
// Block flags. Bits not named here must be 0.
const uint16_t kFlagTranslucent = 0x0001;  // the runs hold translucent pixels

// A run starts with a control byte: kind in bits 7-6, count in bits 5-0; a count of 0 in the
// control byte means a 16-bit count (1..65535) follows.
enum RunKind {
    kRunSkip = 0,        // count transparent pixels, nothing follows
    kRunCopy = 1,        // count palette indices follow, drawn opaque
    kRunAlpha = 2,       // one alpha byte, then count palette indices drawn at that alpha
    kRunPixelAlpha = 3,  // count (index, alpha) pairs
};
const int kInlineCountMax = 63;
const int kExtendedCountMax = 65535;

// .sfp picture file: a 20-byte header, the palette, the block.
const uint16_t kSfpMagic = 0x4647;  // the bytes "G", "F"
const size_t kSfpHeaderSize = 20;
const uint8_t kSfpFlagTranslucent = 0x01;  // header byte 15: the block holds translucent pixels

// A checked block inside the caller's bytes (nothing is copied).
struct BlockView {
    const uint8_t* block;  // the first byte of the block
    size_t blockSize;      // header + row table + runs
    int width;
    int height;
    uint16_t flags;
    uint32_t runBytes;
    const uint8_t* runs;   // the run area
    int runCount;          // runs of every row together
    bool translucent;      // some run holds pixels with an alpha other than 0 and 255
};

inline uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Offset of row y's runs within the run area, and the end of that row's runs (the next
// row's offset, or the run area's size for the last row). Only for a checked block.
inline uint32_t RowBegin(const BlockView& v, int y) { return ReadU32(v.block + kBlockHeaderSize + 4u * uint32_t(y)); }
inline uint32_t RowEnd(const BlockView& v, int y) {
    return y + 1 < v.height ? RowBegin(v, y + 1) : v.runBytes;
}

// Checks the block at data[0..size) (trailing bytes after the block are allowed and not
// read). Answers null and fills *out when the block is sound, else a short text that says
// what is wrong (*out is then left unspecified).
const char* ParseBlock(const uint8_t* data, size_t size, BlockView* out);

// A .sfp picture file (starting with "GF") or a bare block (starting with "RLE5").
const char* ParseImage(const uint8_t* data, size_t size, BlockView* out);

// One run as the walkers see it.
struct Run {
    int kind;
    int count;
    int alpha;               // kRunAlpha: the run's alpha
    const uint8_t* payload;  // indices (kRunCopy, kRunAlpha) or (index, alpha) pairs
};

// Reads the run at p within a checked block and answers the byte after it. Only for checked
// blocks: it does not test the bounds itself.
inline const uint8_t* NextRun(const uint8_t* p, Run* run) {
    uint8_t control = *p++;
    run->kind = control >> 6;
    int count = control & 0x3F;
    if (count == 0) {
        count = ReadU16(p);
        p += 2;
    }
    run->count = count;
    run->alpha = 255;
    switch (run->kind) {
    case kRunCopy:
        run->payload = p;
        return p + count;
    case kRunAlpha:
        run->alpha = *p++;
        run->payload = p;
        return p + count;
    case kRunPixelAlpha:
        run->payload = p;
        return p + 2 * size_t(count);
    default:
        run->payload = p;
        return p;
    }
}

// The index and alpha of the pixel at (x, y) of a checked block: alpha 0 (index -1) for a
// transparent pixel and outside.
void PixelAt(const BlockView& v, int x, int y, int* index, int* alpha);

// The bounds of every pixel that is not transparent; false when there is none.
bool OpaqueBounds(const BlockView& v, int* left, int* top, int* right, int* bottom);

}  // namespace rle

#endif
