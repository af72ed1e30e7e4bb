/*
 * Turns lists of frames into the bytes of .mfp and .msp files, and prints the headers and tables
 * of such files as text. Both builders work in two passes: the first checks the frames and adds up
 * sizes, the second appends header, tables and data to a local buffer that replaces the caller's
 * only on success. Tables are written before the data they point to, so their offsets come from
 * running sums of frame sizes and hold only while records and data are written in the same order.
 * The listing reads the same fields back with the bounds-checked getters.
 */
#include "AniWriter.h"

#include <stdarg.h>
#include <stdio.h>

namespace aniwriter {

namespace {

// Low byte first; bits above the sixteenth are dropped, so callers must have checked the range.
// 0x1234 is stored as 34 12.
void PutU16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(uint8_t(v));
    out->push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Writes exactly kHeaderSize (16) bytes: 4 + 4 + 1 + 1 + 2 + 4. The constant 256 lands at offset
// 10, the field Describe prints as "check".
void PutCommonHeader(std::vector<uint8_t>* out, uint32_t headerLength, int type) {
    PutU32(out, kMagic);
    PutU32(out, headerLength);
    out->push_back(uint8_t(type));
    out->push_back(0);
    PutU16(out, 256);
    PutU32(out, 0);
}

// Writes kFrameRecordSize (16) bytes. The masks would silently cut a larger or negative value,
// which is why both builders run CheckFrame on each frame first.
void PutFrameRecord(std::vector<uint8_t>* out, uint32_t offset, const Frame& f) {
    PutU32(out, offset);
    PutU32(out, uint32_t(f.data.size()));
    PutU16(out, uint32_t(f.x) & 0xFFFF);
    PutU16(out, uint32_t(f.y) & 0xFFFF);
    PutU16(out, uint32_t(f.width) & 0xFFFF);
    PutU16(out, uint32_t(f.height) & 0xFFFF);
}

// Returns false in every case, so a caller can report and leave in one statement; a null error
// just drops the text.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

bool CheckFrame(const Frame& f, std::string* error) {
    if (f.x < 0 || f.x > 0xFFFF || f.y < 0 || f.y > 0xFFFF || f.width < 0 || f.width > 0xFFFF || f.height < 0 ||
        f.height > 0xFFFF)
        return Fail(error, "frame offsets and size must fit 16 bits");
    return true;
}

// The largest 32-bit signed value. Keeping the whole file within it lets the builders narrow their
// 64-bit sums to uint32_t and to the int fields of the layouts without loss.
const uint64_t kMaxFileBytes = 0x7FFFFFFFull;

}  // namespace

// The frame is put together in a local, so a failed encoding leaves *out as it was. The offsets
// are not checked here but when a file is built.
bool MakeFrame(const rlewriter::IndexedPicture& picture, int x, int y, Frame* out, std::string* error) {
    Frame f;
    if (!rlewriter::EncodeBlock(picture, &f.data, error)) return false;
    f.x = x;
    f.y = y;
    f.width = picture.width;
    f.height = picture.height;
    *out = std::move(f);
    return true;
}

bool BuildMfp(const MfpContent& content, std::vector<uint8_t>* out, std::string* error, MfpLayout* layout) {
    if (content.type < 0 || content.type > 6) return Fail(error, "type must be 0..6");
    bool hasPalette = content.type == kTypeMfpPalette;
    if (hasPalette && content.palette.size() > 256) return Fail(error, "at most 256 palette entries");
    // A palette given with another type is ignored rather than refused.
    uint64_t paletteCount = hasPalette ? content.palette.size() : 0;
    // Counted from the end of the common header: the 12 bytes of counts plus the palette. With 256
    // entries it is 12 + 512 = 524, so it fits its 16-bit field.
    uint64_t tableOffset = kMfpCountsSize + 2 * paletteCount;
    uint64_t dataSize = 0;
    for (const Frame& f : content.frames) {
        if (!CheckFrame(f, error)) return false;
        dataSize += f.data.size();
    }
    // Two frames of 100 and 50 bytes without a palette give 16 + 12 + 2 x 16 + 150 = 210 bytes,
    // with the table at 28 and the data at 60.
    uint64_t total = kHeaderSize + tableOffset + uint64_t(kFrameRecordSize) * content.frames.size() + dataSize;
    if (total > kMaxFileBytes) return Fail(error, "the animation is too large");

    std::vector<uint8_t> b;
    b.reserve(size_t(total));
    // The length stored here ends where the frame table begins; in an .msp the same field also
    // covers the tables.
    PutCommonHeader(&b, uint32_t(kHeaderSize + tableOffset), content.type);
    PutU16(&b, uint32_t(tableOffset));
    PutU16(&b, uint32_t(paletteCount));
    PutU32(&b, uint32_t(dataSize));
    PutU32(&b, uint32_t(content.frames.size()));
    for (uint64_t i = 0; i < paletteCount; ++i) PutU16(&b, content.palette[size_t(i)]);
    // Frame offsets count from the start of the data, not of the file: frames of 100 and 50 bytes
    // get 0 and 100.
    uint32_t offset = 0;
    for (const Frame& f : content.frames) {
        PutFrameRecord(&b, offset, f);
        offset += uint32_t(f.data.size());
    }
    size_t dataStart = b.size();
    for (const Frame& f : content.frames) b.insert(b.end(), f.data.begin(), f.data.end());
    if (layout) {
        layout->tableOffset = int(tableOffset);
        layout->tableStart = int(kHeaderSize + tableOffset);
        layout->dataStart = int(dataStart);
        layout->dataSize = int(dataSize);
    }
    *out = std::move(b);
    return true;
}

bool BuildMsp(const MspContent& content, std::vector<uint8_t>* out, std::string* error, MspLayout* layout) {
    if (content.type < 0 || content.type > 6) return Fail(error, "type must be 0..6");
    // Whole actions only, since readers of the layout take eight sequences as one action. No
    // sequences at all also passes.
    size_t sequences = content.sequences.size();
    if (sequences % kDirections != 0 || sequences > size_t(kActions * kDirections))
        return Fail(error, "the sequence count must be a multiple of 8, at most 184");
    bool hasPalette = content.type == kTypeMspPalette;
    if (hasPalette && content.palette.size() > 256) return Fail(error, "at most 256 palette entries");
    uint64_t paletteCount = hasPalette ? content.palette.size() : 0;
    uint64_t frames = 0, dataSize = 0;
    for (const std::vector<Frame>& seq : content.sequences) {
        for (const Frame& f : seq) {
            if (!CheckFrame(f, error)) return false;
            ++frames;
            dataSize += f.data.size();
        }
    }
    // Everything before the frame data. One action with one frame per direction and no palette
    // gives 16 + 16 + 8 x 12 + 8 x 16 = 256.
    uint64_t headerLength = kHeaderSize + kMspSecondHeaderSize + 2 * paletteCount +
                            uint64_t(kSequenceRecordSize) * sequences + uint64_t(kFrameRecordSize) * frames;
    if (headerLength + dataSize > kMaxFileBytes) return Fail(error, "the animation is too large");

    std::vector<uint8_t> b;
    b.reserve(size_t(headerLength + dataSize));
    PutCommonHeader(&b, uint32_t(headerLength), content.type);
    // The second header, 16 bytes: zero, palette count, zero, sequence count, frame count.
    PutU16(&b, 0);
    PutU16(&b, uint32_t(paletteCount));
    PutU32(&b, 0);
    PutU32(&b, uint32_t(sequences));
    PutU32(&b, uint32_t(frames));
    for (uint64_t i = 0; i < paletteCount; ++i) PutU16(&b, content.palette[size_t(i)]);

    MspLayout l;
    l.headerLength = int(headerLength);
    l.sequenceTableStart = int(b.size());
    l.frameTableStart = int(l.sequenceTableStart + kSequenceRecordSize * sequences);
    // first is the index of the sequence's first frame in the file-wide frame table, offset the
    // place of its data after the header. Both advance only after the record is written, so an
    // empty sequence repeats the values the next one gets.
    uint32_t first = 0, offset = 0;
    for (size_t s = 0; s < sequences; ++s) {
        // Opens a new action at sequences 0, 8, 16 and so on. Sequence 0 always does so, which is
        // what makes back() below valid.
        if (s % kDirections == 0) {
            l.actionStart.push_back(int(headerLength + offset));
            l.actionSize.push_back(0);
        }
        PutU32(&b, uint32_t(content.sequences[s].size()));
        PutU32(&b, first);
        PutU32(&b, offset);
        uint32_t bytes = 0;
        for (const Frame& f : content.sequences[s]) bytes += uint32_t(f.data.size());
        first += uint32_t(content.sequences[s].size());
        offset += bytes;
        l.actionSize.back() += int(bytes);
    }
    for (const std::vector<Frame>& seq : content.sequences) {
        // Restarts for each sequence, so a frame's data lies at header length + sequence offset +
        // this value.
        uint32_t within = 0;
        for (const Frame& f : seq) {
            PutFrameRecord(&b, within, f);
            within += uint32_t(f.data.size());
        }
    }
    // Must walk the frames in the same order as the two loops above, or the offsets already
    // written would point at other frames.
    for (const std::vector<Frame>& seq : content.sequences)
        for (const Frame& f : seq) b.insert(b.end(), f.data.begin(), f.data.end());
    if (layout) *layout = l;
    *out = std::move(b);
    return true;
}

// A write that would pass the end is ignored and the vector never grows.
void SetU16(std::vector<uint8_t>* bytes, size_t offset, uint32_t value) {
    if (offset + 2 > bytes->size()) return;
    (*bytes)[offset] = uint8_t(value);
    (*bytes)[offset + 1] = uint8_t(value >> 8);
}

// The two halves are checked separately by SetU16.
void SetU32(std::vector<uint8_t>* bytes, size_t offset, uint32_t value) {
    SetU16(bytes, offset, value & 0xFFFF);
    SetU16(bytes, offset + 2, value >> 16);
}

// Reading past the end gives 0, which looks like a stored 0; callers who need to tell them apart
// check the size first, as Describe does.
uint16_t GetU16(const std::vector<uint8_t>& bytes, size_t offset) {
    if (offset + 2 > bytes.size()) return 0;
    return uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(GetU16(bytes, offset)) | (uint32_t(GetU16(bytes, offset + 2)) << 16);
}

// ---- listing -----------------------------------------------------------------------------------

namespace {

void Line(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Text beyond 255 characters is cut, but the newline is added afterwards, so each entry still ends
// its line.
void Line(std::string* out, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    out->append(text);
    out->push_back('\n');
}

bool DescribeFrames(const std::vector<uint8_t>& b, size_t at, uint64_t count, std::string* out,
                    std::string* error) {
    // Checked before the loop, because the getters would otherwise list zeros for records that are
    // not there. The count is 64 bits wide, so a huge stored count cannot wrap the product.
    if (at + count * kFrameRecordSize > b.size()) return Fail(error, "the frame table reaches past the file");
    for (uint64_t i = 0; i < count; ++i) {
        size_t p = at + size_t(i) * kFrameRecordSize;
        Line(out, "  frame %llu: offset %u size %u at (%u, %u) %u x %u", (unsigned long long)i, GetU32(b, p),
             GetU32(b, p + 4), GetU16(b, p + 8), GetU16(b, p + 10), GetU16(b, p + 12), GetU16(b, p + 14));
    }
    return true;
}

}  // namespace

// Lines already written stay in *out when a later table fails its check.
bool Describe(const std::vector<uint8_t>& b, bool bodyPart, std::string* out, std::string* error) {
    out->clear();
    // An .sfp is known by its own two-byte mark and has no common header, so it is tried first and
    // bodyPart plays no part.
    if (b.size() >= 20 && GetU16(b, 0) == 0x4647) {
        Line(out, ".sfp: size %u, %u x %u, palette %u, flags %u, data at %u", GetU32(b, 2), GetU32(b, 6),
             GetU32(b, 10), b[14], b[15], GetU32(b, 16));
        return true;
    }
    if (b.size() < size_t(kHeaderSize) || GetU32(b, 0) != kMagic) return Fail(error, "not an .sfp, .mfp or .msp file");
    int type = b[8];
    // Nothing in the shared header is used to tell .mfp from .msp, so the caller's flag decides
    // how the following bytes are read.
    if (!bodyPart) {
        if (b.size() < size_t(kHeaderSize + kMfpCountsSize)) return Fail(error, "the counts reach past the file");
        uint32_t t = GetU16(b, 16), p = GetU16(b, 18), d = GetU32(b, 20), n = GetU32(b, 24);
        Line(out, ".mfp: type %d, check %u, table offset %u, palette %u, data %u bytes, %u frames", type,
             GetU16(b, 10), t, p, d, n);
        // The table is found through the stored offset, not recomputed from the palette count.
        return DescribeFrames(b, size_t(kHeaderSize) + t, n, out, error);
    }
    uint32_t h = GetU32(b, 4);
    if (b.size() < size_t(kHeaderSize + kMspSecondHeaderSize)) return Fail(error, "the second header reaches past the file");
    uint32_t p = GetU16(b, 18), s = GetU32(b, 24), f = GetU32(b, 28);
    Line(out, ".msp: type %d, check %u, header %u bytes, palette %u, %u sequences, %u frames", type, GetU16(b, 10),
         h, p, s, f);
    // Palette bytes are skipped only for type 6, matching BuildMsp; for other types the stored
    // count is printed but takes no space.
    size_t at = size_t(kHeaderSize + kMspSecondHeaderSize) + (type == kTypeMspPalette ? 2 * size_t(p) : 0);
    if (at + uint64_t(s) * kSequenceRecordSize > b.size()) return Fail(error, "the sequence table reaches past the file");
    for (uint32_t i = 0; i < s; ++i) {
        size_t q = at + size_t(i) * kSequenceRecordSize;
        // Undoes action x 8 + direction: sequence 13 is action 1, direction 5.
        Line(out, "  sequence %u (action %u, direction %u): %u frames from %u, data at %u", i, i / 8, i % 8,
             GetU32(b, q), GetU32(b, q + 4), GetU32(b, q + 8));
    }
    // Frames are numbered straight through the file here, which is the numbering the "from" value
    // of a sequence refers to.
    return DescribeFrames(b, at + size_t(s) * kSequenceRecordSize, f, out, error);
}

}  // namespace aniwriter
