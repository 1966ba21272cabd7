// A disk of this layout as a map of its sectors: each cell's kind (missing over error over
// deleted over directory over file over free) and the first entry whose extent holds it.

#include "core/sector_map.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/disk_check.h"
#include "core/layout.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/open_image.h"

namespace d88extract::test {
namespace {

using SectorMapTest = InProcessTest;

constexpr int kTracks = 5;

TEST_F(SectorMapTest, EachCellsKindAndOwner) {
  // C's one sector is A's second: a cell is the first entry's whose extent holds it.
  Disk disk = toolDisk({{"A", 2, 1, 2, 2}, {"B", 2, 5, 3, 1}, {"C", 2, 2, 2, 2}}, kTracks);
  disk.tracks[3][1].status = 0xB0;       // track 3 sector 2: an error, no file's
  disk.tracks[3][0].deletedMark = 0x10;  // track 3 sector 1: deleted data, B's
  disk.tracks[4][1].status = 0xE0;       // track 4 sector 2: an error and deleted: the error
  disk.tracks[4][1].deletedMark = 0x10;
  disk.tracks[4].erase(disk.tracks[4].begin() + 2);  // track 4 sector 3: missing
  for (SectorRecord& record : disk.tracks[4]) record.sectorCount = 4;
  disk.tracks[1][4].status = 0xB0;  // the directory's last sector: an error
  OpenImage image({disk});
  uint8_t directory[kDirectorySize];
  std::vector<uint8_t> fileBuffer(kFileBufferSize);
  const DiskCheck check = checkDisk(image.reader, 0, directory, fileBuffer.data(), false);
  ASSERT_EQ(check.entries.size(), 3u);

  const SectorMap map = mapSectors(image.reader, check);
  ASSERT_EQ(map.kinds.size(), static_cast<std::size_t>(kTrackCount * kSectorsPerTrack));
  ASSERT_EQ(map.slots.size(), map.kinds.size());
  EXPECT_EQ(map.kinds.substr(0, 25), std::string(".....") + "DDDDE" + "FF..F" + "XE..." + ".EM..");
  EXPECT_EQ(map.kinds.substr(25), std::string(map.kinds.size() - 25, 'M'));  // no such track
  const std::vector<int32_t> slots(map.slots.begin(), map.slots.begin() + 25);
  const std::vector<int32_t> want = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 1,  1, -1,
                                     -1, 2,  2,  -1, -1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(slots, want);
}

// A file's cells are the steps of its read over its listed size while they stay on the disk's
// cells: one that runs past the last track index stops there.
TEST_F(SectorMapTest, AFileRunsOnlyOverCells) {
  const Disk disk = toolDisk({{"END", kTrackCount - 1, 4, kTrackCount, 2}}, kTrackCount);
  OpenImage image({disk});
  uint8_t directory[kDirectorySize];
  std::vector<uint8_t> fileBuffer(kFileBufferSize);
  const DiskCheck check = checkDisk(image.reader, 0, directory, fileBuffer.data(), false);
  ASSERT_EQ(check.entries.size(), 1u);
  const SectorMap map = mapSectors(image.reader, check);
  const std::size_t last = static_cast<std::size_t>((kTrackCount - 1) * kSectorsPerTrack);
  EXPECT_EQ(map.kinds.substr(last), "...FF");
  EXPECT_EQ(map.slots[last + 3], 1);
  EXPECT_EQ(map.slots[last + 4], 1);
  EXPECT_EQ(map.kinds.substr(last - kSectorsPerTrack, kSectorsPerTrack), ".....");
}

}  // namespace
}  // namespace d88extract::test
