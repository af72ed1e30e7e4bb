// The log file: banner and end line byte for byte, and what it writes when.
#include "LogFile.h"
#include "host_test_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using hosttest::ManualClock;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;

namespace {

// Month and day are padded with a space and the time with zeros, so 2 March at 9:05:07 reads " 3-
// 2" and "09:05:07". Line ends are CR LF.
const char kBannerAt20240302_090507[] =
    "//////////////////////////////////////////////////////////////////\r\n"
    "//                     ***  Varda ***                   //\r\n"
    "//                                                              //\r\n"
    "//                                             2024- 3- 2   //\r\n"
    "//                                                    09:05:07  //\r\n"
    "//////////////////////////////////////////////////////////////////\r\n";
// Begins with its own line end, so a log whose last line is already ended shows an empty line
// before END.
const char kEnd[] = "\r\n****************************** END ********************************\r\n\r\n";

class LogFileTest : public ::testing::Test {
protected:
    // The third argument is the weekday, ahead of the day of the month: 6, 2 is Saturday the 2nd.
    LogFileTest() : m_scratch("logfile"), m_clock(1000) { PlatClockSetLocalTime(2024, 3, 6, 2, 9, 5, 7, 0); }
    std::string Bytes(const char* path) {
        std::string bytes;
        // EXPECT, not ASSERT, because a fatal assertion cannot be used in a function that returns
        // a value. A failed read is reported and the test goes on.
        EXPECT_TRUE(ReadFileBytes(path, &bytes)) << path;
        return bytes;
    }
    // The names in the current (scratch) folder, sub-folders included.
    std::vector<std::string> NamesHere() {
        std::vector<std::string> names;
        std::error_code error;
        // Lists sub-folder names but does not go into them.
        for (const auto& entry : std::filesystem::directory_iterator(".", error))
            names.push_back(entry.path().filename().string());
        // The iterator promises no order, so the names are sorted to make comparisons stable.
        std::sort(names.begin(), names.end());
        return names;
    }
    ScratchDir m_scratch;
    ManualClock m_clock;
};

TEST_F(LogFileTest, BannerLinesAndEndLineByteForByte) {
    CreateDirectoryA("log", nullptr);
    CLogFile log;
    ASSERT_TRUE(log.Open("log\\Profile.txt"));
    // Read while the log is still open, so the banner must already have reached the file.
    EXPECT_EQ(Bytes("log\\Profile.txt"), kBannerAt20240302_090507) << "the banner is written at once";
    log.WriteLine("调用次数 = %d", 1);
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(Bytes("log\\Profile.txt"),
              std::string(kBannerAt20240302_090507) + "调用次数 = 1\r\n" + kEnd);
}

TEST_F(LogFileTest, TwoDigitFieldsAndFourDigitYear) {
    PlatClockSetLocalTime(1999, 12, 5, 31, 23, 59, 58, 0);
    {
        CLogFile log;
        ASSERT_TRUE(log.Open("late.txt"));
    }  // closed by its destructor
    std::string bytes = Bytes("late.txt");
    EXPECT_NE(bytes.find("//                                             1999-12-31   //\r\n"), std::string::npos);
    EXPECT_NE(bytes.find("//                                                    23:59:58  //\r\n"), std::string::npos);
    // sizeof counts the terminating zero, which is not in the file, hence the minus one.
    EXPECT_EQ(bytes.substr(bytes.size() - (sizeof kEnd - 1)), kEnd) << "the destructor writes the end line";
}

TEST_F(LogFileTest, NothingIsWrittenBeforeOpenOrAfterClose) {
    CLogFile log;
    // Both calls must do nothing on a log that was never opened: no file, and no END line kept for
    // later.
    log.WriteLine("before open");
    log.Close();
    EXPECT_FALSE(log.IsEnabled());
    EXPECT_EQ(std::vector<std::string>{}, NamesHere()) << "no file is made before the log is opened";

    ASSERT_TRUE(log.Open("once.txt"));
    log.Close();
    log.WriteLine("after close");
    // A second Close must not add a second END line.
    log.Close();
    EXPECT_EQ(Bytes("once.txt"), std::string(kBannerAt20240302_090507) + kEnd) << "one end line, no late line";
}

TEST_F(LogFileTest, OpenReplacesAnOldFileAndAMissingFolderLeavesItClosed) {
    // 5000 bytes is longer than banner and end text together, so a file that was overwritten but
    // not shortened would still show its old tail.
    ASSERT_TRUE(testsupport::WriteFileBytes("old.txt", std::string(5000, 'z')));
    CLogFile log;
    ASSERT_TRUE(log.Open("old.txt"));
    log.Close();
    EXPECT_EQ(Bytes("old.txt"), std::string(kBannerAt20240302_090507) + kEnd);

    CLogFile missing;
    EXPECT_FALSE(missing.Open("no_such_folder\\Profile.txt"));
    // The failed Open still switches the log on: enabled and open are separate states, and only
    // the second tells whether there is a file.
    EXPECT_TRUE(missing.IsEnabled());
    missing.WriteLine("dropped");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(std::vector<std::string>{"old.txt"}, NamesHere()) << "neither the folder nor a file was made";
    // The dropped line was not kept for a later file.
    ASSERT_TRUE(missing.Open("later.txt"));
    missing.Close();
    EXPECT_EQ(Bytes("later.txt"), std::string(kBannerAt20240302_090507) + kEnd);
}

TEST_F(LogFileTest, LongLineIsCutAt1023Bytes) {
    CLogFile log;
    ASSERT_TRUE(log.Open("long.txt"));
    // The cut applies to the formatted text alone. The line end is added after it, so 1500
    // characters become 1023 plus CR LF, 1025 bytes in the file.
    log.WriteLine("%s", std::string(1500, 'q').c_str());
    log.Close();
    EXPECT_EQ(Bytes("long.txt"), std::string(kBannerAt20240302_090507) + std::string(1023, 'q') + "\r\n" + kEnd);
}

}  // namespace
