#include "tests/support/listing_line.h"

namespace d88extract::test {
namespace {

constexpr std::size_t kNameColumns = 8;
constexpr std::size_t kMinSizeDigits = 4;
constexpr char kHexDigits[] = "0123456789abcdef";

// Built digit by digit rather than with the tool's printf format, so that a fault in that
// format shows.
std::string hex(uint32_t value, std::size_t minDigits) {
  std::string digits;
  do {
    digits.insert(digits.begin(), kHexDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  if (digits.size() < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  return digits;
}

}  // namespace

std::string listingLine(const std::string& name, int startTrack, int startSector, int endTrack,
                        int endSector, uint32_t size) {
  std::string line = name;
  if (line.size() < kNameColumns) line.append(kNameColumns - line.size(), ' ');
  line += "   START:" + hex(static_cast<uint32_t>(startTrack), 2) + " " +
          hex(static_cast<uint32_t>(startSector), 2);
  line += "    END:" + hex(static_cast<uint32_t>(endTrack), 2) + " " +
          hex(static_cast<uint32_t>(endSector), 2);
  line += "   SIZE:" + hex(size, kMinSizeDigits) + "\n";
  return line;
}

}  // namespace d88extract::test
