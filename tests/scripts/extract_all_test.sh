#!/usr/bin/env bash
# scripts/extract-all.sh on a tree of images whose names hold spaces, newlines, leading dashes
# and bytes of no character set: every image gets its folder and listing, matching the tool run
# by hand; nothing else is picked up; the run ends with its summary. A failing tool is reported
# image by image, its messages prefixed with the image, and what was made for a failed image is
# removed. The files d88ls finds not extracted in full are named, image by image, and make the
# status 1; a clean run has status 0 and says nothing but its summary. A missing tool or d88ls
# is named.
# Usage: extract_all_test.sh EXTRACT_ALL TOOL D88LS MAKE_SAMPLE_IMAGE MAKE_FAULTY_IMAGE
set -euo pipefail
. "$(dirname "$0")/skip_under_wine.sh"
script=$1
tool=$2
export D88LS=$3
make_image=$4
make_faulty_image=$5

# Physical, as the script names images by their physical paths.
work=$(cd "$(mktemp -d)" && pwd -P)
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

# Every image is extracted; d88ls finds no disk in the empty one, which makes the status 1.
status=0
(cd "$work" && D88EXTRACT="$tool" "$script" -j 3 -- "./-images" "./-images/out folder") \
  >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "exit status $status"; }
[ ! -s "$work/stdout" ] || fail "the script printed on standard output"
cmp -s "$work/stderr" <(
  printf 'extract-all.sh: %s: d88ls: %s: no disk in the image\n' "$src/empty.d88" "$src/empty.d88"
  printf 'extract-all.sh: %d images extracted, 0 failed, 1 with files not extracted in full\n' \
    ${#images[@]}) || { cat "$work/stderr" >&2; fail "wrong messages of a good run"; }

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

# A tool that fails is reported, image by image, makes the status 1 and leaves nothing behind
# but the output folder.
status=0
D88EXTRACT=/bin/false "$script" "$src" "$work/failing" 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "status $status with a failing tool"
# Names with a newline take two lines; count the lines that start a report. The output folder
# lies outside the source this time, so stray.d88 is an image too.
failures=$(grep -c '^extract-all.sh: failed: /' "$work/stderr" || true)
[ "$failures" -eq $((${#images[@]} + 1)) ] || fail "$failures failures reported"
[ "$(tail -n 1 "$work/stderr")" = \
  "extract-all.sh: 0 images extracted, $failures failed, 0 with files not extracted in full" ] ||
  fail "wrong summary of a failed run: $(tail -n 1 "$work/stderr")"
[ -z "$(ls -A "$work/failing")" ] || fail "a failed run left $(ls -A "$work/failing")"

# The tool's own message, prefixed with the image it is about: a tool that is the real one, run
# on a path that does not exist for the images named bad.d88. A failed image's folders and
# listing go, a good one's stay, and a folder that was there before the run is kept.
fake="$work/fake tool"
printf '#!/bin/sh\ncase $1 in */bad.d88) exec "%s" "$1.gone" ;; esac\nexec "%s" "$1"\n' \
  "$tool" "$tool" >"$fake"
chmod +x "$fake"
mixed="$work/mixed"
mkdir -p "$mixed/deep/er" "$mixed/kept"
cp "$work/sample.d88" "$mixed/good.d88"
cp "$work/sample.d88" "$mixed/deep/er/bad.d88"
cp "$work/sample.d88" "$mixed/kept/bad.d88"
mkdir -p "$work/mixed-out/kept/bad.d88"
: >"$work/mixed-out/kept/bad.d88/earlier"
status=0
D88EXTRACT="$fake" "$script" -j 2 "$mixed" "$work/mixed-out" 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "status $status with one image failing"
open_failure=$(printf '\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1.')
for bad in deep/er/bad.d88 kept/bad.d88; do
  printf 'extract-all.sh: %s: %s\nextract-all.sh: failed: %s\n' \
    "$mixed/$bad" "$open_failure" "$mixed/$bad"
done | LC_ALL=C sort >"$work/expected-messages"
head -n -1 "$work/stderr" | LC_ALL=C sort | cmp -s "$work/expected-messages" - ||
  { cat "$work/stderr" >&2; fail "wrong messages for the failed images"; }
[ "$(tail -n 1 "$work/stderr")" = \
  "extract-all.sh: 1 image extracted, 2 failed, 0 with files not extracted in full" ] ||
  fail "wrong summary of a mixed run: $(tail -n 1 "$work/stderr")"
left=$(cd "$work/mixed-out" && find . | LC_ALL=C sort)
expected_left=$(printf '%s\n' . ./good.d88 ./good.d88.list ./kept ./kept/bad.d88 \
  ./kept/bad.d88/earlier $(cd "$work/reference" && printf './good.d88/%s\n' *) | LC_ALL=C sort)
[ "$left" = "$expected_left" ] || { printf '%s\n' "$left" >&2; fail "wrong files after a mixed run"; }

# A clean run says nothing but its summary, with status 0.
mkdir "$work/clean"
cp "$work/sample.d88" "$work/clean/sample.d88"
status=0
D88EXTRACT="$tool" "$script" "$work/clean" "$work/clean-out" 2>"$work/stderr" || status=$?
[ "$status" -eq 0 ] || { cat "$work/stderr" >&2; fail "status $status for a clean image"; }
cmp -s "$work/stderr" <(
  printf 'extract-all.sh: 1 image extracted, 0 failed, 0 with files not extracted in full\n') ||
  { cat "$work/stderr" >&2; fail "wrong messages for a clean image"; }

# Each file of the faulty image that is not extracted in full is named, the name as d88ls
# --tsv escapes it; the image counts as extracted, and keeps its folder and listing.
faulty="$work/faulty disks"
mkdir "$faulty"
"$make_faulty_image" "$faulty/faulty.d88"
cp "$work/sample.d88" "$faulty/good.d88"
status=0
D88EXTRACT="$tool" "$script" -j 2 "$faulty" "$work/faulty-out" 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || { cat "$work/stderr" >&2; fail "status $status for a faulty image"; }
for problem in 'HALF\tWAY: short, 10240 of 15360 bytes' 'GONE: unreadable' 'ZERO: empty' \
  'a/b: name not written' 'c:d: short, 5120 of 6144 bytes, name not written' \
  'CRC: damaged, 1 sector with errors'; do
  printf 'extract-all.sh: %s: %s\n' "$faulty/faulty.d88" "$problem"
done >"$work/expected-messages"
echo 'extract-all.sh: 2 images extracted, 0 failed, 1 with files not extracted in full' \
  >>"$work/expected-messages"
cmp -s "$work/expected-messages" "$work/stderr" ||
  { cat "$work/stderr" >&2; fail "wrong messages for a faulty image"; }
[ -s "$work/faulty-out/faulty.d88.list" ] && [ -f "$work/faulty-out/faulty.d88/README" ] ||
  fail "the faulty image's listing or files are gone"

# A tool or a d88ls that is not there is named, and nothing is made; so is the usage.
status=0
D88EXTRACT=no-such-d88extract "$script" "$src" "$work/none" 2>"$work/stderr" || status=$?
[ "$status" -eq 2 ] || fail "status $status for a missing tool"
cmp -s "$work/stderr" <(printf 'extract-all.sh: no-such-d88extract not found\n') ||
  fail "wrong message for a missing tool: $(cat "$work/stderr")"
status=0
D88EXTRACT="$tool" D88LS=no-such-d88ls "$script" "$src" "$work/none" 2>"$work/stderr" ||
  status=$?
[ "$status" -eq 2 ] || fail "status $status for a missing d88ls"
cmp -s "$work/stderr" <(printf 'extract-all.sh: no-such-d88ls not found\n') ||
  fail "wrong message for a missing d88ls: $(cat "$work/stderr")"
[ ! -e "$work/none" ] || fail "a run without d88ls made its output folder"

status=0
"$script" "$src" >/dev/null 2>"$work/stderr" || status=$?
[ "$status" -eq 2 ] || fail "status $status for a usage error"
cmp -s "$work/stderr" <(printf 'usage: extract-all.sh [-j JOBS] SOURCE_DIR OUTPUT_DIR\n') ||
  fail "wrong usage message: $(cat "$work/stderr")"
echo "ok: $script"
