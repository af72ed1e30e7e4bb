// Writer of the animation files the client reads (docs/picture-formats.md): .mfp (a flat
// list of frames: object and magic animations) and .msp (body-part animations: 23 actions x 8
// directions of frame sequences). Frames are the canvas module's run-length blocks
// (docs/rle-format.md, tools/rlewriter); static pictures (.sfp) are written by
// rlewriter::BuildSfp. For tests, the demo-world generator and the aniwriter program.
#ifndef TOOLS_ANIWRITER_ANIWRITER_H
#define TOOLS_ANIWRITER_ANIWRITER_H

#include <stdint.h>

#include <string>
#include <vector>

#include "RleWriter.h"

namespace aniwriter {

const uint32_t kMagic = 0x4B414550u;  // "PEAK"
const int kHeaderSize = 16;
const int kFrameRecordSize = 16;
const int kSequenceRecordSize = 12;
const int kMfpCountsSize = 12;
const int kMspSecondHeaderSize = 16;
const int kActions = 23;
const int kDirections = 8;
const int kTypeMfpPalette = 4;
const int kTypeMspPalette = 6;

// One frame: its data (normally a run-length block) and its record's offsets and size.
struct Frame {
    std::vector<uint8_t> data;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A frame from a palette picture: the encoded block, with width and height from the picture.
bool MakeFrame(const rlewriter::IndexedPicture& picture, int x, int y, Frame* out, std::string* error);

// ---- .mfp ----
struct MfpContent {
    int type = 0;                   // 0..6; type 4 carries the palette
    std::vector<uint16_t> palette;  // RGB565, at most 256 entries (written for type 4 only)
    std::vector<Frame> frames;
};
// Where the parts of a written .mfp lie.
struct MfpLayout {
    int tableOffset = 0;  // T: the frame table begins at 16 + T
    int tableStart = 0;   // 16 + T
    int dataStart = 0;    // 16 + T + 16 N
    int dataSize = 0;     // D
};
// Header, counts, palette (type 4), frame table, frame data (frames back to back).
bool BuildMfp(const MfpContent& content, std::vector<uint8_t>* out, std::string* error, MfpLayout* layout = nullptr);

// ---- .msp ----
struct MspContent {
    int type = 0;                   // 0..6; type 6 carries the palette
    std::vector<uint16_t> palette;  // written for type 6 only
    // action x 8 + direction; the count must be a multiple of 8, at most 184 (23 actions).
    std::vector<std::vector<Frame>> sequences;
};
struct MspLayout {
    int headerLength = 0;         // H
    int sequenceTableStart = 0;   // file offset of sequence record 0
    int frameTableStart = 0;      // file offset of frame record 0
    std::vector<int> actionStart; // per action: file offset of its data block
    std::vector<int> actionSize;  // per action: bytes of its data block
};
// Header, second header, palette (type 6), sequence records, frame records (in sequence
// order), then per action one data block holding its sequences' data in direction order.
// A sequence's data offset is relative to H; a frame's to its sequence's data. An empty
// sequence gets the offset where its data would begin.
bool BuildMsp(const MspContent& content, std::vector<uint8_t>* out, std::string* error, MspLayout* layout = nullptr);

// ---- byte helpers for tests that change files by hand ----
void SetU16(std::vector<uint8_t>* bytes, size_t offset, uint32_t value);
void SetU32(std::vector<uint8_t>* bytes, size_t offset, uint32_t value);
uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t offset);
uint16_t GetU16(const std::vector<uint8_t>& bytes, size_t offset);

// ---- listing ----
// A readable description of an .sfp, .mfp or .msp file (headers, tables); false with the reason
// when the bytes are not one of them or a table reaches past them.
bool Describe(const std::vector<uint8_t>& bytes, bool bodyPart, std::string* out, std::string* error);

}  // namespace aniwriter

#endif
