/*
 * Checks how a disk's directory is read and how its entries become slots, sizes and sector
 * extents. An image built in a scratch folder is opened with D88Image, readDirectory fills the
 * caller's buffer and forEachEntry walks it. readDirectory also changes the reader it is given:
 * later reads rely on the disk it selects and the sector range it sets.
 */
#include "core/directory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/extent.h"
#include "image/d88_image.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/scratch_dir.h"

namespace d88extract::test {
namespace {

using DirectoryTest = InProcessTest;

TEST_F(DirectoryTest, HandsOverEachEntryWithItsSlotUpToTheEndMarker) {
  ScratchDir images;
  writeFile(images.file("disk.d88"),
            buildImage({toolDisk({{"A", 2, 1, 2, 1}, {"BB", 3, 1, 2, 5}, {"C", 4, 1, 5, 2}}, 6)}));
  D88Image reader;
  ASSERT_TRUE(reader.open(images.file("disk.d88").c_str()));
  uint8_t directory[d88extract::kDirectorySize];
  EXPECT_EQ(readDirectory(reader, 0, directory), static_cast<int32_t>(kDirectorySize));
  EXPECT_EQ(reader.getCurrentDisk(), 0);
  std::vector<std::string> seen;
  forEachEntry(directory, [&seen](std::size_t slot, const DirectoryEntry& entry) {
    seen.push_back(std::to_string(slot) + " " + entry.name + " " +
                   std::to_string(entrySize(entry)));
  });
  // Both end sectors count, five to a track: C runs from 4*5+1 = 21 to 5*5+2 = 27, so 7 sectors or
  // 7168 bytes. BB ends one sector before it starts and is still handed over.
  EXPECT_EQ(seen, (std::vector<std::string>{"1 A 1024", "2 BB 0", "3 C 7168"}));
}

// The extent of every entry: the first sector's place with the cylinder and head its track
// index stands for, size code 3, nothing skipped, and the listed size.
TEST_F(DirectoryTest, ExtentStartsAtTheFirstSectorAndSpansTheListedSize) {
  struct Case {
    uint8_t startTrack, startSector, endTrack, endSector;
    FileExtent want;
  };
  // Cylinder and head are the track index halved and its remainder: 163 gives 81 and 1. The last
  // row's size, -1529 sectors, must stay negative and not be clamped to 0.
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
    // Widened to int, since a uint8_t would print as a character in a failure message.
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

// The directory read sets the range files are read by: a run past sector 5 goes on with the
// next track's sector 1, whatever range the reader held before.
TEST_F(DirectoryTest, ReadingTheDirectorySetsTheRangeFilesAreReadBy) {
  ScratchDir images;
  const Disk disk = toolDisk({{"F", 2, 5, 3, 1}}, 4);
  writeFile(images.file("disk.d88"), buildImage({disk}));
  D88Image reader;
  ASSERT_TRUE(reader.open(images.file("disk.d88").c_str()));
  // With this range the run would look for sector 6 on track 2, so the read below depends on
  // readDirectory replacing it.
  reader.setSectorRange(1, 16);
  uint8_t directory[d88extract::kDirectorySize];
  readDirectory(reader, 0, directory);
  Bytes data(2 * kSectorSize);
  EXPECT_EQ(reader.readSectors(2, 1, 0, 5, 3, data.data(), 2 * kSectorSize), 2 * 1024);
  EXPECT_EQ(data, sectorRun(disk, 2, 5, 2));
}

TEST_F(DirectoryTest, DiskThatCannotBeSelectedHasNoEntries) {
  ScratchDir images;
  writeFile(images.file("disk.d88"), buildImage({toolDisk({{"A", 2, 1, 2, 1}}, 4)}));
  D88Image reader;
  ASSERT_TRUE(reader.open(images.file("disk.d88").c_str()));
  uint8_t directory[d88extract::kDirectorySize];
  // The buffer starts uninitialised, so the walk below finds no entry only if readDirectory fills
  // it even when it returns 0.
  EXPECT_EQ(readDirectory(reader, 1, directory), 0);
  int entries = 0;
  forEachEntry(directory, [&entries](std::size_t, const DirectoryEntry&) { ++entries; });
  EXPECT_EQ(entries, 0);
}

}  // namespace
}  // namespace d88extract::test
