#!/usr/bin/env bash
# The programs' peak resident memory on the images made against the reader's walks (every shape
# of make_hostile_image, and full disks, at 1, 8 and 64 MiB): at most 2 bytes a byte of image
# plus 64 MiB, whatever the shape; read through a pipe, the image once more. Each run's largest
# resident set comes from GNU time, so the figures do not depend on the machine's load.
# Usage: memory_bound_test.sh MAKE_HOSTILE_IMAGE D88LS D88GET D88EXTRACT [MIB...]
#   MIB: the sizes, by default 1 8 64.
set -uo pipefail
maker=$1
lister=$(realpath -- "$2")
getter=$(realpath -- "$3")
extractor=$(realpath -- "$4")
shift 4
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1 8 64)
# A wrapped run (Wine) measures the wrapper, not the program.
[ -z "${D88EXTRACT_WRAPPER:-}" ] || { echo "skipped: a wrapped run's memory is the wrapper's"; exit 77; }
/usr/bin/time -f %M true >/dev/null 2>&1 || { echo "skipped: no GNU time at /usr/bin/time"; exit 77; }

readonly kAllowanceKb=$((64 * 1024))  # the 64 MiB for files and the program's own
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
failed=0
runs=0

# Runs the program words $3... on image $2 ("file" or "pipe": $1) in an empty folder, and
# prints its peak resident set in KiB; prints nothing when the program did not run or
# could not read the image (status 2 or more).
peak() {
  local how=$1 image=$2
  shift 2
  rm -rf -- "$work/out"
  mkdir "$work/out"
  if [ "$how" = file ]; then
    (cd "$work/out" && /usr/bin/time -f %M -o "$work/kb" "$@" "$image" >/dev/null 2>&1)
  else
    (cd "$work/out" && cat -- "$image" | /usr/bin/time -f %M -o "$work/kb" "$@" /dev/stdin \
      >/dev/null 2>&1)
  fi
  [ $? -le 1 ] || return
  # time writes a line of the status before the figure when the status is not 0.
  tail -n 1 "$work/kb"
}

for size in "${sizes[@]}"; do
  for shape in full shared staggered disks scattered spine claims overlap; do
    image=$work/$shape-$size.d88
    "$maker" "$shape" "$size" "$image" >/dev/null || { echo "make_hostile_image $shape $size failed"; exit 1; }
    bytes=$(stat -c %s -- "$image")
    for how in file pipe; do
      held=0
      [ "$how" = file ] || held=$bytes
      limit=$(((2 * bytes + held) / 1024 + kAllowanceKb))
      for program in "$lister -a" "$lister --tracks -a" "$getter -a -p" "$extractor"; do
        read -r -a words <<<"$program"
        kb=$(peak "$how" "$image" "${words[@]}")
        runs=$((runs + 1))
        if ! [[ "$kb" =~ ^[0-9]+$ ]] || [ "$kb" -gt "$limit" ]; then
          echo "FAIL: ${words[0]##*/} ${words[*]:1} on $shape at $size MiB ($bytes bytes, $how): peak ${kb} KiB, limit $limit KiB"
          failed=$((failed + 1))
        else
          echo "ok: ${words[0]##*/} ${words[*]:1} on $shape at $size MiB ($how): peak $kb KiB of $limit"
        fi
      done
    done
    rm -f -- "$image"
  done
done
echo "$runs runs, $failed over the bound"
[ "$failed" -eq 0 ]
