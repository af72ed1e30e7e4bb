// The records of the animation files (.mfp and .msp, docs/picture-formats.md), as the
// readers decode them from little-endian bytes.
#ifndef CLIENT_VIEWCORE_BASE_ANIFORMAT_H
#define CLIENT_VIEWCORE_BASE_ANIFORMAT_H

#include "win32.h"

#include <stddef.h>
#include <stdint.h>

#define ANI_MAGIC 0x4B414550u  // "PEAK"
#define ANI_HEADER_SIZE 16
#define ANI_MAX_TYPE 6
#define ANI_HEADER_CHECK 256
#define ANI_TYPE_MFP_PALETTE 4
#define ANI_TYPE_MSP_PALETTE 6
#define ANI_PALETTE_ENTRIES 256

#define MFP_COUNTS_SIZE 12  // T, P, D, N at offset 16
#define MSP_SECOND_HEADER_SIZE 16
#define ANI_FRAME_RECORD_SIZE 16
#define MSP_SEQUENCE_RECORD_SIZE 12

// Load state of an animation or of one action of a group.
#define ANI_STATE_NONE 0
#define ANI_STATE_QUEUED 1
#define ANI_STATE_LOADED 2

#define ANI_ACTION_COUNT 23
#define ANI_DIRECTION_COUNT 8
#define ANI_MAX_SEQUENCES (ANI_ACTION_COUNT * ANI_DIRECTION_COUNT)

// The common 16-byte header.
struct AniCommonHeader {
    uint32_t magic;
    uint32_t headerLength;  // .msp: H; .mfp: not read
    uint8_t type;
    uint8_t unused9;
    uint16_t check;  // 256
    uint32_t unused12;
};
static_assert(sizeof(AniCommonHeader) == 16, "common header layout");
static_assert(offsetof(AniCommonHeader, type) == 8 && offsetof(AniCommonHeader, check) == 10, "common header layout");

// Frame record (both formats).
struct AniFrameRecord {
    uint32_t dataOffset;  // .mfp: from the frame data; .msp: from the frame's sequence data
    uint32_t dataSize;
    uint16_t x;
    uint16_t y;
    uint16_t width;
    uint16_t height;
};
static_assert(sizeof(AniFrameRecord) == ANI_FRAME_RECORD_SIZE, "frame record layout");
static_assert(offsetof(AniFrameRecord, x) == 8 && offsetof(AniFrameRecord, height) == 14, "frame record layout");

// .msp sequence record.
struct AniSequenceRecord {
    uint32_t frameCount;
    uint32_t firstFrame;
    uint32_t dataOffset;  // from H
};
static_assert(sizeof(AniSequenceRecord) == MSP_SEQUENCE_RECORD_SIZE, "sequence record layout");

inline uint16_t AniU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t AniU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline AniCommonHeader AniParseCommonHeader(const uint8_t* p) {
    AniCommonHeader h;
    h.magic = AniU32(p);
    h.headerLength = AniU32(p + 4);
    h.type = p[8];
    h.unused9 = p[9];
    h.check = AniU16(p + 10);
    h.unused12 = AniU32(p + 12);
    return h;
}
// Magic, type below 7 and the 256 check.
inline bool AniCommonHeaderValid(const AniCommonHeader& h) {
    return h.magic == ANI_MAGIC && h.type <= ANI_MAX_TYPE && h.check == ANI_HEADER_CHECK;
}

inline AniFrameRecord AniParseFrameRecord(const uint8_t* p) {
    AniFrameRecord r;
    r.dataOffset = AniU32(p);
    r.dataSize = AniU32(p + 4);
    r.x = AniU16(p + 8);
    r.y = AniU16(p + 10);
    r.width = AniU16(p + 12);
    r.height = AniU16(p + 14);
    return r;
}

inline AniSequenceRecord AniParseSequenceRecord(const uint8_t* p) {
    AniSequenceRecord r;
    r.frameCount = AniU32(p);
    r.firstFrame = AniU32(p + 4);
    r.dataOffset = AniU32(p + 8);
    return r;
}

#endif
