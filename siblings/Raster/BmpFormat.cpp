/*
 * Decodes a bitmap file held in memory into RGB565 pixels, or into palette indices with an RGB565
 * table. ReadLayout does the checking and fills a Layout whose pointers lead into the caller's
 * bytes, so those must stay in place while a decoder runs. Both decoders call it first and read
 * rows through StoredRow, which turns the stored row order into one with row 0 at the top. An
 * error text comes back before the output picture has been touched.
 */
#include "BmpFormat.h"

namespace bmp {

namespace {

// Put together byte by byte, so the data needs no alignment and the host's byte order does not
// matter.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Drops the low bits of each channel: r 255, g 128, b 8 become 31, 32 and 1, packed as 0xFC01.
uint16_t Pack565(unsigned r, unsigned g, unsigned b) { return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)); }

const uint32_t kRgb = 0;
const uint32_t kBitFields = 3;

// What the headers say, checked against the bytes.
struct Layout {
    int width;
    int height;
    bool topDown;
    int bits;
    bool is565;                 // 16 bits: 5-6-5 fields (else 5-5-5)
    const uint8_t* colours;     // 8 bits: the colour table (4 bytes per entry)
    uint32_t colourCount;
    const uint8_t* pixels;      // the first stored row
    size_t stride;
};

const char* ReadLayout(const uint8_t* data, size_t size, Layout* out) {
    if (!data) return "no data";
    if (size < 14 + 40) return "truncated bitmap header";
    if (U16(data) != 0x4D42) return "not a bitmap file";
    uint32_t pixelOffset = U32(data + 10);
    const uint8_t* info = data + 14;
    uint32_t infoSize = U32(info);
    // The subtraction cannot wrap, as size is at least 54 here.
    if (infoSize < 40 || infoSize > size - 14) return "bad bitmap info header";
    int32_t width = int32_t(U32(info + 4));
    int32_t height = int32_t(U32(info + 8));
    uint16_t planes = U16(info + 12);
    uint16_t bits = U16(info + 14);
    uint32_t compression = U32(info + 16);
    uint32_t colourCount = U32(info + 32);
    if (planes != 1) return "bad plane count";
    if (width < 1 || width > kMaxSide) return "bad bitmap width";
    // -height would overflow for the smallest int32; the side limit keeps it away.
    if (height == 0 || height > kMaxSide || height < -kMaxSide) return "bad bitmap height";
    // From here on a refusal can leave the layout partly filled, so it counts only when null is
    // returned.
    out->width = width;
    out->topDown = height < 0;
    out->height = height < 0 ? -height : height;
    out->bits = bits;
    out->is565 = false;
    out->colours = nullptr;
    out->colourCount = 0;
    size_t afterInfo = 14 + size_t(infoSize);
    if (bits == 8) {
        if (compression != kRgb) return "compressed bitmaps are not read";
        // A count of 0 in the header stands for the full table of 256.
        if (colourCount == 0) colourCount = 256;
        if (colourCount > 256) return "colour table too large";
        if (uint64_t(afterInfo) + 4u * uint64_t(colourCount) > size) return "truncated colour table";
        out->colours = data + afterInfo;
        out->colourCount = colourCount;
    } else if (bits == 16 || bits == 32) {
        if (compression == kBitFields) {
            // The three masks follow a 40-byte header, or stand inside a longer one.
            size_t maskAt = 14 + 40;
            // So far just 54 bytes are known to be there; the masks need 12 more.
            if (uint64_t(maskAt) + 12 > size) return "truncated bit fields";
            uint32_t r = U32(data + maskAt), g = U32(data + maskAt + 4), b = U32(data + maskAt + 8);
            if (bits == 16) {
                if (r == 0xF800 && g == 0x07E0 && b == 0x001F)
                    out->is565 = true;
                else if (!(r == 0x7C00 && g == 0x03E0 && b == 0x001F))
                    return "unsupported bit fields";
            } else if (!(r == 0xFF0000 && g == 0xFF00 && b == 0xFF)) {
                return "unsupported bit fields";
            }
        } else if (compression != kRgb) {
            return "compressed bitmaps are not read";
        }
    } else if (bits == 24) {
        if (compression != kRgb) return "compressed bitmaps are not read";
    } else {
        return "unsupported bits per pixel";
    }
    // Rows are stored in multiples of four bytes: 3 pixels of 24 bits take 9 bytes, with a stride
    // of 12. Two such rows need 12 + 9 = 21 bytes after the pixel offset. The sums are in 64 bits,
    // so a large offset cannot wrap them.
    uint64_t rowBytes = (uint64_t(width) * bits + 7) / 8;
    uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    // The last row may go without its padding.
    uint64_t need = uint64_t(pixelOffset) + stride * uint64_t(out->height - 1) + rowBytes;
    if (pixelOffset < 14 + 40 || need > size) return "truncated pixel rows";
    out->pixels = data + pixelOffset;
    out->stride = size_t(stride);
    return nullptr;
}

const uint8_t* StoredRow(const Layout& l, int y) {
    // In a bottom-up picture of 3 rows, row 0 is stored row 2.
    int stored = l.topDown ? y : l.height - 1 - y;
    return l.pixels + size_t(stored) * l.stride;
}

}  // namespace

const char* Decode565(const uint8_t* data, size_t size, Picture565* out) {
    Layout l;
    if (const char* error = ReadLayout(data, size, &l)) return error;
    uint16_t table[256] = {};
    // Does nothing for the other depths, as ReadLayout leaves colourCount at 0 for them.
    for (uint32_t i = 0; i < l.colourCount; ++i) {
        // Entries are stored blue, green, red; the fourth byte is not read.
        const uint8_t* c = l.colours + 4 * i;
        table[i] = Pack565(c[2], c[1], c[0]);
    }
    out->width = l.width;
    out->height = l.height;
    out->pixels.assign(size_t(l.width) * size_t(l.height), 0);
    for (int y = 0; y < l.height; ++y) {
        const uint8_t* src = StoredRow(l, y);
        uint16_t* dst = out->pixels.data() + size_t(y) * size_t(l.width);
        switch (l.bits) {
        case 8:
            // Indices past the colour table are black (the table is zero there).
            for (int x = 0; x < l.width; ++x) dst[x] = table[src[x]];
            break;
        case 16:
            for (int x = 0; x < l.width; ++x) {
                uint16_t v = U16(src + 2 * x);
                if (l.is565) {
                    dst[x] = v;
                } else {
                    // The sixth green bit repeats the top one, so that the ends of the range stay
                    // put: 0 gives 0, 16 gives 33 and 31 gives 63. The top bit of v is dropped.
                    unsigned r5 = (v >> 10) & 31, g5 = (v >> 5) & 31, b5 = v & 31;
                    dst[x] = uint16_t((r5 << 11) | (((g5 << 1) | (g5 >> 4)) << 5) | b5);
                }
            }
            break;
        case 24:
            for (int x = 0; x < l.width; ++x) dst[x] = Pack565(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
            break;
        // Only 32 bits can arrive here, because ReadLayout refuses other depths. The fourth byte
        // of a pixel is ignored.
        default:
            for (int x = 0; x < l.width; ++x) dst[x] = Pack565(src[4 * x + 2], src[4 * x + 1], src[4 * x]);
            break;
        }
    }
    return nullptr;
}

const char* DecodeIndexed(const uint8_t* data, size_t size, PictureIndexed* out) {
    Layout l;
    if (const char* error = ReadLayout(data, size, &l)) return error;
    if (l.bits != 8) return "not an 8-bit palette bitmap";
    out->width = l.width;
    out->height = l.height;
    out->palette.clear();
    for (uint32_t i = 0; i < l.colourCount; ++i) {
        const uint8_t* c = l.colours + 4 * i;
        out->palette.push_back(Pack565(c[2], c[1], c[0]));
    }
    out->indices.assign(size_t(l.width) * size_t(l.height), 0);
    for (int y = 0; y < l.height; ++y) {
        const uint8_t* src = StoredRow(l, y);
        // Indices are copied as they stand. With a table of fewer than 256 colours an index can
        // lie past the end of palette, so a user of the picture has to allow for that.
        for (int x = 0; x < l.width; ++x) out->indices[size_t(y) * size_t(l.width) + size_t(x)] = src[x];
    }
    return nullptr;
}

}  // namespace bmp
