# Sourced by the script tests: they check what this build ships, natively, so when the tests are
# pointed at a Windows build under Wine ($D88EXTRACT_WRAPPER names wine) they skip (77).
case "$(basename -- "${D88EXTRACT_WRAPPER:-}")" in
  wine*) echo "skipped: checks the native build, not the binary run under Wine"; exit 77 ;;
esac
