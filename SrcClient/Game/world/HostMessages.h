// The messages the host itself sends to the server. Each is written into an archive over a
// buffer of the sender's own (header first, then the body) and handed to the connection as
// (buffer, archive position). All values are little-endian.
#ifndef GAME_SHELL_HOSTMESSAGES_H
#define GAME_SHELL_HOSTMESSAGES_H

#include "IArchive.h"

// The micro client gave up waiting for the files of a map. No body; 6 bytes.
#define HOST_MSG_DOWNLOAD_TIMEOUT 4138
#define HOST_MSG_DOWNLOAD_TIMEOUT_BUFFER 256
// The deferred change-map request: u32 a, u32 b, u32 c, u32 map id, as the change-map event
// carried them. 22 bytes.
#define HOST_MSG_CHANGE_MAP 4257
#define HOST_MSG_CHANGE_MAP_BUFFER 1024

// Writes the 6 header bytes; answers whether they were written.
BOOL WriteMsgHeader(IArchive* archive, const MsgHeader& header);
BOOL WriteU32(IArchive* archive, uint32_t value);

BOOL WriteDownloadTimeoutMsg(IArchive* archive);
BOOL WriteChangeMapMsg(IArchive* archive, uint32_t a, uint32_t b, uint32_t c, uint32_t mapId);

#endif
