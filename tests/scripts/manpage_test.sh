#!/usr/bin/env bash
# A manual page renders without a single groff warning, is plain ASCII, names the project's
# version and has the sections given; rendered at several widths, no line break falls inside a
# hexadecimal value, a program name or a word the page sets in bold (a command, an option, a
# file name). Usage: manpage_test.sh PAGE VERSION SECTION...
# Exits with 77 (skipped) where groff is missing.
set -euo pipefail
. "$(dirname "$0")/skip_under_wine.sh"
page=$1
version=$2
shift 2
command -v groff >/dev/null || { echo "skipped: groff is not installed"; exit 77; }

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { printf 'FAIL: groff warns:\n%s\n' "$warnings" >&2; exit 1; }
if LC_ALL=C grep -n '[^[:print:][:space:]]' "$page" >&2; then
  echo "FAIL: the page holds bytes other than printable ASCII" >&2
  exit 1
fi
head -n 1 "$page" | grep -qF "\"d88extract $version\"" ||
  { echo "FAIL: the page's .TH line does not name version $version" >&2; exit 1; }
for section in "$@"; do
  grep -qx "\.SH \"\\{0,1\\}$section\"\\{0,1\\}" "$page" ||
    { echo "FAIL: no section $section" >&2; exit 1; }
done

# The words set in bold by .B and .BR, escapes taken out: what a reader types or looks for.
literals=$(sed -n 's/^\.BR\{0,1\} \(.*\)/\1/p' "$page" | sed 's/\\f[BIRP]//g; s/\\%//g; s/\\-/-/g' |
  tr -s ' "' '\n\n' | sed 's/[^[:alnum:]]//g' | grep . | sort -u)

render() {  # WIDTH
  if command -v man >/dev/null; then
    MANWIDTH=$1 LC_ALL=C man -l "$page"
  else
    LC_ALL=C groff -man -Tascii -rLL="$1"n -P-cbou "$page"
  fi
}
# A line that ends in a letter or digit and a hyphen and the next line's first word, joined
# without the hyphen, make a word the line break went through.
status=0
for width in 60 72 80 100 120 150; do
  broken=$(render "$width" | awk -v literals="$literals" '
    BEGIN { n = split(literals, list, "\n"); for (i = 1; i <= n; i++) literal[list[i]] = 1 }
    previous != "" {
      word = $1
      sub(/[^[:alnum:]]+$/, "", word)
      joined = previous word
      if (word != "" && ((joined ~ /^(0x)?[0-9a-fA-F]+$/ && joined ~ /[0-9]/) ||
                         joined ~ /d88/ || joined in literal))
        print previous "-|" $1
    }
    {
      previous = ""
      if ($0 ~ /[[:alnum:]]-$/) {
        previous = $NF
        sub(/-$/, "", previous)
        sub(/^[^[:alnum:]]+/, "", previous)
      }
    }')
  if [ -n "$broken" ]; then
    printf 'FAIL: at %d columns, a line break inside: %s\n' "$width" "$broken" >&2
    status=1
  fi
done
[ $status -eq 0 ] || exit 1
echo "ok: $page"
