#include "core/left_out_read.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/extract.h"
#include "core/layout.h"
#include "tests/support/image_builder.h"
#include "tests/support/logging_source.h"

namespace d88extract::test {
namespace {

FileExtent from(int32_t track, int32_t r, int32_t size) {
  return {track, track / 2, track % 2, r, 3, 0, size};
}

TEST(LeftOutReadTest, CopiesOfOneEntryAreReadOnceAndGetWhatAReadGets) {
  // Disk 0 of five tracks, disk 1 of three: the 25 sectors from track 0 sector 1 read in full on
  // disk 0, and only as far as 15 on disk 1.
  constexpr int32_t kSector = 1024;
  constexpr int32_t kAll = 25 * kSector;
  constexpr int kCopies = 40;
  auto log = std::make_shared<SourceLog>();
  log->bytes = buildImage({toolDisk({}, 5), toolDisk({}, 3)});
  D88Image reader;
  ASSERT_TRUE(reader.open(loggingSource(log)));
  std::vector<uint8_t> fixed(kFileBufferSize);
  std::vector<uint8_t> large;
  const uint8_t* data = nullptr;
  const auto onDisk = [&](int disk) {
    ASSERT_TRUE(reader.selectDisk(disk));
    reader.setSectorRange(1, kSectorsPerTrack);
  };
  // What a read gets, and the source reads it costs.
  uint64_t cost = 0;
  const auto plain = [&](const FileExtent& extent, int32_t limit) {
    const uint64_t before = log->reads;
    const int32_t got = readFileBytes(reader, extent, fixed.data(), &large, &data, limit);
    cost = log->reads - before;
    return got;
  };
  LeftOutRead memo;
  const auto kept = [&](const FileExtent& extent, int32_t limit) {
    data = &fixed[0];
    return memo.read(reader, extent, fixed.data(), &large, &data, limit);
  };
  onDisk(0);
  const FileExtent all = from(0, 1, kAll);
  ASSERT_EQ(plain(all, kAll), kAll);
  ASSERT_EQ(plain(all, kAll), kAll);
  const uint64_t oneRead = cost;
  ASSERT_GT(oneRead, 0u);

  // The copies cost one read, and each gets what the read got.
  uint64_t before = log->reads;
  EXPECT_EQ(kept(all, kAll), kAll);
  EXPECT_EQ(log->reads - before, oneRead);
  EXPECT_NE(data, nullptr);
  before = log->reads;
  for (int i = 0; i < kCopies; ++i) {
    EXPECT_EQ(kept(all, kAll), kAll) << i;
    EXPECT_EQ(data, nullptr) << i;
  }
  EXPECT_EQ(log->reads - before, 0u);

  // Another limit, or another length, from the same sector is another read.
  const FileExtent shorter = from(0, 1, 2 * kSector);
  EXPECT_EQ(kept(shorter, 2 * kSector), plain(shorter, 2 * kSector));
  before = log->reads;
  EXPECT_EQ(kept(all, 2 * kSector), 2 * kSector);
  EXPECT_GT(log->reads - before, 0u);
  EXPECT_EQ(plain(all, 2 * kSector), 2 * kSector);
  EXPECT_EQ(kept(all, 2 * kSector), 2 * kSector);
  EXPECT_EQ(kept(all, kAll), kAll);

  // On disk 1 the same entry reads 15 sectors: not what disk 0's read got.
  onDisk(1);
  ASSERT_EQ(plain(all, kAll), 15 * kSector);
  EXPECT_EQ(kept(all, kAll), 15 * kSector);
  EXPECT_NE(data, nullptr);
  onDisk(0);
  EXPECT_EQ(kept(all, kAll), kAll);

  // After clear() the read is made again.
  memo.clear();
  before = log->reads;
  EXPECT_EQ(kept(all, kAll), kAll);
  EXPECT_EQ(log->reads - before, oneRead);
}

}  // namespace
}  // namespace d88extract::test
