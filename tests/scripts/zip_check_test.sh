#!/usr/bin/env bash
# The zip writer's archive (from make_test_zip) as other programs read it: Python's zipfile
# lists the names, flags and sizes and checks every CRC and byte; unzip -t tests it, and unzip
# writes the files under their UTF-8 names. Exits 77 when python3 or unzip is missing, and
# under Wine (it checks native code only).
set -euo pipefail
. "$(dirname "$0")/skip_under_wine.sh"
make_zip=$1
command -v python3 >/dev/null || { echo "skipped: no python3"; exit 77; }
command -v unzip >/dev/null || { echo "skipped: no unzip"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_zip" "$work/test.zip"

python3 - "$work/test.zip" <<'PY'
import sys, zipfile
expected = [  # name, size, UTF-8 flag
    ("README", 30, True),
    ("disk-0/ソフト", 3072, True),
    ("disk-1/表", 409600, True),
    ("disk-1/ｹﾞｰﾑ", 0, True),
    (b"RAW\x83\x40".decode("cp437"), 5, False),
]
with zipfile.ZipFile(sys.argv[1]) as z:
    infos = z.infolist()
    got = [(i.filename, i.file_size, bool(i.flag_bits & 0x800)) for i in infos]
    if got != expected:
        sys.exit(f"entries: {got!r}")
    bad = z.testzip()
    if bad is not None:
        sys.exit(f"bad CRC: {bad!r}")
    for n, info in enumerate(infos):
        if info.compress_type != zipfile.ZIP_STORED:
            sys.exit(f"{info.filename}: method {info.compress_type}")
        if info.date_time != (1980, 1, 1, 0, 0, 0):
            sys.exit(f"{info.filename}: date {info.date_time}")
        if (info.external_attr >> 16) != 0o100644:
            sys.exit(f"{info.filename}: mode {info.external_attr >> 16:o}")
        data = z.read(info)
        want = bytes((n * 31 + k * 7 + k // 256) % 256 for k in range(info.file_size))
        if data != want:
            sys.exit(f"{info.filename}: data differ")
print("zipfile: 5 entries, names, flags, CRCs and data as written")
PY

unzip -t "$work/test.zip"
mkdir "$work/out"
LC_ALL=C.UTF-8 unzip -q "$work/test.zip" -d "$work/out"
for name in README "disk-0/ソフト" "disk-1/表" "disk-1/ｹﾞｰﾑ"; do
  [ -f "$work/out/$name" ] || { echo "unzip wrote no $name:"; find "$work/out"; exit 1; }
done
[ "$(stat -c %s "$work/out/disk-1/表")" = 409600 ] || { echo "disk-1/表: wrong size"; exit 1; }
[ "$(stat -c %a "$work/out/README")" = 644 ] || { echo "README: mode $(stat -c %a "$work/out/README")"; exit 1; }
echo "unzip: the archive tests clean and its UTF-8 names are written as such"
