#!/usr/bin/env bash
# Runs every test executable of a Windows build under Wine, inside one virtual display,
# and prints "wine: N passed, N failed". Arguments: the build folder.
set -uo pipefail
build=$(cd "$1" && pwd)
bin="$build/bin"
export WINEDEBUG=-all
export WINEPREFIX="$build/wineprefix"
export WINEDLLOVERRIDES="mscoree=d;mshtml=d"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)

passed=0
failed=0
broken=0
cd "$bin"
"$wine" wineboot -i >/dev/null 2>&1 || true
while read -r exe; do
  [ -n "$exe" ] || continue
  out=$(mktemp)
  timeout 1200 "$wine" "./$exe" --gtest_brief=1 >"$out" 2>&1
  rc=$?
  p=$(sed -n 's/.*\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$out" | tail -n 1)
  f=$(sed -n 's/.*\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$out" | tail -n 1)
  p=${p:-0}; f=${f:-0}
  passed=$((passed + p))
  failed=$((failed + f))
  if [ $rc -ne 0 ] || [ "$f" -ne 0 ]; then
    echo "---- $exe under Wine (exit $rc)"
    grep -v '^\[       OK \]' "$out" | tail -n 80
    if [ "$f" -eq 0 ]; then broken=$((broken + 1)); fi
  fi
  rm -f "$out"
done < "$build/test-executables.txt"
wineserver_bin=$(dirname "$wine")/wineserver
[ -x "$wineserver_bin" ] && "$wineserver_bin" -k 2>/dev/null || true
failed=$((failed + broken))
echo "wine: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
