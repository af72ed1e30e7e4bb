// The utility library's system log.
#include "Groundwork.h"
#include "host_test_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <string>

TEST(Groundwork, SysLogSaveAppendsDatedRecords) {
    testsupport::ScratchDir scratch("groundwork");
    hosttest::ManualClock clock(0);
    // The day of the month is the fourth number, after the weekday: 3, 6, 2 is written as 03-02.
    PlatClockSetLocalTime(2024, 3, 6, 2, 9, 5, 7, 0);
    SysLogSave("加载%s脚本不成功！", "Data\\Scp\\ColdTime.res");
    PlatClockSetLocalTime(2024, 11, 1, 30, 23, 0, 1, 0);
    SysLogSave("set server baseinfo: name:%s, serverid:%d, serverType:%d", "龙城", 3, 1);
    // A null format adds no record, so three are expected from four calls.
    SysLogSave(nullptr);
    // The text is cut to 2047 characters, but the record still gets its line ending.
    SysLogSave("%s", std::string(3000, 'w').c_str());
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFileBytes("Log\\syslog.txt", &bytes));
    EXPECT_EQ(bytes, "2024-03-02 09:05:07 加载Data\\Scp\\ColdTime.res脚本不成功！\r\n"
                     "2024-11-30 23:00:01 set server baseinfo: name:龙城, serverid:3, serverType:1\r\n"
                     "2024-11-30 23:00:01 " + std::string(2047, 'w') + "\r\n");
}
