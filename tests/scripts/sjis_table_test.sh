#!/usr/bin/env bash
# The Shift_JIS table is generated: regenerating it from Python's cp932 codec gives the file
# byte for byte, and the row count in its header is the number of rows generated. Skips (77)
# where python3 or its cp932 codec is missing.
# Usage: sjis_table_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
command -v python3 >/dev/null || { echo "skipped: no python3"; exit 77; }
python3 -c 'import codecs; codecs.lookup("cp932")' 2>/dev/null ||
  { echo "skipped: python3 has no cp932 codec"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$source_dir/core/make_sjis_table.py" >"$work/sjis_table.cpp"
if ! cmp -s "$work/sjis_table.cpp" "$source_dir/core/sjis_table.cpp"; then
  diff -u "$source_dir/core/sjis_table.cpp" "$work/sjis_table.cpp" | head -20 >&2
  echo "FAIL: core/sjis_table.cpp is not what core/make_sjis_table.py writes" >&2
  exit 1
fi
rows=$(grep -c '^// lead byte' "$work/sjis_table.cpp")
declared=$(sed -n 's/^constexpr std::size_t kSjisRowCount = \([0-9]*\);$/\1/p' \
  "$source_dir/core/sjis_table.h")
if [ "$rows" != "$declared" ]; then
  echo "FAIL: core/sjis_table.h says $declared rows, the generator writes $rows" >&2
  exit 1
fi
echo "ok: $rows rows, the table as generated"
