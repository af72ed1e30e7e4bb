#!/usr/bin/env bash
# Starts the Windows client program of a build (BUILD/bin/VRDNGame.exe, beside the modules it
# loads) under Wine in a run folder holding a demo world, as the desktop launcher starts it,
# and holds the session to what scripts/lib/client-session.sh checks: a map entered, 30 s of
# running, closed by `taskkill /im VRDNGame.exe` (WM_CLOSE to its window, as a user ends it
# from the command line) with exit status 0 and nothing on standard error. Needs an X display
# (scripts/test runs it under xvfb-run). Arguments: the build folder, the run folder.
set -uo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
source "$here/wine-env.sh"
if [ $# -ne 2 ] || [ ! -f "$1/bin/VRDNGame.exe" ] || [ ! -d "$2" ]; then
  echo "session (wine): no client program ${1:-(no build folder)}/bin/VRDNGame.exe or no run folder ${2:-}"
  echo "session (wine): 0 passed, 1 failed, 0 skipped"
  exit 1
fi
build=$(cd "$1" && pwd)
run=$(cd "$2" && pwd)
wine_start "$build"
status=0
"$here/client-session.sh" "session (wine)" wine "$run" "$WINE" "$build/bin/VRDNGame.exe" -h VardaLaunchToken18 || status=1
wine_stop
exit $status
