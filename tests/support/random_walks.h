#ifndef D88EXTRACT_TESTS_SUPPORT_RANDOM_WALKS_H_
#define D88EXTRACT_TESTS_SUPPORT_RANDOM_WALKS_H_

// Images of long record walks made from a stream of choices, and every kind of read of them
// done by D88Image and by the reference reader and compared: for a test of many seeded cases
// and for a fuzzer that takes its choices from its input.

#include <cstdint>
#include <random>
#include <string>

#include "tests/support/image_builder.h"

namespace d88extract::test {

// Where the choices come from.
class Choices {
 public:
  virtual ~Choices() = default;
  // A number from 0 to bound - 1. Requires bound >= 1.
  virtual uint32_t below(uint32_t bound) = 0;
  bool oneIn(uint32_t n) { return below(n) == 0; }
};

// Choices from a seeded generator.
class SeededChoices : public Choices {
 public:
  explicit SeededChoices(uint64_t seed) : engine(seed) {}
  uint32_t below(uint32_t bound) override { return static_cast<uint32_t>(engine() % bound); }

 private:
  std::mt19937_64 engine;
};

// Choices read from bytes, two a choice; 0 once they run out.
class ByteChoices : public Choices {
 public:
  ByteChoices(const uint8_t* data, std::size_t size) : data(data), size(size) {}
  uint32_t below(uint32_t bound) override;

 private:
  const uint8_t* data;
  std::size_t size;
  std::size_t used = 0;
};

// How large the walks of an image get.
enum class WalkScale {
  kSmall,  // tens to hundreds of records, past the records a read looks through at once
  kLong,   // past 65,535 records, where no count ends a walk any more
};

// An image of one or more disks whose tracks start all over a grid of records: chains that
// join at every point, counts that end walks at every position and counts of 0, runs of alike
// records broken every other one, tracks starting inside records, disks leading into others.
Bytes makeWalkImage(Choices& choices, WalkScale scale);

// Reads `image` with D88Image (looking through scannedRecords records of a walk before it asks
// its index, or its own number when negative) and with the reference reader: every disk's name
// and media type, and of its tracks readSector, readSectorMarks, readSectors, readTrackIds and
// readTrackRecords, with IDs, lengths and sector ranges from choices. Returns a description of
// the first read that differs, empty when none does; adds the reads compared to *reads.
std::string compareWalkReads(const Bytes& image, Choices& choices, int64_t scannedRecords,
                             uint64_t* reads);

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_RANDOM_WALKS_H_
