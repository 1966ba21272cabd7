#!/usr/bin/env bash
# Runs fuzz_reader, fuzz_walks, fuzz_run and fuzz_report of the `fuzz` preset side by side for
# SECONDS each (default 60), each on its own corpus in build/fuzz/corpus/, which starts from the
# generated seeds and keeps what the runs add. Further arguments go to every fuzzer as they are
# (say, -fork=4).
#
# Exits with status 1 when any target reports a finding (a crash, a sanitizer report, a
# failed check, a leak, a timeout); the input that caused it is kept in build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
[ $# -gt 0 ] && shift
build=$PWD/build/fuzz
[ -x "$build/bin/fuzz_reader" ] && [ -x "$build/bin/fuzz_walks" ] && [ -x "$build/bin/fuzz_run" ] &&
  [ -x "$build/bin/fuzz_report" ] || {
  echo "build the fuzz targets first: cmake --preset fuzz && cmake --build --preset fuzz" >&2
  exit 2
}

mkdir -p "$build/findings"
pids=()
targets=(fuzz_reader fuzz_walks fuzz_run fuzz_report)
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target"
  # Run from the build tree: libFuzzer writes its job logs into the current directory.
  (cd "$build" && exec "$build/bin/$target" -max_total_time="$seconds" -timeout=5 \
     -max_len=262144 -rss_limit_mb=4096 -print_final_stats=1 \
     -artifact_prefix="$build/findings/$target-" "$@" \
     "$build/corpus/$target" "$build/fuzz/seeds") >"$build/$target.log" 2>&1 &
  pids+=($!)
done

passed=0
failed=0
for i in "${!targets[@]}"; do
  log=$build/${targets[$i]}.log
  if wait "${pids[$i]}"; then
    passed=$((passed + 1))
    echo "${targets[$i]}: no finding in ${seconds} s; $(grep -E '^#[0-9]+' "$log" | tail -n 1)"
  else
    failed=$((failed + 1))
    echo "${targets[$i]}: FINDING (log $log, inputs in $build/findings/)"
    tail -n 80 "$log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
