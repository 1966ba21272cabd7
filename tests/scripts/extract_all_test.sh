#!/usr/bin/env bash
# scripts/extract-all.sh on a tree of images whose names hold spaces, newlines, leading dashes
# and bytes of no character set: every image gets its folder and listing, matching the tool run
# by hand; nothing else is picked up; a failing tool is reported.
# Usage: extract_all_test.sh EXTRACT_ALL TOOL MAKE_SAMPLE_IMAGE
set -euo pipefail
. "$(dirname "$0")/skip_under_wine.sh"
script=$1
tool=$2
make_image=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

# The reference: the tool run by hand on the sample image.
"$make_image" "$work/sample.d88"
mkdir "$work/reference"
(cd "$work/reference" && "$tool" "$work/sample.d88") >"$work/reference.list"
[ -s "$work/reference.list" ] || fail "the reference listing is empty"

src="$work/-images"
images=(
  "plain.d88"
  "with space.d88"
  $'new\nline.d88'
  "-dash.d88"
  $'trailing newline\n.d88'
  "-n/-e.d88"
  $'sub dir/\xff\xfe odd \x01.D88'
  "empty.d88"
)
for image in "${images[@]}"; do
  mkdir -p -- "$src/$(dirname -- "$image")"
  if [ "$image" = empty.d88 ]; then
    : >"$src/$image"
  else
    cp -- "$work/sample.d88" "$src/$image"
  fi
done
# Not picked up: other names, a symbolic link, and what lies in the output folder.
cp -- "$work/sample.d88" "$src/notes.txt"
ln -s plain.d88 "$src/link.d88"
out="$src/out folder"
mkdir -p -- "$out"
cp -- "$work/sample.d88" "$out/stray.d88"

status=0
(cd "$work" && D88EXTRACT="$tool" "$script" -j 3 -- "./-images" "./-images/out folder") \
  >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
[ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || fail "the script printed something"

expected_files=$(cd "$work/reference" && printf '%s\n' *)
for image in "${images[@]}"; do
  folder="$out/$image"
  [ -d "$folder" ] || fail "no folder for $image"
  if [ "$image" = empty.d88 ]; then
    [ -z "$(ls -A -- "$folder")" ] || fail "files from the empty image"
    [ ! -s "$folder.list" ] || fail "a listing from the empty image"
    continue
  fi
  cmp -s -- "$work/reference.list" "$folder.list" || fail "wrong listing for $image"
  [ "$(cd -- "$folder" && printf '%s\n' *)" = "$expected_files" ] || fail "wrong files for $image"
  for name in $expected_files; do
    cmp -s -- "$work/reference/$name" "$folder/$name" || fail "$image: $name differs"
  done
done

# Exactly the folders, listings and files above, and nothing from notes.txt, link.d88 or the
# output folder itself.
{
  printf '%s\0' "$out/stray.d88"
  for image in "${images[@]}"; do
    printf '%s\0' "$out/$image.list"
    [ "$image" = empty.d88 ] && continue
    for name in $expected_files; do printf '%s\0' "$out/$image/$name"; done
  done
} | LC_ALL=C sort -z >"$work/expected-paths"
find "$out" -type f -print0 | LC_ALL=C sort -z >"$work/paths"
cmp -s "$work/expected-paths" "$work/paths" || fail "unexpected files in the output folder"

# A tool that fails is reported, image by image, and makes the status 1.
status=0
D88EXTRACT=/bin/false "$script" "$src" "$work/failing" 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "status $status with a failing tool"
# Names with a newline take two lines; count the lines that start a report. The output folder
# lies outside the source this time, so stray.d88 is an image too.
failures=$(grep -c '^extract-all.sh: failed: /' "$work/stderr" || true)
[ "$failures" -eq $((${#images[@]} + 1)) ] || fail "$failures failures reported"

status=0
"$script" "$src" >/dev/null 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "status $status for a usage error"
echo "ok: $script"
