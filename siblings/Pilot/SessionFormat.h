// The controller's session file: a text file of server messages with the times at which they
// arrive (docs/session-format.md). The reader checks every field against the limits below and
// refuses a malformed line on its own (the other lines stay); the writer makes the lines the
// reader accepts. Plain C++: no platform calls, so the fuzz target builds it as it is.
#ifndef SIBLINGS_PILOT_SESSIONFORMAT_H
#define SIBLINGS_PILOT_SESSIONFORMAT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace pilotsession {

// The first line that is neither blank nor a comment.
extern const char kHeader[];  // "PilotSession 1"

const size_t kMaxFileBytes = 1u << 20;    // a larger file is refused whole
const size_t kMaxLineBytes = 16384;       // without its line end
const size_t kMaxPayloadBytes = 4096;     // bytes of one message's payload
const size_t kMaxMessages = 4096;         // messages of one file
const uint32_t kMaxTimeMs = 86400000;     // 24 hours after the session's start
const uint32_t kMaxType = 65535;          // main and sub types are 16-bit
const size_t kMaxProblemsKept = 16;       // refusals described; all are counted

struct Message {
    uint32_t timeMs = 0;  // after the session's start
    uint16_t mainType = 0;
    uint16_t subType = 0;
    std::vector<uint8_t> payload;
    int line = 0;  // 1-based line of the file (0 for messages not read from a file)
};

struct Problem {
    int line;  // 1-based; 0 for the file as a whole
    std::string reason;
};

struct Script {
    std::vector<Message> messages;  // in file order, times never decreasing
    std::vector<Problem> problems;  // the first kMaxProblemsKept refusals
    int refusedLines = 0;           // every refused line
};

// Reads a whole file image into *out (emptied first). Answers false when the file is refused
// as a whole (larger than kMaxFileBytes, no header or another version): *out then has no
// messages and one problem saying why. Otherwise true, with the accepted messages and the
// refused lines.
bool Parse(const void* data, size_t size, Script* out);

// One message as a line of the file ("<time> <main> <sub> <hex>...\n", the payload in groups
// of four bytes); empty when the message is beyond the limits.
std::string FormatLine(const Message& message);

// A whole file: the header, an optional comment (each of its lines prefixed with "# "), the
// messages. Empty when a message is beyond the limits, the times decrease or there are too
// many messages.
std::string FormatScript(const std::vector<Message>& messages, const std::string& comment = std::string());

}  // namespace pilotsession

#endif
