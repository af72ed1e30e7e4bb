/*
 * Checks run-length pictures and answers questions about their pixels. ParseImage looks for a
 * picture file header, checks it and passes the data behind it to ParseBlock, which checks the
 * block header, the row table and, through CheckRow, every run. The BlockView filled at the end
 * points into the caller's bytes, so those must outlive it. PixelAt and OpaqueBounds walk the rows
 * with NextRun, which tests no bounds, so they may be given only a view for which a parse answered
 * null.
 */
#include "RleFormat.h"

namespace rle {

namespace {

// Checks the runs of one row, bytes [begin, end) of the run area. Counts runs into *runs
// and notes translucent pixels.
const char* CheckRow(const uint8_t* p, const uint8_t* end, int width, int* runs, bool* translucent) {
    // Pixels covered so far. A row may stop short of width: the walkers leave the rest
    // transparent, so nothing is checked after the loop.
    int x = 0;
    while (p < end) {
        uint8_t control = *p++;
        int kind = control >> 6;
        uint32_t count = control & 0x3F;
        if (count == 0) {
            if (end - p < 2) return "truncated run count";
            count = ReadU16(p);
            p += 2;
            if (count == 0) return "run of no pixels";
        }
        // x never passes width, so the difference cannot be negative. With width 10 and x at 7, a
        // count of 3 passes and 4 is refused.
        if (count > uint32_t(width - x)) return "run past the width";
        size_t payload = 0;
        switch (kind) {
        case kRunSkip:
            break;
        case kRunCopy:
            payload = count;
            break;
        case kRunAlpha:
            payload = size_t(count) + 1;
            break;
        default:
            payload = 2 * size_t(count);
            break;
        }
        // Must come before the alpha bytes are read below. An alpha run's payload includes its
        // alpha byte, so p[0] is within the row once this passes.
        if (size_t(end - p) < payload) return "truncated run";
        if (kind == kRunAlpha && p[0] != 0 && p[0] != 255) *translucent = true;
        if (kind == kRunPixelAlpha) {
            for (uint32_t i = 0; i < count && !*translucent; ++i) {
                uint8_t a = p[2 * i + 1];
                if (a != 0 && a != 255) *translucent = true;
            }
        }
        p += payload;
        x += int(count);
        ++*runs;
    }
    return nullptr;
}

}  // namespace

const char* ParseBlock(const uint8_t* data, size_t size, BlockView* out) {
    if (!data || !out) return "no data";
    if (size < kBlockHeaderSize) return "truncated block header";
    if (ReadU32(data) != kBlockMagic) return "not a run-length block";
    int width = ReadU16(data + 4);
    int height = ReadU16(data + 6);
    uint16_t flags = ReadU16(data + 8);
    uint16_t reserved = ReadU16(data + 10);
    uint32_t runBytes = ReadU32(data + 12);
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return "bad picture size";
    if ((flags & ~kFlagTranslucent) != 0 || reserved != 0) return "unknown block flags";
    // Sizes in 64 bits: on 32-bit targets size_t cannot hold a row table plus a 4 GB run area.
    uint64_t tableEnd = uint64_t(kBlockHeaderSize) + 4u * uint64_t(height);
    // May be less than size; only the bytes up to blockSize belong to the block.
    uint64_t blockSize = tableEnd + runBytes;
    if (tableEnd > size) return "truncated row table";
    if (blockSize > size) return "truncated runs";
    const uint8_t* table = data + kBlockHeaderSize;
    const uint8_t* runs = data + tableEnd;
    if (ReadU32(table) != 0) return "first row does not start the runs";
    int runCount = 0;
    bool translucent = false;
    for (int y = 0; y < height; ++y) {
        uint32_t begin = ReadU32(table + 4u * uint32_t(y));
        uint32_t end = y + 1 < height ? ReadU32(table + 4u * uint32_t(y + 1)) : runBytes;
        // One row's end is the next row's begin, so with the first offset at 0 the rows cover the
        // run area without gap or overlap. With 10 run bytes, offsets 0, 6 pass as rows of 6 and 4
        // bytes, while 0, 12 fail at row 0.
        if (begin > end || end > runBytes) return "row offset out of order or past the runs";
        if (const char* error = CheckRow(runs + begin, runs + end, width, &runCount, &translucent)) return error;
    }
    out->block = data;
    out->blockSize = size_t(blockSize);
    out->width = width;
    out->height = height;
    // The flags are the header's own bits; translucent below is what the runs were found to hold.
    out->flags = flags;
    out->runBytes = runBytes;
    out->runs = runs;
    out->runCount = runCount;
    out->translucent = translucent;
    return nullptr;
}

const char* ParseImage(const uint8_t* data, size_t size, BlockView* out) {
    if (!data || !out) return "no data";
    if (size >= 2 && ReadU16(data) == kSfpMagic) {
        if (size < kSfpHeaderSize) return "truncated picture header";
        uint32_t fileSize = ReadU32(data + 2);
        uint32_t width = ReadU32(data + 6);
        uint32_t height = ReadU32(data + 10);
        uint32_t dataOffset = ReadU32(data + 16);
        if (fileSize < kSfpHeaderSize || fileSize > size) return "picture file size past the data";
        if (width == 0 || height == 0) return "bad picture size";
        // Keeps the offset below fileSize, so the length handed to ParseBlock is at least 1 and
        // cannot wrap. The block is bounded by fileSize, not by size.
        if (dataOffset < kSfpHeaderSize || dataOffset >= fileSize) return "picture data offset out of range";
        if (const char* error = ParseBlock(data + dataOffset, fileSize - dataOffset, out)) return error;
        if (uint32_t(out->width) != width || uint32_t(out->height) != height)
            return "picture size differs from its data";
        return nullptr;
    }
    return ParseBlock(data, size, out);
}

// Steps through the row's runs until one covers x. With a skip of 3 and a copy of 4, x = 5 passes
// the skip, then takes payload[2] of the copy. If the runs end before x, the transparent answer
// set at the start stands.
void PixelAt(const BlockView& v, int x, int y, int* index, int* alpha) {
    *index = -1;
    *alpha = 0;
    if (x < 0 || y < 0 || x >= v.width || y >= v.height) return;
    const uint8_t* p = v.runs + RowBegin(v, y);
    const uint8_t* end = v.runs + RowEnd(v, y);
    int px = 0;
    while (p < end) {
        Run run;
        p = NextRun(p, &run);
        if (x < px + run.count) {
            int i = x - px;
            switch (run.kind) {
            case kRunCopy:
                *index = run.payload[i];
                *alpha = 255;
                break;
            case kRunAlpha:
                *index = run.payload[i];
                *alpha = run.alpha;
                break;
            case kRunPixelAlpha:
                *index = run.payload[2 * i];
                *alpha = run.payload[2 * i + 1];
                break;
            default:
                break;
            }
            // A stored alpha of 0 counts as transparent, so its palette index is not given out.
            if (*alpha == 0) *index = -1;
            return;
        }
        px += run.count;
    }
}

bool OpaqueBounds(const BlockView& v, int* left, int* top, int* right, int* bottom) {
    // Right and bottom are exclusive. The bounds start inside out, so the first drawn run sets
    // them all: a skip of 3 and a copy of 4 on row 2 give left 3, top 2, right 7, bottom 3.
    int l = v.width, t = v.height, r = 0, b = 0;
    for (int y = 0; y < v.height; ++y) {
        const uint8_t* p = v.runs + RowBegin(v, y);
        const uint8_t* end = v.runs + RowEnd(v, y);
        int px = 0;
        while (p < end) {
            Run run;
            p = NextRun(p, &run);
            bool drawn = false;
            if (run.kind == kRunCopy) {
                drawn = true;
            } else if (run.kind == kRunAlpha) {
                drawn = run.alpha != 0;
            } else if (run.kind == kRunPixelAlpha) {
                // The first and last drawn pixel of the run bound it.
                int first = -1, last = -1;
                for (int i = 0; i < run.count; ++i) {
                    if (run.payload[2 * i + 1] != 0) {
                        if (first < 0) first = i;
                        last = i;
                    }
                }
                if (first >= 0) {
                    if (px + first < l) l = px + first;
                    if (px + last + 1 > r) r = px + last + 1;
                    if (y < t) t = y;
                    b = y + 1;
                }
            }
            if (drawn) {
                if (px < l) l = px;
                if (px + run.count > r) r = px + run.count;
                if (y < t) t = y;
                b = y + 1;
            }
            px += run.count;
        }
    }
    // Still inside out when no run drew a pixel.
    if (r <= l || b <= t) {
        *left = *top = *right = *bottom = 0;
        return false;
    }
    *left = l;
    *top = t;
    *right = r;
    *bottom = b;
    return true;
}

}  // namespace rle
