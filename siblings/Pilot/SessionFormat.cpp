/*
 * Turns the bytes of a session file into a list of timed messages, and such a list back into text.
 * Parse walks the bytes line by line, cuts the line end and the outer blanks, and hands what
 * follows the header to one Reader, which either appends a message to the caller's Script or
 * counts the line as refused. FormatScript goes the other way and builds its message lines through
 * FormatLine. Both directions hold to the same limits, and the writer answers an empty string
 * instead of text that goes beyond them.
 */
#include "SessionFormat.h"

#include <stdio.h>
#include <string.h>

namespace pilotsession {

const char kHeader[] = "PilotSession 1";

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A decimal number of 1 to 10 digits, at most max.
bool ParseDecimal(const char* s, size_t n, uint32_t max, uint32_t* out) {
    // Ten digits keep v below 10^10, so the 64-bit sum cannot wrap before it is compared with max.
    // Leading zeros count as digits.
    if (n == 0 || n > 10) return false;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + uint64_t(s[i] - '0');
    }
    if (v > max) return false;
    *out = uint32_t(v);
    return true;
}

struct Token {
    const char* s;
    size_t n;
};

class Reader {
public:
    explicit Reader(Script* out) : m_out(out) {}

    void Refuse(int line, const std::string& reason) {
        ++m_out->refusedLines;
        if (m_out->problems.size() < kMaxProblemsKept) m_out->problems.push_back(Problem{line, reason});
    }

    // One line that is neither blank nor a comment, without its line end and outer blanks.
    void Line(int line, const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(s[i]);
            // A tab passes because it separates fields like a space. The check runs over the whole
            // line before any field is read, so the tokens hold printable ASCII.
            if (c != '\t' && (c < 0x20 || c > 0x7E)) {
                char reason[64];
                snprintf(reason, sizeof reason, "unexpected byte 0x%02X at column %u", c, unsigned(i + 1));
                Refuse(line, reason);
                return;
            }
        }
        // Tokens point into the file's bytes and are not terminated; they are good for this call
        // alone.
        std::vector<Token> tokens;
        for (size_t i = 0; i < n;) {
            while (i < n && IsBlank(s[i])) ++i;
            size_t start = i;
            while (i < n && !IsBlank(s[i])) ++i;
            if (i > start) tokens.push_back(Token{s + start, i - start});
        }
        if (tokens.size() < 3) {
            Refuse(line, "missing fields: <time> <main> <sub> expected");
            return;
        }
        Message m;
        m.line = line;
        uint32_t mainType = 0, subType = 0;
        if (!ParseDecimal(tokens[0].s, tokens[0].n, kMaxTimeMs, &m.timeMs)) {
            Refuse(line, "time is not a number of 0..86400000");
            return;
        }
        if (!ParseDecimal(tokens[1].s, tokens[1].n, kMaxType, &mainType)) {
            Refuse(line, "main type is not a number of 0..65535");
            return;
        }
        if (!ParseDecimal(tokens[2].s, tokens[2].n, kMaxType, &subType)) {
            Refuse(line, "sub type is not a number of 0..65535");
            return;
        }
        m.mainType = uint16_t(mainType);
        m.subType = uint16_t(subType);
        // Equal times pass. The comparison is with the last accepted message, since m_lastTime
        // moves at the very end: a line refused for its payload does not hold back the lines after
        // it.
        if (m_bAny && m.timeMs < m_lastTime) {
            char reason[80];
            snprintf(reason, sizeof reason, "time %u is before the previous message's %u", unsigned(m.timeMs),
                     unsigned(m_lastTime));
            Refuse(line, reason);
            return;
        }
        for (size_t t = 3; t < tokens.size(); ++t) {
            const Token& g = tokens[t];
            // A group holds whole bytes but may have any even length: "0a0b 0c" gives three bytes.
            if (g.n % 2 != 0) {
                Refuse(line, "payload group of an odd number of hex digits");
                return;
            }
            // Tested before the group is decoded, so the payload does not grow past the limit;
            // exactly 4096 bytes pass.
            if (m.payload.size() + g.n / 2 > kMaxPayloadBytes) {
                Refuse(line, "payload longer than 4096 bytes");
                return;
            }
            for (size_t i = 0; i < g.n; i += 2) {
                int hi = HexValue(g.s[i]), lo = HexValue(g.s[i + 1]);
                if (hi < 0 || lo < 0) {
                    Refuse(line, "payload group with a character that is not a hex digit");
                    return;
                }
                m.payload.push_back(uint8_t(hi * 16 + lo));
            }
        }
        if (m_out->messages.size() >= kMaxMessages) {
            Refuse(line, "more than 4096 messages");
            return;
        }
        m_lastTime = m.timeMs;
        m_bAny = true;
        m_out->messages.push_back(std::move(m));
    }

private:
    Script* m_out;
    uint32_t m_lastTime = 0;
    bool m_bAny = false;
};

// Throws away the messages and refusals gathered so far, so the one problem stands alone and
// refusedLines is 0 again.
bool RefuseWhole(Script* out, int line, const char* reason) {
    *out = Script();
    out->problems.push_back(Problem{line, reason});
    return false;
}

}  // namespace

bool Parse(const void* data, size_t size, Script* out) {
    if (!out) return false;
    *out = Script();
    if (size > kMaxFileBytes) return RefuseWhole(out, 0, "file larger than 1048576 bytes");
    // Null data counts as an empty file and ends in the missing header refusal below.
    if (!data) size = 0;
    const char* p = static_cast<const char*>(data);
    Reader reader(out);
    bool header = false;
    int line = 0;
    size_t pos = 0;
    while (pos < size) {
        ++line;
        const char* s = p + pos;
        const void* nl = memchr(s, '\n', size - pos);
        size_t n = nl ? size_t(static_cast<const char*>(nl) - s) : size - pos;
        // The position moves on before any continue below, so a skipped or refused line cannot be
        // read twice. The last line may lack its '\n'.
        pos += n + (nl ? 1 : 0);
        if (n > 0 && s[n - 1] == '\r') --n;
        // The length is taken before blanks are cut and comments skipped, so an overlong comment
        // is refused too; ahead of the header it refuses the whole file.
        if (n > kMaxLineBytes) {
            if (!header) return RefuseWhole(out, line, "no \"PilotSession 1\" header");
            reader.Refuse(line, "line longer than 16384 bytes");
            continue;
        }
        size_t b = 0, e = n;
        while (b < e && IsBlank(s[b])) ++b;
        while (e > b && IsBlank(s[e - 1])) --e;
        if (b == e || s[b] == '#') continue;
        if (!header) {
            // The lengths must agree first: this keeps memcmp inside both texts and turns away a
            // longer line such as "PilotSession 10".
            if (e - b != strlen(kHeader) || memcmp(s + b, kHeader, e - b) != 0)
                return RefuseWhole(out, line, "no \"PilotSession 1\" header");
            header = true;
            continue;
        }
        reader.Line(line, s + b, e - b);
    }
    if (!header) return RefuseWhole(out, 0, "no \"PilotSession 1\" header");
    return true;
}

std::string FormatLine(const Message& message) {
    if (message.timeMs > kMaxTimeMs || message.payload.size() > kMaxPayloadBytes) return std::string();
    // The longest head is 8 + 1 + 5 + 1 + 5 = 20 characters, within the limit on timeMs tested
    // above.
    char head[40];
    snprintf(head, sizeof head, "%u %u %u", unsigned(message.timeMs), unsigned(message.mainType),
             unsigned(message.subType));
    std::string line = head;
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < message.payload.size(); ++i) {
        // A blank goes before bytes 0, 4, 8 and so on, which also parts the payload from the sub
        // type: five bytes 1 to 5 give " 01020304 05".
        if (i % 4 == 0) line += ' ';
        line += kDigits[message.payload[i] >> 4];
        line += kDigits[message.payload[i] & 15];
    }
    line += '\n';
    return line;
}

std::string FormatScript(const std::vector<Message>& messages, const std::string& comment) {
    if (messages.size() > kMaxMessages) return std::string();
    std::string text = std::string(kHeader) + "\n";
    size_t start = 0;
    // A comment that ends in '\n' gets a last "# " line of its own: "a\n" gives "# a" and "# ".
    // The final pass leaves start one past the size, which ends the loop.
    while (!comment.empty() && start <= comment.size()) {
        size_t end = comment.find('\n', start);
        if (end == std::string::npos) end = comment.size();
        text += "# " + comment.substr(start, end - start) + "\n";
        start = end + 1;
    }
    uint32_t last = 0;
    for (const Message& m : messages) {
        if (m.timeMs < last) return std::string();
        last = m.timeMs;
        std::string line = FormatLine(m);
        // An accepted message has at least its line end, so an empty line can mean nothing but a
        // message beyond the limits.
        if (line.empty()) return std::string();
        text += line;
    }
    if (text.size() > kMaxFileBytes) return std::string();
    return text;
}

}  // namespace pilotsession
