# Sourced by the tests of the install and the packages. The browser page is installed only where
# it was built (D88EXTRACT_WEB_PAGE, the web preset's build), so whether it must be there
# follows from the page the build was configured with.
page_path=share/d88extract/d88extract.html

# expected_files PAGE: tests/scripts/installed_files sorted, less the page when PAGE is no file.
expected_files() {
  if [ -n "$1" ] && [ -f "$1" ]; then
    LC_ALL=C sort "$here/installed_files"
  else
    grep -vxF "$page_path" "$here/installed_files" | LC_ALL=C sort
  fi
}

# check_page ROOT PAGE: where PAGE was built, ROOT (an installed prefix) holds it byte for byte,
# the one self-contained file that asks for nothing outside itself.
check_page() {
  [ -n "$2" ] && [ -f "$2" ] || { echo "the browser page is not built: not installed"; return 0; }
  cmp -s "$2" "$1/$page_path" || { echo "FAIL: $page_path is not the page built" >&2; exit 1; }
  grep -q "Content-Security-Policy\" content=\"default-src 'none';" "$1/$page_path" ||
    { echo "FAIL: $page_path does not forbid every request" >&2; exit 1; }
  echo "the browser page is installed"
}
