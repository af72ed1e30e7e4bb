#include "win32.h"

#include <gtest/gtest.h>

#include <stdio.h>

namespace {

// GoogleTest's brief output counts the skipped tests without naming them: they are named
// after its summary, as its full output names them ("[  SKIPPED ] Suite.Test").
class SkippedNames : public testing::EmptyTestEventListener {
    void OnTestProgramEnd(const testing::UnitTest& unit) override {
        if (!GTEST_FLAG_GET(brief)) return;
        for (int i = 0; i < unit.total_test_suite_count(); ++i) {
            const testing::TestSuite* suite = unit.GetTestSuite(i);
            for (int j = 0; j < suite->total_test_count(); ++j) {
                const testing::TestInfo* test = suite->GetTestInfo(j);
                if (test->should_run() && test->result()->Skipped())
                    printf("[  SKIPPED ] %s.%s\n", suite->name(), test->name());
            }
        }
        fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // No crash or critical-error dialogs: a failing test run must end, never wait.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
    // Message boxes are always recorded and answered in tests, never shown.
    PlatMessageBoxRecordOn();
    // Windows stay off-screen in tests on POSIX, whatever the environment's display.
    PlatWindowsHeadless(1);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new SkippedNames);
    return RUN_ALL_TESTS();
}
