#!/usr/bin/env bash
# Runs every test program of a Windows build (the build folder's test-executables.txt) under
# Wine, inside one virtual display and one Wine prefix, WINE_JOBS programs at a time (default
# 4: a program under Wine spends much of its time waiting on the Wine server, so four share two
# cores in half the time two take), and prints "wine: N passed, N failed, N skipped".
# Arguments: the build folder.
# Fails when the build folder or the list is missing, the list is empty, or any program does
# not pass (see gtest-programs.sh).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/gtest-programs.sh"

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "wine: no build folder ${1:-(none given)}"
  echo "wine: 0 passed, 1 failed, 0 skipped"
  exit 1
fi
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
build=$(cd "$1" && pwd)
wine_start "$build"
status=0
# The programs that show windows and test the pointer, the active window, the focus or the
# capture run one at a time: under Wine these are the one desktop's, shared by every program
# of the prefix, so one program's cursor move or newly shown window would land in another's
# test of where its cursor is drawn or which window is active.
GTEST_ONE_AT_A_TIME="chatwnd_tests.exe entry_tests.exe gameapp_tests.exe mainwindow_tests.exe platform_tests.exe" \
  run_gtest_programs wine "$build/test-executables.txt" "$build/bin" "${WINE_JOBS:-4}" "$WINE" || status=1
wine_stop
exit $status
