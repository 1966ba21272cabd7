// D88Image against the reference reader, over every seed image: the disks found, each disk's
// name and media type, every track's IDs, and each listed sector read singly and in runs, as
// well as reads of IDs and tracks the disk does not hold; then over images of random long
// walks, read through the tables alone, through the index at once, and as reads come.

#include "tests/support/reference_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image/d88_image.h"
#include "image/memory_source.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/random_walks.h"
#include "tests/support/seed_images.h"

namespace d88extract::test {
namespace {

using ReferenceReaderTest = InProcessTest;

constexpr int32_t kIdListLength = 256;
// Run lengths: a part of a sector, a sector, a track of the tool's layout, and more than the
// reader's buffer holds.
constexpr int32_t kRunLengths[] = {100, 1024, 5 * 1024, 200 * 1024};
// Sector ranges readSectors steps by: the tool's, the reader's default, and one that is empty.
constexpr int32_t kRanges[][2] = {{1, 5}, {1, 16}, {5, 1}};

// Reads with D88Image and with the reference reader, and compares result and bytes.
class Pair {
 public:
  Pair(D88Image& image, ReferenceReader& reference) : image(image), reference(reference) {}

  std::vector<uint8_t> trackIds(int32_t track, int32_t len) {
    std::vector<uint8_t> got(static_cast<std::size_t>(len));
    std::vector<uint8_t> expected;
    const int count = image.readTrackIds(track, got.data(), len);
    EXPECT_EQ(count, reference.readTrackIds(track, len, &expected)) << "track " << track;
    got.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(got, expected) << "track " << track;
    return got;
  }
  void sector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, int32_t len) {
    std::vector<uint8_t> got(static_cast<std::size_t>(len));
    std::vector<uint8_t> expected;
    const int count = image.readSector(track, c, h, r, n, got.data(), len);
    EXPECT_EQ(count, reference.readSector(track, c, h, r, n, len, &expected)) << where(track, r);
    got.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(got, expected) << where(track, r);
  }
  void sectors(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, int32_t len) {
    std::vector<uint8_t> got(static_cast<std::size_t>(len));
    std::vector<uint8_t> expected;
    const int count = image.readSectors(track, c, h, r, n, got.data(), len);
    EXPECT_EQ(count, reference.readSectors(track, c, h, r, n, len, &expected))
        << where(track, r) << ", " << len << " bytes";
    got.resize(static_cast<std::size_t>(count));
    EXPECT_EQ(got, expected) << where(track, r) << ", " << len << " bytes";
  }

 private:
  static std::string where(int32_t track, int32_t r) {
    return "track " + std::to_string(track) + " sector " + std::to_string(r);
  }
  D88Image& image;
  ReferenceReader& reference;
};

TEST_F(ReferenceReaderTest, D88ImageReadsEverySeedImageAsTheReferenceDoes) {
  const std::vector<SeedImage> seeds = seedImages();
  ASSERT_FALSE(seeds.empty());
  int sectorsCompared = 0;
  for (const SeedImage& seed : seeds) {
    SCOPED_TRACE(seed.name);
    D88Image image;
    ASSERT_TRUE(image.open(std::make_unique<MemoryByteSource>(seed.bytes)));
    ReferenceReader reference(seed.bytes.data(), seed.bytes.size());
    ASSERT_EQ(image.getDiskCount(), reference.diskCount());
    Pair pair(image, reference);
    for (int32_t disk = 0; disk < image.getDiskCount(); ++disk) {
      ASSERT_TRUE(image.selectDisk(disk));
      reference.select(disk);
      EXPECT_EQ(image.getMediaType(), reference.getMediaType());
      EXPECT_EQ(image.getDiskName(), reference.getDiskName());
      for (const auto& range : kRanges) {
        image.setSectorRange(range[0], range[1]);
        reference.setSectorRange(range[0], range[1]);
        for (int32_t track : {-1, kTrackCount}) pair.trackIds(track, kIdListLength);
        pair.sectors(kTrackCount, 82, 0, 1, 3, 1024);
        for (int32_t track = 0; track < kTrackCount; ++track) {
          const std::vector<uint8_t> ids = pair.trackIds(track, kIdListLength);
          for (std::size_t i = 0; i < ids.size(); i += D88Image::kTrackIdSize) {
            const int32_t c = ids[i], h = ids[i + 1], r = ids[i + 2], n = ids[i + 3];
            pair.sector(track, c, h, r, n, 1024);
            pair.sector(track, c, h, r, n + 1, 1024);  // an ID the track does not hold
            for (int32_t len : kRunLengths) pair.sectors(track, c, h, r, n, len);
            ++sectorsCompared;
          }
        }
      }
    }
  }
  // The seeds hold disks with sectors: the comparison above is not empty.
  EXPECT_GT(sectorsCompared, 100);
}

// How a case reads: asking the index at once, after a few records of each walk, or after as
// many as the reader looks through.
int64_t scannedRecordsOf(uint64_t seed, Choices& choices) {
  switch (seed % 3) {
    case 0:
      return 0;
    case 1:
      return 1 + choices.below(8);
    default:
      return -1;
  }
}

TEST_F(ReferenceReaderTest, RandomWalksReadAsTheReference) {
  constexpr uint64_t kCases = 3000;
  uint64_t reads = 0;
  for (uint64_t seed = 0; seed < kCases; ++seed) {
    SeededChoices choices(seed);
    const Bytes image = makeWalkImage(choices, WalkScale::kSmall);
    const int64_t scanned = scannedRecordsOf(seed, choices);
    ASSERT_EQ(compareWalkReads(image, choices, scanned, &reads), "") << "seed " << seed;
  }
  // The cases read tracks, not only find none.
  EXPECT_GT(reads, 100 * kCases);
}

TEST_F(ReferenceReaderTest, WalksPastEveryCountReadAsTheReference) {
  constexpr uint64_t kCases = 24;
  uint64_t reads = 0;
  for (uint64_t seed = 0; seed < kCases; ++seed) {
    SeededChoices choices(1000000 + seed);
    const Bytes image = makeWalkImage(choices, WalkScale::kLong);
    const int64_t scanned = scannedRecordsOf(seed, choices);
    ASSERT_EQ(compareWalkReads(image, choices, scanned, &reads), "") << "seed " << seed;
  }
  EXPECT_GT(reads, 100 * kCases);
}

}  // namespace
}  // namespace d88extract::test
