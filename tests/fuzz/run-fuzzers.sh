#!/usr/bin/env bash
# Runs every harness of a fuzz build: first once over each input of its committed corpus (the
# regression inputs at full size, each within a few seconds), then for a fixed time from that
# corpus. Stops at the first finding, whose input is saved under <build>/fuzz-work/. Prints the
# executions of each timed run at the end.
#   bash tests/fuzz/run-fuzzers.sh [build-dir] [seconds-per-harness]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build_dir="${1:-build/fuzz}"
seconds="${2:-60}"
work="$build_dir/fuzz-work"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

summary=()
for corpus in "$here"/corpus/*/; do
  name="$(basename "$corpus")"
  harness="$build_dir/tests/fuzz/$name"
  [ -x "$harness" ] || { echo "missing harness $harness" >&2; exit 1; }
  rm -rf "${work:?}/$name"
  mkdir -p "$work/$name"

  echo "-- $name: corpus"
  if ! "$harness" -timeout=5 -artifact_prefix="$work/$name-" "$corpus"* >"$work/$name-corpus.log" 2>&1; then
    tail -n 60 "$work/$name-corpus.log"
    echo "finding in $name (corpus run)" >&2
    exit 1
  fi
  grep -E '^Executed' "$work/$name-corpus.log" | sed "s|$corpus||"

  echo "-- $name: ${seconds} s"
  log="$work/$name.log"
  if ! "$harness" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=4096 \
       -print_final_stats=1 -artifact_prefix="$work/$name-" "$work/$name" "$corpus" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "finding in $name, input saved under $work/" >&2
    exit 1
  fi
  grep -E 'DONE|stat::' "$log" || true
  summary+=("$(printf '%-24s %12s executions in %s s' "$name" \
    "$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")" "$seconds")")
done

echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
