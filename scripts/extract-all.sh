#!/usr/bin/env bash
# Extracts every D88 image below a folder, each into a folder of its own, several at once.
# Installed as d88extract-all; scripts/extract-all.sh in the source tree.
#
#   d88extract-all [-j JOBS] SOURCE_DIR OUTPUT_DIR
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
# Each line the tool writes on standard error is passed on prefixed with the image's path. An
# image the tool fails on is named on standard error, and the folders and listing made for it
# are removed. The run ends with "N images extracted, M failed" on standard error.
#
# The tool is $D88EXTRACT if set, else d88extract from PATH. Exit status: 0 when every image
# was extracted, 1 when the tool failed on some, 2 on a usage error or when the tool is not
# found.
set -euo pipefail
prog=${0##*/}

usage() {
  echo "usage: $prog [-j JOBS] SOURCE_DIR OUTPUT_DIR" >&2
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

tool_name=${D88EXTRACT:-d88extract}
not_found() {
  echo "$prog: $tool_name not found" >&2
  exit 2
}
if [[ $tool_name == */* ]]; then
  [ -f "$tool_name" ] && [ -x "$tool_name" ] || not_found
  tool=$(cd -- "$(dirname -- "$tool_name")" && pwd -P)/${tool_name##*/}
else
  tool=$(command -v -- "$tool_name") || not_found
fi

# The absolute, physical path of a folder, whatever bytes its name holds (a trailing newline
# would be lost to a plain command substitution).
absolute_dir() {
  local path
  path=$(cd -- "$1" && pwd -P && echo .) || return 1
  path=${path%.}
  printf '%s' "${path%$'\n'}"
}

[ -d "$1" ] || { echo "$prog: $1: not a folder" >&2; exit 2; }
source_dir=$(absolute_dir "$1")
mkdir -p -- "$2"
output_dir=$(absolute_dir "$2")

# One byte per image in $tally/extracted or $tally/failed, and the tool's messages of each job
# in a file of its own there until they are passed on.
tally=$(mktemp -d)
trap 'rm -rf -- "$tally"' EXIT

# Runs the tool on one image (an absolute path below source_dir).
extract_one() {
  local prog=$1 tool=$2 source_dir=$3 output_dir=$4 tally=$5 image=$6
  local folder="$output_dir/${image#"$source_dir"/}"
  # What this job makes: the topmost missing folder above the image's own, the image's folder
  # and its listing. Only those are removed when the image fails.
  local top='' dir=${folder%/*} made_folder=0 made_list=0
  while [ "$dir" != "$output_dir" ] && [ ! -e "$dir" ]; do
    top=$dir
    dir=${dir%/*}
  done
  [ -e "$folder" ] || made_folder=1
  [ -e "$folder.list" ] || [ -L "$folder.list" ] || made_list=1

  local messages line ok=0
  messages=$(mktemp "$tally/messages.XXXXXX")
  # A failing image may remove a folder that was new to it while another job is making a
  # folder inside it, so the other job's mkdir tries once more.
  if { mkdir -p -- "$folder" 2>/dev/null || mkdir -p -- "$folder"; } &&
    (cd -- "$folder" && exec "$tool" "$image") >"$folder.list" 2>"$messages"; then
    ok=1
  fi
  while IFS= read -r line || [ -n "$line" ]; do
    printf '%s: %s: %s\n' "$prog" "$image" "$line" >&2
  done <"$messages"
  rm -f -- "$messages"
  if [ $ok -eq 1 ]; then
    printf x >>"$tally/extracted"
    return 0
  fi

  printf '%s: failed: %s\n' "$prog" "$image" >&2
  printf x >>"$tally/failed"
  [ $made_folder -eq 0 ] || rm -rf -- "$folder"
  [ $made_list -eq 0 ] || [ -d "$folder.list" ] || rm -f -- "$folder.list"
  if [ -n "$top" ]; then
    dir=${folder%/*}
    while rmdir -- "$dir" 2>/dev/null && [ "$dir" != "$top" ]; do
      dir=${dir%/*}
    done
  fi
  return 1
}
export -f extract_one

# Paths from find start with source_dir, an absolute path: none can be taken for an option.
status=0
find "$source_dir" -samefile "$output_dir" -prune -o -type f -iname '*.d88' -print0 |
  xargs -0 -r -n 1 -P "$jobs" bash -c 'extract_one "$@"' "$prog" \
    "$prog" "$tool" "$source_dir" "$output_dir" "$tally" || status=$?

count() { if [ -f "$1" ]; then wc -c <"$1"; else echo 0; fi; }
extracted=$(count "$tally/extracted")
failed=$(count "$tally/failed")
[ "$extracted" -eq 1 ] && images=image || images=images
echo "$prog: $extracted $images extracted, $failed failed" >&2
case $status in
  0) exit 0 ;;
  123) exit 1 ;;  # the tool failed on at least one image
  *) echo "$prog: find or xargs failed ($status)" >&2; exit 2 ;;
esac
