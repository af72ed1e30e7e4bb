#!/usr/bin/env bash
# Starts the sanitized client once through `RUN_SANITIZE=1 scripts/run` in a run folder whose
# demo world misses one table script, so that its start-up fails as a user's would, and checks
# how the process ends. Used by scripts/test beside the native tests.
#
#   failed-startup.sh LABEL RUN_FOLDER DEMOGEN SCRIPTS_RUN
#
# RUN_FOLDER is emptied and gets a fresh demo world from the generator DEMOGEN, stamped as
# scripts/run's own (so that scripts/run keeps it), then Data/Scp/monster.cse is removed.
# SCRIPTS_RUN then starts the client there with no display, standard input /dev/null, its
# output in RUN_FOLDER/startup.out and RUN_FOLDER/startup.err. The one case passes when the
# client has ended within FAILED_START_BOUND seconds (default 120, scripts/run's check of the
# build included; a client still running then is killed), with the start routine's status of
# a failed start-up (-3, 253 as a POSIX exit status), its message boxes recorded on standard
# error ("[MessageBox] ...": the configuration load's, the start-up's warning and the start
# routine's; none of them waits on POSIX), and no sanitizer report there. Prints each check
# and "LABEL: N passed, N failed, 0 skipped"; answers non-zero when the case failed.
set -uo pipefail

if [ $# -ne 4 ]; then
  echo "usage: failed-startup.sh LABEL RUN_FOLDER DEMOGEN SCRIPTS_RUN" >&2
  exit 2
fi
label=$1 run=$2 demogen=$3 scripts_run=$4
bound=${FAILED_START_BOUND:-120}

bad=0
ok() { echo "$label: ok: $*"; }
no() { bad=$((bad + 1)); echo "$label: FAILED: $*"; }
finish() {
  if [ "$bad" -eq 0 ]; then echo "$label: 1 passed, 0 failed, 0 skipped"; else echo "$label: 0 passed, 1 failed, 0 skipped"; fi
  [ "$bad" -eq 0 ]
  exit
}

rm -rf "$run"
mkdir -p "$run"
if ! "$demogen" "$run" >"$run/demogen.out" 2>&1; then
  no "the demo world could not be generated: $(tail -n 3 "$run/demogen.out")"
  finish
fi
touch "$run/.demo-data"
if ! rm "$run/Data/Scp/monster.cse"; then
  no "the demo world has no Data/Scp/monster.cse to remove"
  finish
fi

out="$run/startup.out" err="$run/startup.err"
start=$SECONDS
(exec env -u DISPLAY -u WAYLAND_DISPLAY RUN_SANITIZE=1 RUN_DIR="$run" "$scripts_run" </dev/null >"$out" 2>"$err") &
pid=$!
while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt "$bound" ]; do sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
  no "the client had not ended ${bound} s after its start: killed"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
else
  wait "$pid"; rc=$?
  if [ "$rc" -eq 253 ]; then
    ok "ended after $((SECONDS - start)) s with the status of a failed start-up (253)"
  else
    no "ended with exit status $rc, not the failed start-up's 253"
  fi
fi

# The boxes, in the order they are shown; their texts are UTF-8 on standard error.
boxes=$(grep -a '^\[MessageBox\] ' "$err")
expected=$'[MessageBox] load all script failed! (answered 1)\n[MessageBox] Warning: g.Create() failed (answered 1)\n[MessageBox] 出错: 初始化游戏系统失败 (answered 1)'
if [ "$boxes" = "$expected" ]; then
  ok "its three message boxes shown: the configuration load's, the start-up's warning, the start routine's"
else
  no "its message boxes: ${boxes:-none}"
fi

report=$(grep -aE 'Sanitizer|runtime error' "$err" | head -n 5)
if [ -z "$report" ]; then
  ok "no sanitizer report"
else
  no "a sanitizer report: $report"
fi

if [ "$bad" -gt 0 ]; then
  echo "---- $label: the end of its standard error ($err):"; tail -n 40 "$err"
fi
finish
