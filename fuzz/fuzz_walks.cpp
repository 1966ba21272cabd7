// Fuzzes the reader's long walks: the input is a stream of choices from which an image of
// record walks is made (tests/support/random_walks.h: chains joining at every point, counts
// that end walks anywhere and counts of 0, runs of alike records, tracks inside records, disks
// leading into others), then read by D88Image, through its tables, through its index at once,
// or after a few records, and by the reference reader; any difference aborts.

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzz_check.h"
#include "tests/support/random_walks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  d88extract::test::ByteChoices choices(data, size);
  const d88extract::test::Bytes image =
      d88extract::test::makeWalkImage(choices, d88extract::test::WalkScale::kSmall);
  const uint32_t how = choices.below(3);
  const int64_t scanned = how == 0 ? 0 : how == 1 ? 1 + choices.below(8) : -1;
  uint64_t reads = 0;
  const std::string fault = d88extract::test::compareWalkReads(image, choices, scanned, &reads);
  if (!fault.empty()) std::fprintf(stderr, "%s\n", fault.c_str());
  FUZZ_CHECK(fault.empty());
  return 0;
}
