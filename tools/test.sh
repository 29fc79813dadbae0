#!/usr/bin/env bash
# Sets the machine up, checks that every source is formatted as clang-format
# makes it, then builds and runs every test: the concurrency tests
# under ThreadSanitizer, the core's, the VM's and the jobs' tests on the
# engine's own allocator, and all tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzz targets beside them on the same
# libraries for one fixed budget shared among them. Prints how long each stage took and the total, so
# every change sees what it costs.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
start=$(date +%s.%N)
times=()

# stage NAME COMMAND...: runs the command and records its wall time.
stage() {
  local name=$1
  shift
  local begin
  begin=$(date +%s.%N)
  echo "== $name"
  "$@"
  times+=("$(awk -v b="$begin" -v e="$(date +%s.%N)" -v n="$name" 'BEGIN { printf "%-30s %7.1f s", n, e - b }')")
}

# The table, also when a stage fails.
summary() {
  local status=$?
  # Tests left running by a stage that failed end with the run.
  local entry
  for entry in "${pending[@]}"; do
    kill "${entry%% *}" 2>/dev/null || true
  done
  echo
  echo "== Stage times ($jobs jobs)"
  printf '%s\n' "${times[@]}"
  awk -v b="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%-30s %7.1f s\n", "total", e - b }'
  # CPU time of everything this script ran: user and system. The builtin
  # writes to a file, as a pipe would run it in a subshell of its own.
  local cpu
  cpu=$(mktemp)
  times >"$cpu"
  awk 'NR == 2 { printf "%-30s %s user, %s system\n", "cpu", $1, $2 }' "$cpu"
  rm -f "$cpu"
  return $status
}
trap summary EXIT

stage setup bash tools/setup.sh
# Every source as clang-format makes it, before anything is built.
stage format bash tools/format-check.sh

quiet() { "$@" >/dev/null; }

# Mesa's software renderer starts a drawing thread for each processor of the
# machine, whatever share of it the run has, and hands every frame's tiles to
# them. Here every core already runs a test of its own, so the hand-overs only
# cost: each program draws on its own thread (a choice set outside stands).
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}"

# Each test executable runs as one CTest test here: starting a sanitized
# process per test case cost more than the cases themselves.
#
# A tree's tests run in the background while the next tree is configured and
# built, so the machine stays busy while tests wait on their display server
# or their child processes; their output is printed when they end, and a
# failure stops the run there. The concurrency tests run in the foreground,
# with the machine to themselves: their threads hand work to each other
# (some by spinning), and beside a build on two cores each hand-over waits
# for a time slice. They run before the tree's other tests, but for the last
# tree's: those start beside the previous tree's, and its concurrency tests
# end the run.
pending=()
wait_tests() {
  local status=0 entry log
  for entry in "${pending[@]}"; do
    log=${entry#* }
    wait "${entry%% *}" || status=$?
    cat "$log"
    times+=("$(cat "$log.time")")
    rm -f "$log" "$log.time"
  done
  pending=()
  return $status
}

# background PRESET: runs the tree's tests but its concurrency tests in the
# background.
background() {
  local preset=$1 log
  log=$(mktemp)
  (
    begin=$(date +%s.%N)
    status=0
    echo "== $preset tests" >"$log"
    # The tests' output goes to a JUnit file too (the last tree's concurrency
    # tests rewrite LastTest.log meanwhile): the fuzz rates are read there.
    ctest --preset "$preset" -j "$jobs" -LE concurrency --no-tests=ignore \
      --output-junit "$PWD/build/$preset/Testing/background.xml" --test-output-size-passed 1048576 >>"$log" 2>&1 ||
      status=$?
    awk -v b="$begin" -v e="$(date +%s.%N)" -v n="$preset tests" \
      'BEGIN { printf "%-30s %7.1f s (in the background)", n, e - b }' >"$log.time"
    exit $status
  ) &
  pending+=("$! $log")
}

# concurrency PRESET: the tree's concurrency tests, in the foreground.
concurrency() {
  stage "$1 concurrency tests" ctest --preset "$1" -j "$jobs" -L concurrency --no-tests=ignore
}

# tree PRESET [last]: configures and builds the tree and runs its tests.
tree() {
  local preset=$1
  stage "$preset configure" quiet cmake --preset "$preset" -DIRONVALE_TEST_WHOLE_EXECUTABLES=ON
  stage "$preset build" cmake --build --preset "$preset" -j "$jobs"
  if [ "${2:-}" = last ]; then
    background "$preset"
    wait_tests
    concurrency "$preset"
  else
    wait_tests
    concurrency "$preset"
    background "$preset"
  fi
}

# The sanitizer tree's background tests as JUnit, their output kept.
sanitize_junit=build/sanitize/Testing/background.xml

# One line per fuzz target from the sanitizer tree's test output: libFuzzer's
# closing "Done N runs in S second(s)", seeds included, and the executions per
# second.
fuzz_rates() {
  local log=$sanitize_junit
  [ -f "$log" ] || return 0
  echo "== fuzz executions per second"
  awk '/<testcase name="/ { split($0, part, "\""); name = part[2]; sub(/^fuzz\./, "", name) }
       /^Done [0-9]+ runs in [0-9]+ second/ {
         printf "%-26s %9d runs in %3d s %8.0f exec/s\n", name, $2, $5, ($5 > 0 ? $2 / $5 : $2)
       }' "$log"
}

# A sanitizer's report in the output of a test program that passed: a report
# raised while the program ends (LeakSanitizer's check stops its threads) can
# leave the program's own exit code standing. The run fails on it, naming the
# programs.
sanitizer_reports() {
  local log=$sanitize_junit
  [ -f "$log" ] || return 0
  local found
  found=$(awk '/<testcase name="/ { split($0, part, "\""); name = part[2] }
               /==[0-9]+==ERROR: (AddressSanitizer|LeakSanitizer)|: runtime error: / { print name; next }' "$log" | sort -u)
  [ -z "$found" ] && return 0
  echo "== sanitizer reports in the output of programs that passed"
  echo "$found"
  return 1
}

# The sanitizer tree comes last: its tests are the most work (the game's run
# among them), and ctest keeps both cores busy with them to the end.
tree tsan
tree default-ci
tree sanitize last
fuzz_rates
sanitizer_reports
