#!/usr/bin/env bash
# Builds the .deb and the .tar.gz with CPack: each holds exactly the files of
# tests/scripts/installed_files; the .deb passes lintian with no error and no warning (where
# lintian is installed), its changelog names the project's version and its copyright file is
# Debian's machine-readable form with the text of LICENSE. Each is unpacked into a scratch root
# (the .deb with `dpkg -x`), and the tool and the batch script found there, with the d88ls
# beside them, are run on a generated image; where the browser page was built (WEB_PAGE), both
# hold it and the description names it, and elsewhere neither does. With LINKS_CXX_RUNTIME ON
# (the programs carry libstdc++ and libgcc), the .deb depends on neither.
# Usage: package_test.sh BUILD_DIR CPACK MAKE_SAMPLE_IMAGE SOURCE_DIR VERSION WEB_PAGE
#        LINKS_CXX_RUNTIME
# Exits with 77 (skipped) where dpkg is missing.
set -euo pipefail
. "$(dirname "$0")/skip_under_wine.sh"
build=$1
cpack=$2
make_image=$3
source=$4
version=$5
web_page=$6
links_cxx_runtime=$7
here=$(dirname "$0")
. "$here/installed_page.sh"
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }
expected=$(expected_files "$web_page")

for tool in dpkg dpkg-deb; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack-deb.log" ||
  { cat "$work/cpack-deb.log" >&2; exit 1; }
debs=("$work"/packages/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb built" >&2; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb")"

[ "$(dpkg-deb -f "$deb" Package)" = d88extract ] || { echo "FAIL: package name" >&2; exit 1; }
if command -v dpkg-shlibdeps >/dev/null && command -v file >/dev/null; then
  depends=$(dpkg-deb -f "$deb" Depends)
  grep -q 'libc6' <<<"$depends" || { echo "FAIL: Depends lacks libc6: $depends" >&2; exit 1; }
  if [ "$links_cxx_runtime" = ON ] && grep -qE "libstdc\+\+|libgcc" <<<"$depends"; then
    fail "the programs carry their C++ runtime, yet the package depends on it: $depends"
  fi
fi
contents=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./usr/||' |
  LC_ALL=C sort)
[ "$contents" = "$expected" ] || fail "package holds:"$'\n'"$contents"

if command -v lintian >/dev/null; then
  # lintian warns on its own stderr when run as root; its findings go to stdout.
  status=0
  lintian --fail-on error,warning "$deb" >"$work/lintian" 2>"$work/lintian-err" || status=$?
  [ "$status" -eq 0 ] && ! grep -q '^[EW]: ' "$work/lintian" ||
    { cat "$work/lintian" "$work/lintian-err" >&2; fail "lintian (status $status)"; }
  echo "lintian: no error, no warning"
else
  echo "lintian is not installed: the package is not checked by it"
fi

description=$(dpkg-deb -f "$deb" Description)
if [ -n "$web_page" ] && [ -f "$web_page" ]; then
  grep -q 'd88extract.html' <<<"$description" || fail "the description does not name the page"
else
  ! grep -q 'd88extract.html' <<<"$description" || fail "the description names a page not held"
fi

dpkg -x "$deb" "$work/root"
check_page "$work/root/usr" "$web_page"
doc="$work/root/usr/share/doc/d88extract"
gzip -dc "$doc/changelog.gz" | head -n 1 | grep -q "^d88extract ($version) " ||
  fail "the changelog's latest entry is not version $version"
copyright="$doc/copyright"
head -n 1 "$copyright" |
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable form"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat license"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$copyright" ||
  fail "the copyright line differs from LICENSE's"
# The License paragraph, each line unindented and " ." read as a blank line, is LICENSE's text.
sed -n '/^License: Expat$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' |
  cmp -s - <(sed -n '/^Permission is hereby granted/,$p' "$source/LICENSE") ||
  fail "the copyright file's license text differs from LICENSE"
"$here/check_installed_tool.sh" "$work/root/usr/bin/d88extract" "$make_image"

"$cpack" -G TGZ --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack-tgz.log" ||
  { cat "$work/cpack-tgz.log" >&2; exit 1; }
tgzs=("$work"/packages/*.tar.gz)
[ ${#tgzs[@]} -eq 1 ] && [ -f "${tgzs[0]}" ] || { echo "FAIL: no single .tar.gz built" >&2; exit 1; }
echo "built $(basename "${tgzs[0]}")"
mkdir "$work/tgz"
tar -xzf "${tgzs[0]}" -C "$work/tgz"
contents=$(cd "$work/tgz" && find . -type f | sed 's|^\./[^/]*/||' | LC_ALL=C sort)
[ "$contents" = "$expected" ] || fail "archive holds:"$'\n'"$contents"
roots=("$work"/tgz/*)
check_page "${roots[0]}" "$web_page"
binaries=("$work"/tgz/*/bin/d88extract)
"$here/check_installed_tool.sh" "${binaries[0]}" "$make_image"
