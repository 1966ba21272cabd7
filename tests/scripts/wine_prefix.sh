#!/usr/bin/env bash
# Sets up and winds down the Wine prefix the tests run the Windows build in, when they are
# pointed at it ($D88EXTRACT_WRAPPER names wine, and the `wine` test preset sets $WINEPREFIX):
# `setup` makes the prefix if it is missing, `cleanup` waits for the Wine server to end. Skips
# (77) when the tests run the native build. Usage: wine_prefix.sh setup|cleanup
set -euo pipefail
case "$(basename -- "${D88EXTRACT_WRAPPER:-}")" in
  wine*) ;;
  *) echo "skipped: the tests run the native build"; exit 77 ;;
esac
: "${WINEPREFIX:?the wine test preset sets WINEPREFIX}"
case "$1" in
  setup) [ -f "$WINEPREFIX/system.reg" ] || wineboot -i; wineserver -w ;;
  cleanup) wineserver -w ;;
  *) echo "usage: wine_prefix.sh setup|cleanup" >&2; exit 2 ;;
esac
