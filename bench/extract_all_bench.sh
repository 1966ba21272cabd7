#!/usr/bin/env bash
# The batch script against the floor of a batch of one process per image: 1,000 copies of the
# benchmarks' full disk in ten folders, extracted by d88extract-all -q -j J, and by
# `find ... -print0 | xargs -0 -P J` running d88extract alone in a folder of its own per image
# (made with mkdir -p, its listing saved beside it), the same J. Each round runs both, in
# alternating order, into fresh output folders; the medians of the wall times and their ratio
# are printed, the limit 2.5 beside it.
# Usage: extract_all_bench.sh EXTRACT_ALL BIN_DIR [ROUNDS [JOBS]]
#   BIN_DIR holds make_full_image, d88extract, d88get and d88ls; ROUNDS defaults to 5, JOBS to
#   the number of processors.
set -euo pipefail
script=$(cd -- "$(dirname -- "$1")" && pwd -P)/${1##*/}
bin=$(cd -- "$2" && pwd -P)
rounds=${3:-5}
jobs=${4:-$(nproc)}
readonly kImages=1000 kFolders=10 kLimit=2.5

work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
"$bin/make_full_image" "$work/full.d88"
mkdir "$work/src"
for ((folder = 0; folder < kFolders; folder++)); do
  mkdir "$work/src/folder-$folder"
  for ((i = 0; i < kImages / kFolders; i++)); do
    cp "$work/full.d88" "$work/src/folder-$folder/disk-$i.d88"
  done
done

run_script() {
  local status=0
  D88GET="$bin/d88get" D88LS="$bin/d88ls" "$script" -q -j "$jobs" "$work/src" "$1" \
    2>"$work/script-messages" || status=$?
  local expected="${script##*/}: $kImages images extracted, 0 failed,"
  expected+=" 0 with files not extracted in full, 0 with no disk of this layout"
  if [ $status -ne 0 ] || [ "$(cat "$work/script-messages")" != "$expected" ]; then
    echo "the script's run failed (status $status):" >&2
    cat "$work/script-messages" >&2
    exit 1
  fi
}

run_floor() {
  # $0: the output folder, $1: the source folder, $2: d88extract, $3: the image.
  find "$work/src" -type f -name '*.d88' -print0 |
    xargs -0 -P "$jobs" -n 1 sh -c 'folder="$0/${3#"$1"/}" && mkdir -p -- "$folder" &&
      cd -- "$folder" && exec "$2" "$3" >"$folder.list"' \
      "$1" "$work/src" "$bin/d88extract" 2>"$work/floor-messages" ||
    { echo "the floor's run failed:" >&2; head -n 5 "$work/floor-messages" >&2; exit 1; }
}

# Runs $1 into a fresh folder and prints its wall time in microseconds.
timed() {
  rm -rf -- "$work/out"
  sync
  local start=${EPOCHREALTIME/./} end
  "$1" "$work/out"
  end=${EPOCHREALTIME/./}
  [ "$(find "$work/out" -type f -path '*/disk-*.d88/*' | wc -l)" -eq $((kImages * 40)) ] ||
    { echo "$1 did not write every file" >&2; exit 1; }
  echo $((end - start))
}

script_times=()
floor_times=()
for ((round = 0; round < rounds; round++)); do
  if ((round % 2 == 0)); then
    script_times+=("$(timed run_script)")
    floor_times+=("$(timed run_floor)")
  else
    floor_times+=("$(timed run_floor)")
    script_times+=("$(timed run_script)")
  fi
done

median() {
  printf '%s\n' "$@" | sort -n |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
script_median=$(median "${script_times[@]}")
floor_median=$(median "${floor_times[@]}")
echo "d88extract-all on $kImages images, -j $jobs, $rounds rounds, interleaved (wall time, median)"
for ((round = 0; round < rounds; round++)); do
  awk -v r=$((round + 1)) -v s="${script_times[round]}" -v f="${floor_times[round]}" \
    'BEGIN { printf "  round %d: %.3f s against %.3f s, %.3f\n", r, s / 1e6, f / 1e6, s / f }'
done
awk -v s="$script_median" -v f="$floor_median" -v limit=$kLimit 'BEGIN {
  printf "d88extract-all                      %8.3f s\n", s / 1e6
  printf "find | xargs -P, d88extract alone   %8.3f s\n", f / 1e6
  printf "ratio                               %8.3f  (limit %.1f: %s)\n", s / f, limit,
         (s / f <= limit) ? "met" : "MISSED"
}'
