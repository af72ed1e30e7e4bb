// The frame-order file writer: builds FrameSort.Dat, the table of body-part drawing orders per
// creature type, in its current form or its old form.
//
// Current form (little-endian):
//   0   4  "FRAM"
//   4   2  version 2
//   6   2  0 (not read)
//   8   4  type count
//   12  5 x count  dimension entries {actions, directions, frames, row length, row count}
//   then, type after type: the order rows (row count x row length bytes), then the row-index
//   table (actions x directions x frames bytes, indexed [action][direction][frame]).
// Old form: byte 0 is the type count (so at most 255 types) and the dimension entries begin
// at offset 1; the rest is the same.
#ifndef TOOLS_FRAMESORTWRITER_FRAMESORTWRITER_H
#define TOOLS_FRAMESORTWRITER_FRAMESORTWRITER_H

#include <stdint.h>

#include <string>
#include <vector>

namespace framesort {

struct FrameSortType {
    uint8_t actions = 0, directions = 0, frames = 0, rowLength = 0, rowCount = 0;
    std::vector<uint8_t> rows;   // rowCount x rowLength
    std::vector<uint8_t> index;  // actions x directions x frames, each a row number
};

// A type whose every frame draws the slots of one row, row r = (a + d + f) % rowCount, each row
// the slots 0..rowLength-1 turned by its row number. For fixtures and the demo world.
FrameSortType MakeType(uint8_t actions, uint8_t directions, uint8_t frames, uint8_t rowLength, uint8_t rowCount);

enum Form { kCurrentForm, kOldForm };

// The file's bytes. False with the reason when a type's tables do not match its dimensions,
// or (old form) when there are more than 255 types.
bool Build(const std::vector<FrameSortType>& types, Form form, std::string* out, std::string* error = nullptr);
// Builds and writes the file (Windows-form path, folders created on the way).
bool WriteTo(const std::string& path, const std::vector<FrameSortType>& types, Form form, std::string* error = nullptr);

}  // namespace framesort

#endif
