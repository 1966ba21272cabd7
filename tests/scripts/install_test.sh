#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: exactly the files of tests/scripts/installed_files
# land there, where GNUInstallDirs says (the browser page only where WEB_PAGE, the page the
# build installs, was built); each manual page is the one in doc/, compressed; man finds the
# tool's page; the license is the one of the source; the page is the one built; the tool and
# the batch script work.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR MAKE_SAMPLE_IMAGE WEB_PAGE [CONFIG]
set -euo pipefail
. "$(dirname "$0")/skip_under_wine.sh"
build=$1
source=$2
make_image=$3
web_page=$4
config=${5:-}
here=$(dirname "$0")
. "$here/installed_page.sh"

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" ${config:+--config "$config"} >"$prefix.log"
rm -f "$prefix.log"

installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
expected=$(expected_files "$web_page")
[ "$installed" = "$expected" ] ||
  { printf 'FAIL: installed files:\n%s\nexpected:\n%s\n' "$installed" "$expected" >&2; exit 1; }
for source_page in "$source"/doc/*.[1-9]; do
  name=${source_page##*/}
  gzip -dc "$prefix/share/man/man${name##*.}/$name.gz" | cmp -s "$source_page" - ||
    { echo "FAIL: $name is not installed as it is in doc/" >&2; exit 1; }
done
cmp -s "$source/LICENSE" "$prefix/share/doc/d88extract/LICENSE" ||
  { echo "FAIL: the license is not installed" >&2; exit 1; }
check_page "$prefix" "$web_page"
[ -x "$prefix/bin/d88extract-all" ] || { echo "FAIL: bin/d88extract-all is not executable" >&2; exit 1; }
page="$prefix/share/man/man1/d88extract.1.gz"

if command -v man >/dev/null; then
  # Found by name under the prefix, and shown from the file itself.
  for how in by-name file; do
    if [ $how = by-name ]; then
      shown=$(LC_ALL=C MANWIDTH=80 man -M "$prefix/share/man" d88extract 2>&1)
    else
      shown=$(LC_ALL=C MANWIDTH=80 man -l "$page" 2>&1)
    fi
    grep -q 'd88extract - list and extract the files of a D88 floppy disk image' <<<"$shown" &&
      grep -q '^EXIT STATUS' <<<"$shown" ||
      { printf 'FAIL: man (%s) does not show the page:\n%s\n' $how "$shown" >&2; exit 1; }
  done
  shown=$(LC_ALL=C MANWIDTH=80 man -M "$prefix/share/man" d88extract-all 2>&1)
  grep -q '^ *d88extract-all - extract every D88 image below a folder$' <<<"$shown" ||
    { printf 'FAIL: man does not find d88extract-all:\n%s\n' "$shown" >&2; exit 1; }
else
  echo "man is not installed: the page is checked by the groff test only"
fi

if command -v man >/dev/null; then
  shown=$(LC_ALL=C MANWIDTH=80 man -M "$prefix/share/man" d88ls 2>&1)
  grep -q 'd88ls - list and check the files of a D88 floppy disk image$' <<<"$shown" ||
    { printf 'FAIL: man does not show d88ls:\n%s\n' "$shown" >&2; exit 1; }
fi

if command -v man >/dev/null; then
  shown=$(LC_ALL=C MANWIDTH=80 man -M "$prefix/share/man" d88get 2>&1)
  grep -q 'd88get - extract chosen files of a D88 floppy disk image$' <<<"$shown" ||
    { printf 'FAIL: man does not show d88get:\n%s\n' "$shown" >&2; exit 1; }
fi

"$here/check_installed_tool.sh" "$prefix/bin/d88extract" "$make_image"
# The installed d88ls runs, and finds the sample image good.
work=$(mktemp -d)
"$make_image" "$work/sample.d88"
status=0
"$prefix/bin/d88ls" --tsv "$work/sample.d88" >"$work/out" 2>&1 || status=$?
rows=$(grep -c $'\tok\tyes\t0\t0$' "$work/out" || true)
[ "$status" -eq 0 ] && [ "$rows" -eq 4 ] ||
  { echo "FAIL: the installed d88ls exited with $status, $rows good rows" >&2; exit 1; }
# The installed d88get writes the sample's GAME, silently, into a folder it makes.
status=0
"$prefix/bin/d88get" -C "$work/got" "$work/sample.d88" GAME >"$work/out" 2>&1 || status=$?
[ "$status" -eq 0 ] && [ ! -s "$work/out" ] && [ "$(ls "$work/got")" = GAME ] &&
  [ "$(wc -c <"$work/got/GAME")" -eq 9216 ] ||
  { echo "FAIL: the installed d88get exited with $status:" >&2; cat "$work/out" >&2; exit 1; }
rm -rf "$work"
