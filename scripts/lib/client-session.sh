#!/usr/bin/env bash
# Starts the client as a user would and holds one session of it to what the user would see,
# then closes it as a user would. Used by scripts/test for the native program (through
# scripts/run) and for the Windows program (under Wine).
#
#   client-session.sh LABEL native|wine RUN_FOLDER COMMAND...
#
# COMMAND starts the client in RUN_FOLDER, which holds a fresh demo world (or, natively, gets
# one from scripts/run); its standard input is /dev/null, its output goes to
# RUN_FOLDER/session.out and RUN_FOLDER/session.err. The checks, each printed as it is decided
# (times count from the client's start: natively, from its first drawing, the main window
# shown, which must come within SESSION_PREPARE_BOUND seconds of scripts/run's start, default
# 300, as scripts/run builds and generates the world first):
#   - natively, the first frame on the world within SESSION_FRAME_BOUND seconds of the start
#     (default 20): a drawing of the main window that lights most of its client area, as the
#     platform reports each drawing on the descriptor PLAT_DRAWN_FD names (the map's ground
#     covers the client area; before the world it is black);
#   - a map entered within that bound (SESSION_MAP_BOUND for Wine, default 60): the trace's
#     line of the map's load (Log/trace.txt, "载入地图耗时 N");
#   - no line of the trace reports a failure or an error (a module that failed to be created);
#   - the client still running SESSION_SECONDS after the start (default 30), natively still
#     drawing (a drawing in the last 2 seconds);
#   - closed as a user closes it: natively a request to end it (SIGTERM, as `kill` sends it),
#     under Wine `taskkill /im VRDNGame.exe` (WM_CLOSE to its window), and ended within
#     SESSION_CLOSE_BOUND seconds (default 20) with exit status 0;
#   - nothing on its standard error but scripts/run's own steps (lines starting "== ").
# A client that crashes, hangs or ends early fails the checks still open; one that does not
# end when asked is killed. Prints "LABEL: N passed, N failed, 0 skipped" and answers non-zero
# when any check failed. Environment for Wine: WINE (the wine program).
set -uo pipefail

if [ $# -lt 4 ] || { [ "$2" != native ] && [ "$2" != wine ]; }; then
  echo "usage: client-session.sh LABEL native|wine RUN_FOLDER COMMAND..." >&2
  exit 2
fi
label=$1 mode=$2 run=$3
shift 3
frame_bound=${SESSION_FRAME_BOUND:-20}
map_bound=$frame_bound
[ "$mode" = wine ] && map_bound=${SESSION_MAP_BOUND:-60}
alive_at=${SESSION_SECONDS:-30}
close_bound=${SESSION_CLOSE_BOUND:-20}

passed=0 failed=0
pass() { passed=$((passed + 1)); echo "$label: ok: $*"; }
fail() { failed=$((failed + 1)); echo "$label: FAILED: $*"; }

mkdir -p "$run"
out="$run/session.out" err="$run/session.err" drawn="$run/session.drawn" trace="$run/Log/trace.txt"
: >"$drawn"
# The trace is in code page 936: its lines are matched as bytes.
export LC_ALL=C
map_line=$(printf '\xd4\xd8\xc8\xeb\xb5\xd8\xcd\xbc\xba\xc4\xca\xb1 ')  # "载入地图耗时 "

now_ms() { local t=${EPOCHREALTIME/./}; echo $((t / 1000)); }
# The monotonic clock in ns, the clock of the drawing lines.
mono_ns() { python3 -c 'import time; print(time.monotonic_ns())'; }

start_ms=$(now_ms)
start_ns=$(mono_ns)
if [ "$mode" = native ]; then
  # The drawing lines go to a file: its writes never wait for a reader.
  (exec env -u DISPLAY -u WAYLAND_DISPLAY PLAT_DRAWN_FD=9 "$@" </dev/null >"$out" 2>"$err" 9>>"$drawn") &
else
  (cd "$run" && exec "$@" </dev/null >"$out" 2>"$err") &
fi
pid=$!
elapsed() { echo $(($(now_ms) - start_ms)); }
running() { kill -0 "$pid" 2>/dev/null && [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" != Z ]; }
ended_note() { running && echo "" || echo " (the client has ended)"; }

# The first line of the drawing report that lights most of a top-level window, as ms after
# the start; nothing while there is none.
world_frame_ms() {
  awk -v s="$start_ns" '$1 == "drawn" && $4 >= 500 { printf "%d\n", ($2 - s) / 1000000; exit }' "$drawn"
}
last_drawing_ms() {
  awk -v s="$start_ns" '$1 == "drawn" { t = $2 } END { if (t) printf "%d\n", (t - s) / 1000000 }' "$drawn"
}
map_entered() { [ -f "$trace" ] && grep -aq "$map_line" "$trace"; }

# Natively scripts/run first builds (nothing to do after the release build) and generates
# the demo world, then becomes the client, which shows its window first: the bounds count from
# that first drawing.
if [ "$mode" = native ]; then
  prepare_bound=${SESSION_PREPARE_BOUND:-300}
  first_ns=""
  while [ -z "$first_ns" ] && running && [ "$(elapsed)" -lt $((prepare_bound * 1000)) ]; do
    first_ns=$(awk '$1 == "drawn" { print $2; exit }' "$drawn")
    [ -n "$first_ns" ] || sleep 0.1
  done
  [ -n "$first_ns" ] || first_ns=$(awk '$1 == "drawn" { print $2; exit }' "$drawn")
  if [ -n "$first_ns" ]; then
    now_ns=$(mono_ns)
    start_ms=$(($(now_ms) - (now_ns - first_ns) / 1000000))
    pass "scripts/run prepared the world and the client showed its window $(((first_ns - start_ns) / 1000000)) ms after the start"
    start_ns=$first_ns
  else
    fail "the client showed no window within ${prepare_bound} s of scripts/run's start$(ended_note)"
  fi
fi

# The frame and the map, polled on the reports until both are there, the bound passes or the
# client ends.
frame_ms="" map_ms=""
bound_ms=$(( (map_bound > frame_bound ? map_bound : frame_bound) * 1000 ))
while :; do
  if [ "$mode" = native ] && [ -z "$frame_ms" ]; then frame_ms=$(world_frame_ms); fi
  if [ -z "$map_ms" ] && map_entered; then map_ms=$(elapsed); fi
  if { [ "$mode" = wine ] || [ -n "$frame_ms" ]; } && [ -n "$map_ms" ]; then break; fi
  running || break
  [ "$(elapsed)" -lt "$bound_ms" ] || break
  sleep 0.2
done
if [ "$mode" = native ]; then
  if [ -n "$frame_ms" ] && [ "$frame_ms" -le $((frame_bound * 1000)) ]; then
    pass "the first frame on the world drawn ${frame_ms} ms after the start"
  elif [ -n "$frame_ms" ]; then
    fail "the first frame on the world came ${frame_ms} ms after the start, later than ${frame_bound} s"
  else
    fail "no frame on the world within ${frame_bound} s$(ended_note) ($(wc -l <"$drawn") drawings reported)"
  fi
fi
map_ms=${map_ms:-}
if [ -z "$map_ms" ] && map_entered; then map_ms=$(elapsed); fi
if [ -n "$map_ms" ] && [ "$map_ms" -le $((map_bound * 1000)) ]; then
  pass "a map entered (the trace's map line) by ${map_ms} ms"
else
  fail "no map entered within ${map_bound} s$(ended_note)"
fi

# The session: the client keeps running (natively, drawing) until SESSION_SECONDS.
while running && [ "$(elapsed)" -lt $((alive_at * 1000)) ]; do sleep 0.5; done
if running; then
  if [ "$mode" = native ]; then
    last=$(last_drawing_ms)
    if [ -n "$last" ] && [ $((alive_at * 1000 - last)) -le 2000 ]; then
      pass "still running and drawing ${alive_at} s after the start"
    else
      fail "still running ${alive_at} s after the start, but its last drawing was at ${last:-no} ms"
    fi
  else
    pass "still running ${alive_at} s after the start"
  fi
else
  fail "the client ended before ${alive_at} s of the session"
fi

# The failures the trace reports (a module's creation, the chat window, a table).
if [ -f "$trace" ]; then
  bad=$(grep -aniE 'fail|error' "$trace" | head -n 5)
  if [ -z "$bad" ]; then pass "no failure in the trace"; else fail "the trace reports a failure: $bad"; fi
else
  fail "no trace ($trace)"
fi

# Closing, as a user would.
if running; then
  if [ "$mode" = native ]; then
    kill -TERM "$pid"
  else
    (cd "$run" && "${WINE:-wine}" taskkill /im VRDNGame.exe </dev/null >"$run/taskkill.out" 2>&1) || true
  fi
  close_start=$(now_ms)
  while running && [ $(($(now_ms) - close_start)) -lt $((close_bound * 1000)) ]; do sleep 0.2; done
  if running; then
    fail "the client did not end within ${close_bound} s of the close: killed"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  else
    wait "$pid"; rc=$?
    if [ "$rc" -eq 0 ]; then pass "closed cleanly (exit status 0)"; else fail "closed with exit status $rc"; fi
  fi
else
  wait "$pid"; rc=$?
  fail "it ended on its own, exit status $rc"
fi

others=$(grep -av '^== ' "$err" | head -n 20)
if [ -z "$others" ]; then
  pass "nothing on standard error beyond scripts/run's steps"
else
  fail "its standard error: $others"
fi
if [ "$failed" -gt 0 ]; then
  echo "---- $label: the end of its output ($out):"; tail -n 20 "$out"
  echo "---- $label: the end of its trace ($trace):"; tail -n 20 "$trace" 2>/dev/null | iconv -f GBK -t UTF-8 -c
fi
echo "$label: $passed passed, $failed failed, 0 skipped"
[ "$failed" -eq 0 ]
