// Command-line helpers of the writer programs (aniwriter, rlewriter). Paths are in either form;
// they go through the platform's file functions.
#ifndef TOOLS_TOOLARGS_TOOLARGS_H
#define TOOLS_TOOLARGS_TOOLARGS_H

#include <stdint.h>

#include <vector>

namespace toolargs {

// The whole file; false when it cannot be opened.
bool ReadAll(const char* path, std::vector<uint8_t>* out);
// The bytes as the whole file; false when it cannot be opened, written or closed.
bool WriteAll(const char* path, const std::vector<uint8_t>& bytes);
// A decimal number, all of the text, within [low, high].
bool ParseInt(const char* text, int low, int high, int* out);
// A palette file: at most 256 RGB565 entries, 2 bytes each, little-endian. False when the
// file cannot be read, holds an odd number of bytes or more than 256 entries.
bool ReadPalette(const char* path, std::vector<uint16_t>* out);

}  // namespace toolargs

#endif
