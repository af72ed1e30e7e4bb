#include "win32.h"

#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
