// The message archive: every transfer stays inside the buffer, a write that does not fit is
// reported to the monitoring agent and dumped, and the host's two messages on the wire.
#include "DataArchive.h"
#include "HostMessages.h"
#include "ReportToAgent.h"
#include "host_test_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>
#include <string>
#include <vector>

using hosttest::DebugCapture;
using hosttest::ManualClock;
using hosttest::ProgramRuns;
using testsupport::ScratchDir;

namespace {

// The case tables below also write this capacity as a plain 16 and use starts and lengths that
// just fit it, such as 10 + 6, so a new value here means new numbers there.
const int32_t kCap = 16;

// A folder where the overflow path can run: the agent records into it, dumps land in its
// "log" folder. Every such folder names the same server, so the name the process keeps after
// its first report is the same whichever test reports first.
class OverflowFolder {
public:
    // The file name is relative, so m_scratch has to be set up first for config.ini to land in the
    // scratch folder. The quote inside the server name is deliberate: the overflow test below
    // expects the name to reach the agent as Srv1.
    explicit OverflowFolder(const char* name) : m_scratch(name) {
        testsupport::WriteFileBytes("config.ini", "[option]\r\nservername=Srv\"1\r\n");
    }

private:
    ScratchDir m_scratch;
};

// A 16-byte archive inside a larger block, so that a transfer past the end would show.
struct Guarded {
    // The archive keeps the address of this block, so a Guarded has to stay where it was built.
    unsigned char block[kCap + 8];
    CDataArchive archive;
    // The fill covers the data bytes as well as the guard, so a byte that no test wrote reads
    // 0xEE.
    Guarded() : archive(block, kCap) { memset(block, 0xEE, sizeof block); }
    bool GuardIntact() const {
        // Looks at bytes 16 to 23, the ones just after the archive's capacity.
        for (int i = kCap; i < kCap + 8; ++i)
            if (block[i] != 0xEE) return false;
        return true;
    }
};

}  // namespace

TEST(DataArchive, WriteBounds) {
    // The refused writes below can take the reporting path, which needs config.ini and leaves its
    // files in the current folder.
    OverflowFolder folder("archive_write");
    // In the wrap-around case 8 + (INT_MAX - 4) is INT_MAX + 4, which turns negative in 32 bits. A
    // check that compares that sum with the capacity would let the write through; comparing the
    // length with the remaining 8 bytes refuses it.
    struct Case {
        int32_t start, length;
        bool nullData;
        BOOL result;
        int32_t positionAfter;
    } cases[] = {
        {0, kCap, false, TRUE, kCap},                // exactly the capacity
        {10, 6, false, TRUE, 16},                    // exactly the rest
        {10, 7, false, FALSE, 10},                   // one byte too many
        {8, INT_MAX - 4, false, FALSE, 8},           // position + length wraps around
        {4, 0, false, FALSE, 4},                     // nothing to write
        {4, -3, false, FALSE, 4},                    // negative length
        {4, 2, true, FALSE, 4},                      // no source
    };
    unsigned char source[kCap];
    // The values run from 1 to 16, so none equals the 0xEE fill and a copy that starts at the
    // wrong byte fails the comparison.
    for (int i = 0; i < kCap; ++i) source[i] = static_cast<unsigned char>(i + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " length " << c.length);
        Guarded g;
        // Seek returns the position it leaves, which is 0 for a new archive, and not the one it
        // reaches.
        ASSERT_EQ(g.archive.Seek(c.start), 0);
        // Lengths beyond the source are refused before anything is read from it.
        EXPECT_EQ(g.archive.Write(c.nullData ? nullptr : source, c.length), c.result);
        EXPECT_EQ(g.archive.GetPosition(), c.positionAfter);
        // A refused write leaves the remaining count as it was: after the 7-byte attempt at
        // position 10 there are still 6 bytes.
        EXPECT_EQ(g.archive.GetRemaining(), kCap - c.positionAfter);
        EXPECT_TRUE(g.GuardIntact());
        if (c.result) {
            EXPECT_EQ(memcmp(g.block + c.start, source, static_cast<size_t>(c.length)), 0);
        }
    }
}

TEST(DataArchive, ReadBounds) {
    struct Case {
        int32_t start, length;
        bool nullTarget;
        BOOL result;
        int32_t positionAfter;
    } cases[] = {
        {0, kCap, false, TRUE, kCap}, {10, 6, false, TRUE, 16},          {10, 7, false, FALSE, 10},
        {16, 1, false, FALSE, 16},    {8, INT_MAX - 4, false, FALSE, 8}, {3, 0, false, FALSE, 3},
        {3, -1, false, FALSE, 3},     {3, 1, true, FALSE, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " length " << c.length);
        Guarded g;
        // The bytes 0x40 to 0x4F differ from both the zeroed target and the 0xEE guard, so a match
        // can only come from a real copy of the right range.
        for (int i = 0; i < kCap; ++i) g.block[i] = static_cast<unsigned char>(0x40 + i);
        unsigned char out[kCap + 8];
        memset(out, 0, sizeof out);
        ASSERT_EQ(g.archive.Seek(c.start), 0);
        // CanRead is given a length and no target. With a null target the two answers differ by
        // design: 1 byte at position 3 is there to read, yet Read refuses.
        if (!c.nullTarget) {
            EXPECT_EQ(g.archive.CanRead(c.length), c.result) << "CanRead agrees with Read";
        }
        EXPECT_EQ(g.archive.Read(c.nullTarget ? nullptr : out, c.length), c.result);
        EXPECT_EQ(g.archive.GetPosition(), c.positionAfter);
        if (c.result) {
            EXPECT_EQ(memcmp(out, g.block + c.start, static_cast<size_t>(c.length)), 0);
        }
    }
}

// Both calls return the old position on success and -1 on refusal, and a refusal moves nothing.
// The end itself is a valid position: from 5, a skip of 11 reaches 16, while 12 would reach 17 and
// is refused. Unlike a read or write of length 0, a skip of 0 succeeds.
TEST(DataArchive, SkipAndSeekBounds) {
    struct Case {
        const char* what;
        int32_t start;
        bool seek;
        // A distance from the current position for Skip, which may be negative, and an absolute
        // position for Seek.
        int32_t value;
        int32_t result;
        int32_t positionAfter;
    } cases[] = {
        {"skip back to 0", 5, false, -5, 5, 0},
        {"skip back before 0", 5, false, -6, -1, 5},
        {"skip to the end", 5, false, 11, 5, 16},
        {"skip past the end", 5, false, 12, -1, 5},
        {"skip 0", 7, false, 0, 7, 7},
        {"skip huge forward", 16, false, INT_MAX, -1, 16},
        {"skip huge back", 5, false, INT_MIN, -1, 5},
        {"seek to the end", 3, true, kCap, 3, kCap},
        {"seek past the end", 3, true, kCap + 1, -1, 3},
        {"seek below 0", 3, true, -1, -1, 3},
        {"seek huge", 3, true, INT_MAX, -1, 3},
        {"seek to 0", 3, true, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Guarded g;
        ASSERT_EQ(g.archive.Seek(c.start), 0);
        EXPECT_EQ(c.seek ? g.archive.Seek(c.value) : g.archive.Skip(c.value), c.result);
        EXPECT_EQ(g.archive.GetPosition(), c.positionAfter);
        // GetBuffer follows the position and does not stay at the start of the block. At position
        // 16 it still gives an address, one past the last data byte.
        EXPECT_EQ(static_cast<unsigned char*>(g.archive.GetBuffer()), g.block + c.positionAfter);
    }
}

// A null block or a capacity of zero or less leaves an archive with no room. Position 0 is then
// both start and end, so Seek(0) succeeds and Seek(1) does not.
TEST(DataArchive, WithoutABufferEverythingIsRefused) {
    OverflowFolder folder("archive_empty");
    unsigned char block[4] = {1, 2, 3, 4};
    // The capacity of 10 must not count without a block behind it, hence the expected remaining
    // count of 0.
    CDataArchive none(nullptr, 10);
    CDataArchive negative(block, -3);
    CDataArchive zero(block, 0);
    unsigned char byte = 9;
    EXPECT_FALSE(none.Write(&byte, 1));
    for (CDataArchive* a : {&none, &negative, &zero}) {
        EXPECT_FALSE(a->Read(&byte, 1));
        EXPECT_FALSE(a->CanRead(1));
        EXPECT_EQ(a->GetBuffer(), nullptr);
        EXPECT_EQ(a->GetRemaining(), 0);
        EXPECT_EQ(a->Skip(1), -1);
        EXPECT_EQ(a->Seek(0), 0);
        EXPECT_EQ(a->Seek(1), -1);
    }
    EXPECT_EQ(block[0], 1);
}

TEST(DataArchive, OverflowReportsToTheAgentOnceAndWritesOneDump) {
    OverflowFolder folder("archive_overflow");
    // The tick count becomes part of the dump's name, so fixing it makes the name predictable.
    ManualClock clock(4242);
    unsigned char block[kCap];
    CDataArchive archive(block, kCap);
    unsigned char source[kCap + 1] = {};
    // Fills the archive to the last byte, so that the single byte that follows has no room.
    ASSERT_TRUE(archive.Write(source, kCap));
    EXPECT_FALSE(archive.Write(source, 1));
    EXPECT_EQ(archive.GetPosition(), kCap);

    EXPECT_TRUE(hosttest::FileExists("log\\CDataArchive_4242.dmp"));
    // The agent is a process of its own, so its record may appear only after Write has returned.
    auto runs = ProgramRuns("pulseSend.txt", 1);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].size(), 2u);
    // The agent gets two arguments: the number, then server, executable and message joined by
    // commas.
    EXPECT_EQ(runs[0][0], "872877");
    EXPECT_EQ(runs[0][1], "Srv1," + hosttest::ExecutableBaseName() +
                              ",消息长度超过最大消息长度，可能造成数据丢失,生成dmp,请尽快分析");
}

// Quotes inside the texts are dropped. A backslash at the very end is doubled, because a single
// one before the closing quote would escape that quote. The backslashes in the program path stand
// before ordinary letters and stay single.
TEST(AgentCommandLine, OutsideTextsStayInsideTheirQuotes) {
    char line[AGENT_LINE_CAPACITY];
    ASSERT_TRUE(BuildAgentCommandLine("C:\\Program Files\\Agent\\pulseSend.exe", 872877, "S\"1", "Game.exe",
                                      "text \"quoted\" ends in \\", line, sizeof line));
    EXPECT_STREQ(line,
                 "\"C:\\Program Files\\Agent\\pulseSend.exe\" \"872877\" \"S1,Game.exe,text quoted ends in \\\\\"");

    // Capturing has to begin before the call that fails, since the refusal is noted in the
    // debugger output.
    DebugCapture debug;
    std::string longText(600, 't');
    char small[64];
    EXPECT_FALSE(BuildAgentCommandLine("pulseSend.exe", 1, "S", "Game.exe", longText.c_str(), small, sizeof small));
    EXPECT_STREQ(small, "") << "a line that does not fit is not used cut";
    EXPECT_NE(debug.Text().find("ReportToAgent"), std::string::npos);
}

TEST(ReportToAgent, NullFormatStartsNothing) {
    OverflowFolder folder("agent_null");
    ReportToAgent(1, nullptr);
    EXPECT_FALSE(hosttest::FileExists("pulseSend.txt"));
}

// The header is three 16-bit values, low byte first: 4138 is 0x102A and so appears as 2A 10.
TEST(HostMessages, DownloadTimeoutIsTheSixByteHeader) {
    unsigned char buffer[HOST_MSG_DOWNLOAD_TIMEOUT_BUFFER];
    CDataArchive archive(buffer, sizeof buffer);
    ASSERT_TRUE(WriteDownloadTimeoutMsg(&archive));
    ASSERT_EQ(archive.GetPosition(), 6);
    const unsigned char expected[6] = {0x05, 0x00, 0x05, 0x00, 0x2A, 0x10};  // 5, 5, 4138
    EXPECT_EQ(memcmp(buffer, expected, 6), 0);
}

// The 6-byte header is followed by four 32-bit values, low byte first, which makes 6 + 16 = 22.
// The last one, 1205, is 0x04B5 and is sent as B5 04 00 00.
TEST(HostMessages, ChangeMapIsTwentyTwoBytes) {
    unsigned char buffer[HOST_MSG_CHANGE_MAP_BUFFER];
    CDataArchive archive(buffer, sizeof buffer);
    ASSERT_TRUE(WriteChangeMapMsg(&archive, 0x11223344u, 2, 0xFFFFFFFFu, 1205));
    ASSERT_EQ(archive.GetPosition(), 22);
    const unsigned char expected[22] = {0x05, 0x00, 0x05, 0x00, 0xA1, 0x10,   // 5, 5, 4257
                                        0x44, 0x33, 0x22, 0x11, 0x02, 0x00, 0x00, 0x00,
                                        0xFF, 0xFF, 0xFF, 0xFF, 0xB5, 0x04, 0x00, 0x00};
    EXPECT_EQ(memcmp(buffer, expected, 22), 0);
}

// Only the main type has a useful default; the sub type and the message id stay 0 until they are
// set.
TEST(HostMessages, DefaultHeader) {
    MsgHeader header;
    EXPECT_EQ(header.mainType, 5);
    EXPECT_EQ(header.subType, 0);
    EXPECT_EQ(header.msgId, 0);
}
