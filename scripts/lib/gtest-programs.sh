# Runs a list of GoogleTest programs and judges each by what it printed, not by its exit
# status alone. Sourced by scripts/test and scripts/lib/wine-tests.sh.
#
#   run_gtest_programs LABEL LIST DIR PARALLEL [RUNNER...]
#
# LIST names one program a line (file names in DIR); each runs in DIR as
# `RUNNER... ./PROGRAM --gtest_brief=1`, standard input from /dev/null, at most PARALLEL at
# once, each ended after GTEST_PROGRAM_TIMEOUT seconds (default 1200). GTEST_SHARDS splits
# long programs into processes that run side by side: "NAME=N ..." runs program NAME as N
# shards (GoogleTest's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), each judged and reported as
# a program of its own ("NAME [k/N]"), the shards together running every test once; the
# longest programs of a list go first. GTEST_ONE_AT_A_TIME names programs ("NAME ...") that
# never run beside each other (each waits for the one before to end; the rest of the list goes
# on beside them): where they share state outside their processes, such as the pointer of one
# display. A program passes only
# when it exits 0 and its closing summary adds up (tests ran = passed + failed + skipped, at
# least one test ran, none failed); any other program counts as one failed test more than
# the failures it reported. Prints one line per program as it ends (followed by the names of
# the tests it skipped), the output of every program that did not pass, and finally
# "LABEL: N passed, N failed, N skipped".
# Returns non-zero when the list is missing or empty, DIR does not exist, or anything failed.
# The totals are left in GTEST_PASSED, GTEST_FAILED and GTEST_SKIPPED.

# gtest_summary FILE: prints "ran passed failed skipped" from a program's output, or nothing
# when the output has no closing summary.
gtest_summary() {
  tr -d '\r' <"$1" | awk '
    /^\[==========\] [0-9]+ tests? from .* ran\./ { ran = $2; seen = 1 }
    seen && /^\[  PASSED  \] [0-9]+ tests?\./ { passed = $4 }
    seen && /^\[  SKIPPED \] [0-9]+ tests?[,.]/ { skipped = $4 }
    seen && /^\[  FAILED  \] [0-9]+ tests?, listed below:/ { failed = $4 }
    END { if (seen) printf "%d %d %d %d\n", ran, passed, failed, skipped }'
}

# gtest_skipped FILE: the names of the tests a program's closing summary lists as skipped.
gtest_skipped() {
  tr -d '\r' <"$1" | awk '
    /^\[==========\] [0-9]+ tests? from .* ran\./ { seen = 1 }
    seen && /^\[  SKIPPED \] [^0-9 ]/ { print $4 }'
}

run_gtest_programs() {
  local label=$1 list=$2 dir=$3 parallel=$4
  shift 4
  GTEST_PASSED=0; GTEST_FAILED=0; GTEST_SKIPPED=0
  if [ ! -d "$dir" ]; then
    echo "$label: the folder $dir does not exist"
    echo "$label: 0 passed, 1 failed, 0 skipped"; GTEST_FAILED=1; return 1
  fi
  local programs=()
  if [ -f "$list" ]; then mapfile -t programs < <(grep -v '^[[:space:]]*$' "$list"); fi
  if [ ${#programs[@]} -eq 0 ]; then
    echo "$label: the list of test programs $list is missing or empty"
    echo "$label: 0 passed, 1 failed, 0 skipped"; GTEST_FAILED=1; return 1
  fi
  [ "$parallel" -ge 1 ] 2>/dev/null || parallel=1

  # The jobs: a program of the list, or one shard of a program GTEST_SHARDS splits; those
  # split go first, as the longest of the list.
  local names=() shard_of=() shards_of=() entry p n k
  local -A split=()
  for entry in ${GTEST_SHARDS:-}; do
    p=${entry%%=*}; n=${entry#*=}
    [ "$p" != "$entry" ] && [ "$n" -ge 2 ] 2>/dev/null && split[$p]=$n
  done
  for p in "${programs[@]}"; do
    [ -n "${split[$p]:-}" ] || continue
    for ((k = 0; k < split[$p]; k++)); do names+=("$p"); shard_of+=("$k"); shards_of+=("${split[$p]}"); done
  done
  for p in "${programs[@]}"; do
    [ -z "${split[$p]:-}" ] || continue
    names+=("$p"); shard_of+=(0); shards_of+=(1)
  done
  programs=("${names[@]}")
  # A job's name in the report.
  job_name() {
    if [ "${shards_of[$1]}" -gt 1 ]; then echo "${programs[$1]} [$((shard_of[$1] + 1))/${shards_of[$1]}]"
    else echo "${programs[$1]}"; fi
  }

  local -A alone=()
  for p in ${GTEST_ONE_AT_A_TIME:-}; do alone[$p]=1; done

  local work i running=0
  work=$(mktemp -d)
  # One job: its output, exit status and seconds taken land in the work folder.
  run_one() {
    local start=$SECONDS rc
    local -a shard_env=()
    if [ "${shards_of[$i]}" -gt 1 ]; then
      shard_env=(env GTEST_TOTAL_SHARDS="${shards_of[$i]}" GTEST_SHARD_INDEX="${shard_of[$i]}")
    fi
    (cd "$dir" && exec "${shard_env[@]}" timeout -k 30 "${GTEST_PROGRAM_TIMEOUT:-1200}" "$@" "./${programs[$i]}" --gtest_brief=1) \
      </dev/null >"$work/$i.out" 2>&1
    rc=$?
    echo "$rc $((SECONDS - start))" >"$work/$i.rc"
  }
  local -A reported=()
  report_finished() {
    local j rc secs sum
    for j in "${!programs[@]}"; do
      [ -f "$work/$j.rc" ] && [ -z "${reported[$j]:-}" ] || continue
      reported[$j]=1
      read -r rc secs <"$work/$j.rc"
      sum=$(gtest_summary "$work/$j.out")
      if [ -n "$sum" ]; then
        set -- $sum
        printf '%s: %-28s %5d passed, %d failed, %d skipped (%ss, exit %s)\n' \
          "$label" "$(job_name "$j")" "$2" "$3" "$4" "$secs" "$rc"
        [ "$4" -eq 0 ] || gtest_skipped "$work/$j.out" | sed "s/^/$label:   skipped: /"
      else
        printf '%s: %-28s no test summary (%ss, exit %s)\n' "$label" "$(job_name "$j")" "$secs" "$rc"
      fi
    done
  }
  # The next job to start: the first still waiting, passing over a program of
  # GTEST_ONE_AT_A_TIME while another of them runs (its slot goes to the rest meanwhile).
  local -a waiting=("${!programs[@]}")
  local alone_job=-1 k
  while [ ${#waiting[@]} -gt 0 ]; do
    if [ $running -ge "$parallel" ]; then
      wait -n; running=$((running - 1)); report_finished
    fi
    local alone_busy=0
    [ "$alone_job" -ge 0 ] && [ ! -f "$work/$alone_job.rc" ] && alone_busy=1
    i=-1
    for k in "${!waiting[@]}"; do
      if [ $alone_busy -eq 0 ] || [ -z "${alone[${programs[${waiting[$k]}]}]:-}" ]; then
        i=${waiting[$k]}; unset 'waiting[k]'; waiting=("${waiting[@]}"); break
      fi
    done
    if [ "$i" -lt 0 ]; then
      wait -n; running=$((running - 1)); report_finished; continue
    fi
    [ -z "${alone[${programs[$i]}]:-}" ] || alone_job=$i
    run_one "$@" &
    running=$((running + 1))
  done
  wait; report_finished

  local rc secs sum ran passed failed skipped bad status=0
  for i in "${!programs[@]}"; do
    read -r rc secs <"$work/$i.rc"
    sum=$(gtest_summary "$work/$i.out")
    bad=""
    if [ -z "$sum" ]; then
      bad="it ended without GoogleTest's summary"; ran=0; passed=0; failed=0; skipped=0
    else
      read -r ran passed failed skipped <<<"$sum"
      if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ]; then bad="it was ended after ${GTEST_PROGRAM_TIMEOUT:-1200}s"
      elif [ "$failed" -gt 0 ]; then bad="tests failed"
      elif [ "$rc" -ne 0 ]; then bad="it exited with $rc"
      elif [ "$ran" -eq 0 ]; then bad="it ran no test"
      elif [ $((passed + failed + skipped)) -ne "$ran" ]; then bad="its summary does not add up"
      fi
    fi
    GTEST_PASSED=$((GTEST_PASSED + passed))
    GTEST_SKIPPED=$((GTEST_SKIPPED + skipped))
    GTEST_FAILED=$((GTEST_FAILED + failed))
    if [ -n "$bad" ]; then
      status=1
      [ "$failed" -gt 0 ] || GTEST_FAILED=$((GTEST_FAILED + 1))
      echo "---- $label: $(job_name "$i") did not pass: $bad (exit $rc); the end of its output:"
      tr -d '\r' <"$work/$i.out" | grep -v '^\[       OK \]' | tail -n 80
    fi
  done
  rm -rf "$work"
  echo "$label: $GTEST_PASSED passed, $GTEST_FAILED failed, $GTEST_SKIPPED skipped"
  return $status
}
