// Reader of .bmp file images for plain bitmaps: 8 bits per pixel with a colour table, 16
// (5-5-5, or bit fields 5-6-5 / 5-5-5), 24 and 32 bits, uncompressed or with bit fields,
// bottom-up or top-down. Every header field, the colour table and the pixel rows are checked
// against the bytes given before any is read. Plain C++, shared with the writer and the fuzz
// target.
#ifndef SIBLINGS_RASTER_BMPFORMAT_H
#define SIBLINGS_RASTER_BMPFORMAT_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace bmp {

const int kMaxSide = 8192;

// A decoded picture: width x height RGB565 pixels, row 0 at the top.
struct Picture565 {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> pixels;
};

// A decoded 8-bit picture: palette indices, row 0 at the top, and the colour table in RGB565.
struct PictureIndexed {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;
    std::vector<uint16_t> palette;  // as many entries as the file's colour table holds
};

// Answers null on success, else a short text that says what is wrong.
const char* Decode565(const uint8_t* data, size_t size, Picture565* out);
// Only 8-bit pictures.
const char* DecodeIndexed(const uint8_t* data, size_t size, PictureIndexed* out);

}  // namespace bmp

#endif
