// Where an entry's file is read from.

#include "core/extent.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/directory.h"
#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using ExtentTest = InProcessTest;

// The extent of every entry: the first sector's place with the cylinder and head its track
// index stands for, size code 3, nothing skipped, and the listed size.
TEST_F(ExtentTest, StartsAtTheFirstSectorAndSpansTheListedSize) {
  struct Case {
    uint8_t startTrack, startSector, endTrack, endSector;
    FileExtent want;
  };
  const Case cases[] = {
      {2, 1, 2, 1, {2, 1, 0, 1, 3, 0, 1024}},
      {3, 4, 4, 2, {3, 1, 1, 4, 3, 0, 4 * 1024}},
      {163, 5, 163, 5, {163, 81, 1, 5, 3, 0, 1024}},
      {9, 2, 9, 1, {9, 4, 1, 2, 3, 0, 0}},
      {255, 255, 0, 0, {255, 127, 1, 255, 3, 0, -(255 * 5 + 255 - 1) * 1024}},
  };
  for (const Case& c : cases) {
    DirectoryEntry entry{"F", c.startTrack, c.startSector, c.endTrack, c.endSector};
    const FileExtent got = entryExtent(entry);
    const int start = c.startTrack;
    EXPECT_EQ(got.track, c.want.track) << start;
    EXPECT_EQ(got.c, c.want.c) << start;
    EXPECT_EQ(got.h, c.want.h) << start;
    EXPECT_EQ(got.r, c.want.r) << start;
    EXPECT_EQ(got.n, c.want.n) << start;
    EXPECT_EQ(got.skip, c.want.skip) << start;
    EXPECT_EQ(got.size, c.want.size) << start;
  }
}

}  // namespace
}  // namespace d88extract::test
