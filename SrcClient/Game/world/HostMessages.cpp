/*
 * Builds the host's outgoing messages by laying out each value byte by byte before passing it to
 * the archive, so the result does not depend on the machine's byte order or struct padding.
 */
#include "HostMessages.h"

namespace {

// For 4257 (0x10A1) the bytes are A1, then 10.
void PutU16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

BOOL WriteMsgHeader(IArchive* archive, const MsgHeader& header) {
    if (!archive) return FALSE;
    unsigned char bytes[6];
    PutU16(bytes, header.mainType);
    PutU16(bytes + 2, header.subType);
    PutU16(bytes + 4, header.msgId);
    return archive->Write(bytes, sizeof bytes);
}

BOOL WriteU32(IArchive* archive, uint32_t value) {
    if (!archive) return FALSE;
    unsigned char bytes[4] = {static_cast<unsigned char>(value & 0xFF), static_cast<unsigned char>((value >> 8) & 0xFF),
                              static_cast<unsigned char>((value >> 16) & 0xFF),
                              static_cast<unsigned char>((value >> 24) & 0xFF)};
    return archive->Write(bytes, sizeof bytes);
}

BOOL WriteDownloadTimeoutMsg(IArchive* archive) {
    return WriteMsgHeader(archive, MsgHeader(HOST_MSG_MAIN_TYPE, HOST_MSG_SUB_TYPE, HOST_MSG_DOWNLOAD_TIMEOUT));
}

BOOL WriteChangeMapMsg(IArchive* archive, uint32_t a, uint32_t b, uint32_t c, uint32_t mapId) {
    // The chain stops at the first refused write. Parts written before it stay in the archive, so
    // after FALSE the buffer may hold an incomplete message.
    return WriteMsgHeader(archive, MsgHeader(HOST_MSG_MAIN_TYPE, HOST_MSG_SUB_TYPE, HOST_MSG_CHANGE_MAP)) &&
           WriteU32(archive, a) && WriteU32(archive, b) && WriteU32(archive, c) && WriteU32(archive, mapId);
}
