#!/usr/bin/env bash
# Extracts every D88 image below a folder, each into a folder of its own, several at once.
#
#   extract-all.sh [-j JOBS] SOURCE_DIR OUTPUT_DIR
#
# For each regular file SOURCE_DIR/PATH whose name ends in .d88 (any case), the tool runs in
# OUTPUT_DIR/PATH/ (a folder named after the image, extension and all, so no two images can
# share one) and its listing goes to OUTPUT_DIR/PATH.list. JOBS images are done at a time
# (default: the number of processors). Names travel NUL-terminated from find to xargs and are
# only ever quoted, so spaces, newlines, leading dashes and bytes of any character set are safe.
# Symbolic links are not followed, and OUTPUT_DIR is skipped when it lies inside SOURCE_DIR.
# Nothing is overwritten by a clash of names: should a source folder be called IMAGE.d88.list
# beside IMAGE.d88, the one of the two done second fails and is reported.
#
# The tool is $D88EXTRACT if set, else d88extract from PATH. Exit status: 0 when every image
# was extracted, 1 when the tool failed on some (each is named on standard error), 2 on a
# usage error.
set -euo pipefail

usage() {
  echo "usage: extract-all.sh [-j JOBS] SOURCE_DIR OUTPUT_DIR" >&2
  exit 2
}

jobs=$(nproc 2>/dev/null || echo 1)
while getopts 'j:' option; do
  case $option in
    j) jobs=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 2 ] || usage
case $jobs in '' | *[!0-9]* | 0) usage ;; esac

tool=${D88EXTRACT:-d88extract}
if [[ $tool == */* ]]; then
  tool=$(cd -- "$(dirname -- "$tool")" && pwd -P)/${tool##*/}
else
  tool=$(command -v -- "$tool") || { echo "extract-all.sh: $tool not found" >&2; exit 2; }
fi

# The absolute, physical path of a folder, whatever bytes its name holds (a trailing newline
# would be lost to a plain command substitution).
absolute_dir() {
  local path
  path=$(cd -- "$1" && pwd -P && echo .) || return 1
  path=${path%.}
  printf '%s' "${path%$'\n'}"
}

[ -d "$1" ] || { echo "extract-all.sh: $1: not a folder" >&2; exit 2; }
source_dir=$(absolute_dir "$1")
mkdir -p -- "$2"
output_dir=$(absolute_dir "$2")

# Runs the tool on one image (an absolute path below source_dir).
extract_one() {
  local tool=$1 source_dir=$2 output_dir=$3 image=$4
  local folder="$output_dir/${image#"$source_dir"/}"
  if mkdir -p -- "$folder" && (cd -- "$folder" && exec "$tool" "$image") >"$folder.list"; then
    return 0
  fi
  printf 'extract-all.sh: failed: %s\n' "$image" >&2
  return 1
}
export -f extract_one

# Paths from find start with source_dir, an absolute path: none can be taken for an option.
status=0
find "$source_dir" -samefile "$output_dir" -prune -o -type f -iname '*.d88' -print0 |
  xargs -0 -r -n 1 -P "$jobs" bash -c 'extract_one "$@"' extract-all.sh \
    "$tool" "$source_dir" "$output_dir" || status=$?
case $status in
  0) exit 0 ;;
  123) exit 1 ;;  # the tool failed on at least one image
  *) echo "extract-all.sh: find or xargs failed ($status)" >&2; exit 2 ;;
esac
