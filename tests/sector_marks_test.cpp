// The marks of sector records: which statuses are errors, the deleted-data mark, their texts,
// and the count over the sectors a file's read steps through.

#include "core/sector_marks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/extent.h"
#include "core/layout.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/open_image.h"

namespace d88extract::test {
namespace {

using SectorMarksTest = InProcessTest;

TEST_F(SectorMarksTest, WhatCountsAsAnErrorOrDeletedData) {
  const std::vector<std::pair<uint8_t, bool>> statuses = {
      {0x00, false}, {0x10, false}, {0x01, true}, {0x11, true},
      {0x20, true},  {0xA0, true},  {0xB0, true}, {0xF0, true},
  };
  for (const auto& [status, error] : statuses) {
    EXPECT_EQ(sectorHasError({0, status}), error) << int{status};
    EXPECT_FALSE(sectorIsDeleted({0, status})) << int{status};
  }
  for (const uint8_t mark : {0x01, 0x10, 0xFF}) EXPECT_TRUE(sectorIsDeleted({mark, 0}));
  EXPECT_EQ(sectorErrorsText(1), "1 sector with errors");
  EXPECT_EQ(sectorErrorsText(0), "0 sectors with errors");
  EXPECT_EQ(sectorErrorsText(2), "2 sectors with errors");
  EXPECT_EQ(deletedSectorsText(1), "1 deleted-data sector");
  EXPECT_EQ(deletedSectorsText(3), "3 deleted-data sectors");
}

TEST_F(SectorMarksTest, CountsTheSectorsOfTheStepsRead) {
  // Errors on track 2 sector 2 and track 4 sector 1 (cylinder 2, head 0: after track 3's
  // head 1, the cylinder steps up); deleted data on track 3 sector 1 (head 1) and on track 2
  // sector 5. Track 2 holds sector 1 twice: the first, without marks, is the one read.
  Disk disk = toolDisk({}, 6);
  disk.tracks[2][1].status = 0xB0;
  disk.tracks[2][4].deletedMark = 1;
  disk.tracks[3][0].deletedMark = 1;
  disk.tracks[3][0].status = 0x10;
  disk.tracks[4][0].status = 0x01;
  SectorRecord repeated = disk.tracks[2][0];
  repeated.status = 0xB0;
  repeated.deletedMark = 1;
  disk.tracks[2].insert(disk.tracks[2].begin() + 1, repeated);
  for (SectorRecord& sector : disk.tracks[2]) sector.sectorCount = 6;
  OpenImage image({disk});
  const FileExtent from2 = {2, 1, 0, 1, kSizeCode, 0, 0};
  const FileExtent from25 = {2, 1, 0, 5, kSizeCode, 0, 0};
  const FileExtent from35 = {3, 1, 1, 5, kSizeCode, 0, 0};
  struct Case {
    const char* what;
    FileExtent extent;
    int32_t readBytes;
    int32_t errors;
    int32_t deleted;
  };
  const std::vector<Case> cases = {
      {"first sector only", from2, 1024, 0, 0},
      {"a partial second step", from2, 1025, 1, 0},
      {"five sectors", from2, 5 * 1024, 1, 1},
      {"into head 1", from25, 2 * 1024, 0, 2},
      {"into the next cylinder", from35, 2 * 1024, 1, 0},
      {"up to the step before it", from35, 1024, 0, 0},
      {"the whole run", from2, 15 * 1024 + 1, 2, 2},
      {"nothing read", from2, 0, 0, 0},
      {"a negative count", from2, -1024, 0, 0},
      {"a size code past 23", {2, 1, 0, 1, 24, 0, 0}, 4096, 0, 0},
  };
  for (const Case& c : cases) {
    const SectorMarkCounts counts = countSectorMarks(image.reader, c.extent, c.readBytes);
    EXPECT_EQ(counts.errors, c.errors) << c.what;
    EXPECT_EQ(counts.deleted, c.deleted) << c.what;
  }
}

}  // namespace
}  // namespace d88extract::test
