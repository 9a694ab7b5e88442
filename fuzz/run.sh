#!/usr/bin/env bash
# Runs the libFuzzer programs of a fuzz build, several at a time at the lowest priority, each
# on a working copy of its corpus (new inputs go there, never into the committed seeds), and
# prints each target's executions, coverage and outcome.
#
#   fuzz/run.sh [TARGET...]        default: every build-fuzz/bin/fuzz_*
#   FUZZ_SECONDS=60  time limit per target      FUZZ_RUNS=0  execution limit (0: none)
#   FUZZ_JOBS=4      targets at a time          FUZZ_BUILD=build-fuzz
# Logs: $FUZZ_BUILD/fuzz-logs/<target>.log; crashing inputs: $FUZZ_BUILD/fuzz-artifacts/<target>/.
# Exit status 1 when a target crashed or stopped early (interrupted, out of memory).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
runs=${FUZZ_RUNS:-0}
jobs=${FUZZ_JOBS:-4}

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for b in "$build"/bin/fuzz_*; do [ -x "$b" ] && targets+=("$(basename "$b")"); done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz/run.sh: no fuzz targets in $build/bin (run make fuzz)"; exit 2; }
mkdir -p "$build/fuzz-logs"
# Targets that write files (user defaults, caches) run on a memory file system when there is one:
# their flushes and syncs then cost nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

run_one() {
  local name=$1 seeds work art
  seeds=$(find "$root/fuzz" -type d -path "*/corpus/$name" | head -1)
  work="$build/corpus/$name"
  art="$build/fuzz-artifacts/$name"
  mkdir -p "$work" "$art"
  local limit=(-max_total_time="$seconds")
  [ "$runs" != 0 ] && limit+=(-runs="$runs")
  nice -n 19 "$build/bin/$name" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$art/" \
    "$work" ${seeds:+"$seeds"} >"$build/fuzz-logs/$name.log" 2>&1
  echo "$name $?"
}
export -f run_one
export root build seconds runs

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {}' >"$build/fuzz-logs/status" || true

failed=0
printf '%-28s %12s %8s %8s  %s\n' target executions cov ft outcome
for name in "${targets[@]}"; do
  log="$build/fuzz-logs/$name.log"
  status=$(awk -v n="$name" '$1 == n { print $2 }' "$build/fuzz-logs/status")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  outcome=ok
  if grep -qE '^==[0-9]+== ?ERROR|^SUMMARY: ' "$log"; then
    outcome="CRASH (see $log)"; failed=1
  elif [ "${status:-1}" != 0 ]; then
    outcome="stopped, status ${status:-?} (see $log)"; failed=1
  fi
  printf '%-28s %12s %8s %8s  %s\n' "$name" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$outcome"
done
exit $failed
