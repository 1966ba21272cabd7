// Fuzzes the reader's long walks: the input is a stream of choices from which an image of
// record walks is made (tests/support/random_walks.h: chains joining at every point, counts
// that end walks anywhere and counts of 0, runs of alike records, tracks inside records, disks
// leading into others; now and then walks past 65,535 records), then read by D88Image, through
// its tables, through its index at once, or after a few records, and by the reference reader;
// any difference aborts.

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_check.h"
#include "tests/support/random_walks.h"

namespace {

// One input in so many makes a long image: those whose first choice is the last value, so
// that short inputs, whose choices run out as 0, stay quick.
constexpr uint32_t kLongIn = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  d88extract::test::ByteChoices choices(data, size);
  // Now and then walks past every count, which take longer to make and read.
  const d88extract::test::WalkScale scale = choices.below(kLongIn) == kLongIn - 1
                                                ? d88extract::test::WalkScale::kLong
                                                : d88extract::test::WalkScale::kSmall;
  const d88extract::test::Bytes image = d88extract::test::makeWalkImage(choices, scale);
  const uint32_t how = choices.below(3);
  const int64_t scanned = how == 0 ? 0 : how == 1 ? 1 + choices.below(8) : -1;
  uint64_t reads = 0;
  const std::string fault = d88extract::test::compareWalkReads(image, choices, scanned, &reads);
  if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
  FUZZ_CHECK(fault.empty());
  return 0;
}
