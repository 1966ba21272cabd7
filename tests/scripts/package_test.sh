#!/usr/bin/env bash
# Builds the .deb and the .tar.gz with CPack, unpacks each into a scratch root (the .deb with
# `dpkg -x`) and runs the binary found there on a generated image.
# Usage: package_test.sh BUILD_DIR CPACK MAKE_SAMPLE_IMAGE
# Exits with 77 (skipped) where dpkg is missing.
set -euo pipefail
. "$(dirname "$0")/skip_under_wine.sh"
build=$1
cpack=$2
make_image=$3
here=$(dirname "$0")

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
fi
contents=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | LC_ALL=C sort)
[ "$contents" = $'./usr/bin/d88extract\n./usr/bin/d88ls\n./usr/share/man/man1/d88extract.1\n./usr/share/man/man1/d88ls.1' ] ||
  { printf 'FAIL: package holds:\n%s\n' "$contents" >&2; exit 1; }

dpkg -x "$deb" "$work/root"
"$here/check_installed_tool.sh" "$work/root/usr/bin/d88extract" "$make_image"

"$cpack" -G TGZ --config "$build/CPackConfig.cmake" -B "$work/packages" >"$work/cpack-tgz.log" ||
  { cat "$work/cpack-tgz.log" >&2; exit 1; }
tgzs=("$work"/packages/*.tar.gz)
[ ${#tgzs[@]} -eq 1 ] && [ -f "${tgzs[0]}" ] || { echo "FAIL: no single .tar.gz built" >&2; exit 1; }
echo "built $(basename "${tgzs[0]}")"
mkdir "$work/tgz"
tar -xzf "${tgzs[0]}" -C "$work/tgz"
binaries=("$work"/tgz/*/bin/d88extract)
[ -x "${binaries[0]}" ] || { echo "FAIL: the archive has no */bin/d88extract" >&2; exit 1; }
[ -f "$(dirname "${binaries[0]}")/../share/man/man1/d88extract.1" ] ||
  { echo "FAIL: the archive has no manual page" >&2; exit 1; }
"$here/check_installed_tool.sh" "${binaries[0]}" "$make_image"
