#!/usr/bin/env bash
# The manual page renders without a single groff warning, is plain ASCII and names its program
# (the page's file name without .1) and the project's version. Usage: manpage_test.sh PAGE VERSION
# Exits with 77 (skipped) where groff is missing.
set -euo pipefail
. "$(dirname "$0")/skip_under_wine.sh"
page=$1
version=$2
program=$(basename "$page" .1)
command -v groff >/dev/null || { echo "skipped: groff is not installed"; exit 77; }

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { printf 'FAIL: groff warns:\n%s\n' "$warnings" >&2; exit 1; }
if LC_ALL=C grep -n '[^[:print:][:space:]]' "$page" >&2; then
  echo "FAIL: the page holds bytes other than printable ASCII" >&2
  exit 1
fi
head -n 1 "$page" | grep -qF "\"$program $version\"" ||
  { echo "FAIL: the page's .TH line does not name version $version" >&2; exit 1; }
for section in NAME SYNOPSIS DESCRIPTION OUTPUT FILES 'EXIT STATUS' DIAGNOSTICS EXAMPLES; do
  grep -qx "\.SH \"\\{0,1\\}$section\"\\{0,1\\}" "$page" ||
    { echo "FAIL: no section $section" >&2; exit 1; }
done
echo "ok: $page"
