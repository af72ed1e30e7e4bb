# The libFuzzer targets of tests/fuzz (built by the fuzz preset) and their seed folders under
# tests/fuzz/seeds, shared by scripts/test and scripts/fuzz; and fuzz_one, which runs one.
FUZZ_TARGETS=(
  raster_rle_fuzz:rle raster_bmp_fuzz:bmp pictures_sfp_fuzz:sfp pictures_mfp_fuzz:mfp pictures_msp_fuzz:msp
  pilot_session_fuzz:ses map_fuzz:map script_fuzz:scp thing_fuzz:thing
  record_fuzz:rcf pack_fuzz:fsp profile_fuzz:ini launch_fuzz:launch archive_fuzz:archive
  framesort_fuzz:framesort mask_fuzz:mask clientworld_fuzz:world config_fuzz:config item_fuzz:item
  viewrecords_fuzz:viewrec particle_fuzz:particle
)

# fuzz_one TARGET:SEEDS SECONDS: runs the target for that long on its corpus
# (build/fuzz/corpus-SEEDS, where libFuzzer adds what it finds) over its seeds, which stay as
# they are. Its output goes to build/fuzz/TARGET.log, a crash's input to
# build/fuzz/artifacts/TARGET-*; prints "TARGET SECONDS RUNS COVERAGE CRASHES" and answers
# non-zero on a crash, a leak or a sanitizer report.
fuzz_one() {
  local t=${1%%:*} kind=${1##*:} seconds=$2
  local corpus="$ROOT/build/fuzz/corpus-$kind" logf="$ROOT/build/fuzz/$t.log"
  mkdir -p "$corpus" "$ROOT/build/fuzz/artifacts"
  local rc=0
  "$ROOT/build/fuzz/bin/$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 \
    -artifact_prefix="$ROOT/build/fuzz/artifacts/$t-" "$corpus" "$ROOT/tests/fuzz/seeds/$kind" \
    </dev/null >"$logf" 2>&1 || rc=$?
  local runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\).*/\1/p' "$logf" | tail -n 1)
  cov=$(sed -n 's/.* cov: \([0-9]*\) .*/\1/p' "$logf" | tail -n 1)
  printf '%s %s %s %s %s\n' "$t" "$seconds" "${runs:-0}" "${cov:-0}" "$([ $rc -eq 0 ] && echo 0 || echo 1)"
  return $rc
}
