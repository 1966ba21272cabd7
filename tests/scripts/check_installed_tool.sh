#!/usr/bin/env bash
# Runs an installed d88extract on the sample image and checks, byte for byte, what it prints and
# writes; then the installed d88extract-all beside it, finding the d88get and the d88ls beside
# it in PATH, on a folder of one image. Usage: check_installed_tool.sh TOOL MAKE_SAMPLE_IMAGE
set -euo pipefail
tool=$1
make_image=$2
batch=$(dirname "$tool")/d88extract-all

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
"$make_image" "$work/sample.d88" "$work/expected"

status=0
(cd "$work/files" && "$tool" "$work/sample.d88") >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: $tool exited with $status" >&2; exit 1; }
[ ! -s "$work/err" ] || { echo "FAIL: $tool wrote to standard error:" >&2; cat "$work/err" >&2; exit 1; }

if ! cmp -s "$work/expected" "$work/out"; then
  echo "FAIL: the listing differs:" >&2
  diff "$work/expected" "$work/out" >&2 || true
  exit 1
fi

# Each file's size, and the sample's README text at the start of its one sector.
sizes=$(cd "$work/files" && for f in *; do printf '%s %s\n' "$f" "$(wc -c <"$f")"; done)
expected_sizes=$'DATA.BIN 3072\nGAME 9216\nMUSIC 14336\nREADME 1024'
if [ "$sizes" != "$expected_sizes" ]; then
  printf 'FAIL: files written:\n%s\nexpected:\n%s\n' "$sizes" "$expected_sizes" >&2
  exit 1
fi
head -c 30 "$work/files/README" | cmp -s - <(printf 'A sample disk for d88extract.\n') ||
  { echo "FAIL: README does not hold the sample's text" >&2; exit 1; }

# The usage message and status for a wrong argument count.
status=0
"$tool" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] && [ ! -s "$work/out" ] &&
  cmp -s "$work/err" <(printf 'Usage: %s [d88file]\n' "$tool") ||
  { echo "FAIL: wrong usage handling (status $status)" >&2; exit 1; }

mkdir "$work/disks"
cp "$work/sample.d88" "$work/disks/game disk.d88"
status=0
PATH="$(dirname "$tool"):$PATH" env -u D88GET -u D88LS \
  "$batch" "$work/disks" "$work/extracted" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/out" ] &&
  cmp -s "$work/err" <(printf '%s\n' \
    'd88extract-all: 1 image extracted, 0 failed, 0 with files not extracted in full, 0 with no disk of this layout') ||
  { echo "FAIL: $batch exited with $status:" >&2; cat "$work/err" >&2; exit 1; }
[ "$(cut -f 4 "$work/extracted/game disk.d88.tsv")" = $'name\nREADME\nGAME\nDATA.BIN\nMUSIC' ] &&
  cmp -s "$work/files/GAME" "$work/extracted/game disk.d88/GAME" ||
  { echo "FAIL: $batch did not extract the image" >&2; exit 1; }
echo "ok: $tool, $batch"
