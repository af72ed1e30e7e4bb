# Shared set-up of scripts/test, scripts/run and scripts/bench: the packages the project
# needs on a Debian machine, installed when missing.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
JOBS=$(nproc 2>/dev/null || echo 2)

# Every package the build, the tests and the client need.
PACKAGES=(
  cmake ninja-build g++ gcc make pkg-config ccache
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libstb-dev libpixman-1-dev
  clang libclang-rt-14-dev lld
  g++-mingw-w64-x86-64 g++-mingw-w64-i686 gcc-mingw-w64-x86-64 gcc-mingw-w64-i686
  wine64 xvfb xauth
  fonts-wqy-microhei
)

log() { printf '== %s\n' "$*" >&2; }

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  log "installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure_build PRESET: configures (once) and builds one preset's targets.
configure_build() {
  local preset=$1
  if [ ! -f "$ROOT/build/$preset/build.ninja" ]; then
    cmake --preset "$preset" -S "$ROOT" >/dev/null || return 1
  fi
  # The build preset names the targets (CMakePresets.json).
  (cd "$ROOT" && cmake --build --preset "$preset" -j "$JOBS")
}

# The compiler cache outlives the clone: ccache's own folder (~/.cache/ccache) unless
# CCACHE_DIR says otherwise. The build makes its keys independent of the tree's folder
# (cmake/ClientBuild.cmake), so another clone elsewhere hits the same entries.

# Stage times: `stage NAME` ends the running stage and starts NAME; `stage_times` ends the
# last one and prints every stage's wall time and processor time (user and system, of the
# programs the stage ran) and the totals since the script started.
SCRIPT_START=$SECONDS
STAGE_NAMES=()
STAGE_SECS=()
STAGE_CPU=()
_stage_name=""
_stage_start=0
_stage_cpu0=0
CLK_TCK=$(getconf CLK_TCK 2>/dev/null || echo 100)
# Processor seconds of this shell's finished child processes (and theirs).
children_cpu() {
  local f
  read -r -a f </proc/$$/stat
  # Fields after the program's name, which stands in parentheses and may hold spaces.
  local rest=${f[*]}
  rest=${rest##*) }
  read -r -a f <<<"$rest"
  echo $(((f[13] + f[14]) / CLK_TCK))
}
SCRIPT_CPU0=$(children_cpu)
fmt_secs() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
stage_end() {
  if [ -n "$_stage_name" ]; then
    local secs=$((SECONDS - _stage_start)) cpu=$(($(children_cpu) - _stage_cpu0))
    STAGE_NAMES+=("$_stage_name"); STAGE_SECS+=("$secs"); STAGE_CPU+=("$cpu")
    log "$_stage_name: $(fmt_secs "$secs") (processor $(fmt_secs "$cpu"))"
    _stage_name=""
  fi
}
stage() {
  stage_end
  _stage_name=$1; _stage_start=$SECONDS; _stage_cpu0=$(children_cpu)
  log "$1"
}
stage_times() {
  stage_end
  local i w=12
  for i in "${!STAGE_NAMES[@]}"; do [ ${#STAGE_NAMES[$i]} -le $w ] || w=${#STAGE_NAMES[$i]}; done
  printf '%-*s %9s %11s\n' $((w + 2)) "stage times:" "wall" "processor"
  for i in "${!STAGE_NAMES[@]}"; do
    printf '  %-*s %9s %11s\n' $w "${STAGE_NAMES[$i]}" "$(fmt_secs "${STAGE_SECS[$i]}")" "$(fmt_secs "${STAGE_CPU[$i]}")"
  done
  printf '  %-*s %9s %11s\n' $w "total" "$(fmt_secs $((SECONDS - SCRIPT_START)))" \
    "$(fmt_secs $(($(children_cpu) - SCRIPT_CPU0)))"
}

# The compiler cache's hits and misses between two calls: `ccache_mark` remembers the
# counters, `ccache_line` prints one line with the hit rate since then.
ccache_counts() {
  command -v ccache >/dev/null || { echo "0 0"; return; }
  ccache --print-stats 2>/dev/null | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { h += $2 }
    $1 == "cache_miss" { m += $2 }
    END { printf "%d %d\n", h, m }'
}
ccache_mark() { read -r _ccache_hits0 _ccache_misses0 < <(ccache_counts); }
ccache_line() {
  local h m
  read -r h m < <(ccache_counts)
  h=$((h - ${_ccache_hits0:-0})); m=$((m - ${_ccache_misses0:-0}))
  local dir
  dir=$(ccache -k cache_dir 2>/dev/null || echo "${CCACHE_DIR:-?}")
  if [ $((h + m)) -gt 0 ]; then
    echo "ccache: $h hits, $m misses, $(awk -v h="$h" -v m="$m" 'BEGIN { printf "%.1f", 100 * h / (h + m) }')% hit rate ($dir)"
  else
    echo "ccache: no compilation went through the cache ($dir)"
  fi
}
