#!/usr/bin/env bash
# d88get against d88extract, whole processes, on the benchmarks' full disk (40 files): into a
# fresh folder, and over the 40 files where they already stand. Each measurement is RUNS runs of
# one program, one after another, each in a folder of its own (made empty beforehand, or holding
# the files of an earlier run); the two programs take turns, round by round, and each round's
# ratio is d88get's time over d88extract's. Prints each pair's median ratio beside its limit:
# 1.10 into a fresh folder, 1.15 over files that stand.
# Usage: get_vs_extract_bench.sh BIN_DIR [ROUNDS [RUNS]]
#   BIN_DIR holds make_full_image, d88extract and d88get; ROUNDS defaults to 21, RUNS to 40.
set -euo pipefail
bin=$(cd -- "$1" && pwd -P)
rounds=${2:-21}
runs=${3:-40}
readonly kFreshLimit=1.10 kStandingLimit=1.15

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
"$bin/make_full_image" "$work/full.d88"
image=$work/full.d88

# Makes RUNS empty folders under $1, or, with $2 = standing, folders that hold the 40 files.
prepare() {
  rm -rf -- "$1"
  mkdir -p -- "$1"
  local i
  for ((i = 0; i < runs; i++)); do
    mkdir "$1/$i"
    [ "$2" != standing ] || (cd "$1/$i" && "$bin/d88extract" "$image" >/dev/null)
  done
}

# Runs program $1 once in each folder under $2 and prints the wall time in microseconds.
timed() {
  local program=$1 folders=$2 i start end
  start=${EPOCHREALTIME/./}
  for ((i = 0; i < runs; i++)); do
    if [ "$program" = d88extract ]; then
      (cd "$folders/$i" && exec "$bin/d88extract" "$image" >/dev/null)
    else
      (cd "$folders/$i" && exec "$bin/d88get" "$image")
    fi
  done
  end=${EPOCHREALTIME/./}
  # Every run wrote the 40 files.
  [ "$(find "$folders" -type f | wc -l)" -eq $((runs * 40)) ] ||
    { echo "$program did not write every file" >&2; exit 1; }
  echo $((end - start))
}

median() {
  printf '%s\n' "$@" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for kind in fresh standing; do
  ratios=() gets=() extracts=()
  for ((round = 0; round < rounds; round++)); do
    prepare "$work/get" "$kind"
    prepare "$work/extract" "$kind"
    sync
    if ((round % 2 == 0)); then
      g=$(timed d88get "$work/get")
      e=$(timed d88extract "$work/extract")
    else
      e=$(timed d88extract "$work/extract")
      g=$(timed d88get "$work/get")
    fi
    gets+=("$g") extracts+=("$e")
    ratios+=("$(awk -v g="$g" -v e="$e" 'BEGIN { printf "%.4f", g / e }')")
  done
  limit=$kFreshLimit
  [ "$kind" = fresh ] || limit=$kStandingLimit
  awk -v kind="$kind" -v g="$(median "${gets[@]}")" -v e="$(median "${extracts[@]}")" \
    -v r="$(median "${ratios[@]}")" -v lo="$(printf '%s\n' "${ratios[@]}" | sort -g | head -1)" \
    -v hi="$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)" -v limit="$limit" \
    -v rounds="$rounds" -v runs="$runs" 'BEGIN {
    printf "%-9s d88get %7.2f ms  d88extract %7.2f ms a run  d88get / d88extract %.3f", kind,
           g / runs / 1000, e / runs / 1000, r
    printf " (%.3f to %.3f, %d rounds of %d runs; limit %.2f: %s)\n", lo, hi, rounds, runs,
           limit, (r <= limit) ? "met" : "MISSED"
  }'
done
