// The session file's reader and writer: a good file in every allowed form, each malformed line
// refused on its own, files refused whole, the limits at their edges, and the writer's lines
// read back as they were written.
#include "SessionFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using pilotsession::Message;
using pilotsession::Parse;
using pilotsession::Script;

namespace {

// The length goes to Parse explicitly, so a NUL inside the text reaches the parser instead of
// ending it. The script comes back even when the file is refused, which lets callers look at its
// problems.
Script Read(const std::string& text, bool* accepted = nullptr) {
    Script s;
    bool ok = Parse(text.data(), text.size(), &s);
    if (accepted) *accepted = ok;
    return s;
}

// Each int is cut to its low eight bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
    std::vector<uint8_t> v;
    for (int x : b) v.push_back(uint8_t(x));
    return v;
}

TEST(SessionReaderTest, GoodFileInEveryAllowedForm) {
    const std::string text =
        "# a comment before the header\r\n"
        "\n"
        "  PilotSession 1  \r\n"
        "0 5 4 01000000 02000000\r\n"
        "\t# an indented comment\n"
        "   \t  \n"
        "0\t5\t11\n"  // no payload
        "250 5 1 0a0B0c0D0e0F  \n"
        "250 65535 0 ff\n"
        "86400000 0 65535 00";  // the last line without a line end
    bool accepted = false;
    Script s = Read(text, &accepted);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(s.refusedLines, 0);
    EXPECT_TRUE(s.problems.empty());
    struct Want {
        uint32_t time;
        int main, sub;
        std::vector<uint8_t> payload;
        int line;
    } want[] = {
        {0, 5, 4, Bytes({1, 0, 0, 0, 2, 0, 0, 0}), 4},
        {0, 5, 11, {}, 7},
        {250, 5, 1, Bytes({0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f}), 8},
        {250, 65535, 0, Bytes({0xff}), 9},
        {86400000, 0, 65535, Bytes({0}), 10},
    };
    // Fatal on a mismatch, because the loop indexes want by the number of messages parsed and
    // would run past its end.
    ASSERT_EQ(s.messages.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < s.messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.messages[i].timeMs, want[i].time);
        EXPECT_EQ(s.messages[i].mainType, want[i].main);
        EXPECT_EQ(s.messages[i].subType, want[i].sub);
        EXPECT_EQ(s.messages[i].payload, want[i].payload);
        EXPECT_EQ(s.messages[i].line, want[i].line);
    }
}

// Several cases are built so that just one rule can refuse them. Time 00000000100 is 100, in range
// and in order, so its eleven digits are what counts. A payload of 4097 bytes makes a line of 8 +
// 8194 = 8202 characters, well below the line limit, while 8 + 16384 characters break both limits
// and must be reported as a long line.
TEST(SessionReaderTest, EachMalformedLineIsRefusedAloneWithItsReason) {
    struct Case {
        const char* name;
        // A std::string, not a char pointer, since the NUL case gives its length of 8; cut at the
        // NUL it would read "100 5" and be refused for missing fields instead.
        std::string line;
        const char* reason;
    } cases[] = {
        {"one field", "100", "missing fields"},
        {"two fields", "100 5", "missing fields"},
        {"time not a number", "1x0 5 4", "time is not a number"},
        {"negative time", "-5 5 4", "time is not a number"},
        {"signed time", "+5 5 4", "time is not a number"},
        {"time beyond a day", "86400001 5 4", "time is not a number"},
        {"time of eleven digits", "00000000100 5 4", "time is not a number"},
        {"time far beyond 32 bits", "99999999999999999999 5 4", "time is not a number"},
        {"main type beyond 16 bits", "100 65536 4", "main type"},
        {"negative main type", "100 -1 4", "main type"},
        {"sub type not a number", "100 5 x", "sub type"},
        {"time before the previous", "99 5 4", "before the previous message's 100"},
        {"odd hex group", "100 5 4 abc", "odd number"},
        {"not a hex digit", "100 5 4 0g", "not a hex digit"},
        {"comment after the fields", "100 5 4 00 #x", "not a hex digit"},
        {"payload beyond the limit", "100 5 4 " + std::string(2 * 4097, 'a'), "payload longer than 4096"},
        {"payload beyond the limit in groups", "100 5 4 " + std::string(2 * 4096, 'a') + " 00", "payload longer"},
        {"byte of a GBK text", "100 5 4 \xb5\xd8", "unexpected byte 0xB5 at column 9"},
        {"control character", "100 5 4 00\x01", "unexpected byte 0x01 at column 11"},
        {"NUL byte", std::string("100 5\0 4", 8), "unexpected byte 0x00 at column 6"},
        {"bare carriage return inside", "100 5\r4", "unexpected byte 0x0D"},
        {"line beyond the limit", "100 5 4 " + std::string(16384, 'a'), "line longer than 16384"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool accepted = false;
        Script s = Read("PilotSession 1\n100 5 4 01\n" + c.line + "\n200 5 11 02\n", &accepted);
        ASSERT_TRUE(accepted);
        ASSERT_EQ(s.messages.size(), 2u);
        EXPECT_EQ(s.messages[0].timeMs, 100u);
        EXPECT_EQ(s.messages[1].timeMs, 200u);
        // A refused line still counts in the numbering.
        EXPECT_EQ(s.messages[1].line, 4);
        EXPECT_EQ(s.refusedLines, 1);
        ASSERT_EQ(s.problems.size(), 1u);
        EXPECT_EQ(s.problems[0].line, 3);
        EXPECT_NE(s.problems[0].reason.find(c.reason), std::string::npos) << s.problems[0].reason;
    }
}

TEST(SessionReaderTest, FilesRefusedWhole) {
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {"empty", "", 0, "no \"PilotSession 1\" header"},
        {"only comments", "# PilotSession 1\n\n", 0, "header"},
        {"a message first", "0 5 4 00\nPilotSession 1\n", 1, "header"},
        {"another version", "PilotSession 2\n0 5 4\n", 1, "header"},
        {"header with more", "PilotSession 1 extra\n", 1, "header"},
        {"header of another case", "pilotsession 1\n", 1, "header"},
        {"long line before the header", std::string(16385, ' ') + "\nPilotSession 1\n", 1, "header"},
        {"beyond a mebibyte", "PilotSession 1\n" + std::string(1u << 20, '#'), 0, "larger than 1048576"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool accepted = true;
        Script s = Read(c.text, &accepted);
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(s.messages.empty());
        ASSERT_EQ(s.problems.size(), 1u);
        EXPECT_EQ(s.problems[0].line, c.line);
        EXPECT_NE(s.problems[0].reason.find(c.reason), std::string::npos) << s.problems[0].reason;
    }
    // Null text and a null result are both answered with false.
    Script s;
    EXPECT_FALSE(Parse(nullptr, 0, &s));
    EXPECT_FALSE(Parse("x", 1, nullptr));
}

TEST(SessionReaderTest, LimitsAtTheirEdges) {
    // A payload of exactly the limit, the last time and the largest types are accepted.
    std::string text = "PilotSession 1\n86400000 65535 65535 " + std::string(2 * 4096, '7') + "\n";
    Script s = Read(text);
    ASSERT_EQ(s.messages.size(), 1u);
    EXPECT_EQ(s.messages[0].payload.size(), 4096u);
    EXPECT_EQ(s.refusedLines, 0);

    // The message count: every line beyond it is refused and counted; only the first
    // refusals are described.
    text = "PilotSession 1\n";
    for (int i = 0; i < 4096 + 20; ++i) text += "1 5 4\n";
    s = Read(text);
    EXPECT_EQ(s.messages.size(), 4096u);
    EXPECT_EQ(s.refusedLines, 20);
    // refusedLines counts all 20, while the list of problems stops at kMaxProblemsKept.
    ASSERT_EQ(s.problems.size(), pilotsession::kMaxProblemsKept);
    EXPECT_EQ(s.problems[0].line, 4096 + 2);
    EXPECT_NE(s.problems[0].reason.find("more than 4096 messages"), std::string::npos);

    // A file of exactly the size limit is read.
    text = "PilotSession 1\n0 5 4\n";
    // The two lines take 21 bytes, so 1048555 line ends fill the file to 1048576. Blank lines are
    // neither messages nor refusals.
    text += std::string((1u << 20) - text.size(), '\n');
    bool accepted = false;
    s = Read(text, &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(s.messages.size(), 1u);
}

// The longest payload must also fit the reader's line limit: 8192 digits with a space between
// groups of four bytes come to 9215 characters, plus the fields in front, against 16384.
TEST(SessionWriterTest, LinesReadBackAsWritten) {
    std::vector<Message> messages(4);
    messages[0].mainType = 5, messages[0].subType = 4, messages[0].payload = Bytes({1, 0, 0, 0, 1, 0, 0, 0, 32, 32, 0});
    messages[1].timeMs = 1000, messages[1].mainType = 5, messages[1].subType = 11;
    messages[2].timeMs = 1000, messages[2].mainType = 65535, messages[2].subType = 65535,
    messages[2].payload.assign(4096, 0xA5);
    messages[3].timeMs = 86400000;
    // Payload bytes are written in groups of four, the last one shorter: eleven bytes give 4 + 4 +
    // 3, and 32 becomes 20 in hex.
    EXPECT_EQ(pilotsession::FormatLine(messages[0]), "0 5 4 01000000 01000000 202000\n");
    // Without a payload no space follows the sub type.
    EXPECT_EQ(pilotsession::FormatLine(messages[1]), "1000 5 11\n");

    std::string text = pilotsession::FormatScript(messages, "the first line\nthe second line");
    ASSERT_FALSE(text.empty());
    // The 49 characters are 15 of header, 17 of the first comment line with its line end and 17 of
    // the second without. Each line of the comment needs its own #, or the reader would take it
    // for a malformed message.
    EXPECT_EQ(text.compare(0, 49, "PilotSession 1\n# the first line\n# the second line"), 0) << text.substr(0, 60);
    bool accepted = false;
    Script s = Read(text, &accepted);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(s.refusedLines, 0);
    ASSERT_EQ(s.messages.size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.messages[i].timeMs, messages[i].timeMs);
        EXPECT_EQ(s.messages[i].mainType, messages[i].mainType);
        EXPECT_EQ(s.messages[i].subType, messages[i].subType);
        EXPECT_EQ(s.messages[i].payload, messages[i].payload);
    }
}

// An empty string is the writer's refusal. One bad message empties the whole script, so no partial
// file comes out.
TEST(SessionWriterTest, WritesNothingBeyondTheLimits) {
    Message late;
    late.timeMs = 86400001;
    Message big;
    big.payload.assign(4097, 0);
    // One millisecond past a day of 86400000.
    EXPECT_EQ(pilotsession::FormatLine(late), "");
    EXPECT_EQ(pilotsession::FormatLine(big), "");
    Message a, b;
    a.timeMs = 20, b.timeMs = 10;
    // Each message is fine alone; 10 after 20 breaks the time order that the reader demands.
    EXPECT_EQ(pilotsession::FormatScript({a, b}), "");
    EXPECT_EQ(pilotsession::FormatScript({big}), "");
    EXPECT_EQ(pilotsession::FormatScript(std::vector<Message>(4097)), "");
    // No messages is not a refusal: the header still comes out, which keeps the empty string
    // unambiguous.
    EXPECT_EQ(pilotsession::FormatScript({}), "PilotSession 1\n");
}

}  // namespace
