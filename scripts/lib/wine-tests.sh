#!/usr/bin/env bash
# Runs every test program of a Windows build (the build folder's test-executables.txt) under
# Wine, inside one virtual display and one Wine prefix, WINE_JOBS programs at a time (default
# 2), and prints "wine: N passed, N failed, N skipped". Arguments: the build folder.
# Fails when the build folder or the list is missing, the list is empty, or any program does
# not pass (see gtest-programs.sh).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/gtest-programs.sh"

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
  echo "wine: no build folder ${1:-(none given)}"
  echo "wine: 0 passed, 1 failed, 0 skipped"
  exit 1
fi
build=$(cd "$1" && pwd)
export WINEDEBUG=-all
export WINEPREFIX="$build/wineprefix"
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

"$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
status=0
run_gtest_programs wine "$build/test-executables.txt" "$build/bin" "${WINE_JOBS:-2}" "$wine" || status=1
wineserver_bin=$(dirname "$wine")/wineserver
[ -x "$wineserver_bin" ] && "$wineserver_bin" -k 2>/dev/null || true
exit $status
