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
# are removed. Each image extracted is then checked with d88ls --tsv: its messages are passed on
# the same way, and every file that was not extracted in full is named, one line each, as
# "IMAGE: NAME: short, N of M bytes", "damaged, K sectors with errors", "unreadable", "empty"
# or "name not written" (the name escaped as d88ls escapes it). Files of size 0 are named too:
# the listing shows them, but no file is written for them. The run ends with "N images
# extracted, M failed, K with files not extracted in full" on standard error, K counting the
# images d88ls found fault with.
#
# The tool is $D88EXTRACT if set, else d88extract from PATH; d88ls is $D88LS if set, else
# d88ls from PATH. Exit status: 0 when every image was extracted in full, 1 when the tool
# failed on some or d88ls found fault with some, 2 on a usage error or when either program is
# not found.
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

# Prints the absolute path of the program $1 names (a path, or a name looked up in PATH), or
# names it on standard error and exits with 2 when there is none.
find_program() {
  local name=$1 found
  if [[ $name == */* ]]; then
    [ -f "$name" ] && [ -x "$name" ] &&
      found=$(cd -- "$(dirname -- "$name")" && pwd -P)/${name##*/}
  else
    found=$(command -v -- "$name")
  fi || { echo "$prog: $name not found" >&2; exit 2; }
  printf '%s\n' "$found"
}
tool=$(find_program "${D88EXTRACT:-d88extract}") || exit 2
lister=$(find_program "${D88LS:-d88ls}") || exit 2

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

# One byte per image in $tally/extracted or $tally/failed, and one more in $tally/faulty for
# each image d88ls finds fault with; the messages and the d88ls lines of each job in files of
# its own there until they are passed on.
tally=$(mktemp -d)
trap 'rm -rf -- "$tally"' EXIT

# Runs the tool on one image (an absolute path below source_dir), then d88ls on it.
extract_one() {
  local prog=$1 tool=$2 lister=$3 source_dir=$4 output_dir=$5 tally=$6 image=$7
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
  if [ $ok -eq 1 ]; then
    printf x >>"$tally/extracted"
    check_one "$prog" "$lister" "$tally" "$image" "$messages"
    return
  fi
  rm -f -- "$messages"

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

# Runs d88ls on an image extracted, passes its messages on and names each file that was not
# extracted in full. Returns 1 when d88ls finds fault with the image (its status is not 0: a
# file named here, or a disk or directory it cannot read in full).
check_one() {
  local prog=$1 lister=$2 tally=$3 image=$4 messages=$5
  local rows fields problem line faulty=0
  rows=$(mktemp "$tally/rows.XXXXXX")
  "$lister" --tsv -- "$image" >"$rows" 2>"$messages" || faulty=1
  while IFS= read -r line || [ -n "$line" ]; do
    printf '%s: %s: %s\n' "$prog" "$image" "$line" >&2
  done <"$messages"
  # Tab-separated fields, escaped by d88ls so that none holds a tab or a line feed: image disk
  # slot name start_track start_sector end_track end_sector size readable status name_ok errors
  # deleted. Tabs become 0x1F first, as read would merge adjacent tabs and lose an empty name.
  { read -r line  # the header
    while IFS= read -r line; do
      IFS=$'\037' read -r -a fields <<<"${line//$'\t'/$'\037'}"
      case ${fields[10]} in
        ok) problem='' ;;
        short) problem="short, ${fields[9]} of ${fields[8]} bytes" ;;
        damaged)
          problem="damaged, ${fields[12]} sectors with errors"
          [ "${fields[12]}" != 1 ] || problem='damaged, 1 sector with errors' ;;
        *) problem=${fields[10]} ;;
      esac
      [ "${fields[11]}" = yes ] || problem=${problem:+$problem, }'name not written'
      [ -n "$problem" ] || continue
      printf '%s: %s: %s: %s\n' "$prog" "$image" "${fields[3]}" "$problem" >&2
    done
  } <"$rows"
  rm -f -- "$messages" "$rows"
  [ $faulty -eq 0 ] && return 0
  printf x >>"$tally/faulty"
  return 1
}
export -f extract_one check_one

# Paths from find start with source_dir, an absolute path: none can be taken for an option.
status=0
find "$source_dir" -samefile "$output_dir" -prune -o -type f -iname '*.d88' -print0 |
  xargs -0 -r -n 1 -P "$jobs" bash -c 'extract_one "$@"' "$prog" \
    "$prog" "$tool" "$lister" "$source_dir" "$output_dir" "$tally" || status=$?

count() { if [ -f "$1" ]; then wc -c <"$1"; else echo 0; fi; }
extracted=$(count "$tally/extracted")
failed=$(count "$tally/failed")
faulty=$(count "$tally/faulty")
[ "$extracted" -eq 1 ] && images=image || images=images
echo "$prog: $extracted $images extracted, $failed failed," \
  "$faulty with files not extracted in full" >&2
case $status in
  0) exit 0 ;;
  123) exit 1 ;;  # the tool failed on at least one image, or d88ls found fault with one
  *) echo "$prog: find or xargs failed ($status)" >&2; exit 2 ;;
esac
