// The D88 reader: the container, disk selection and sector access.

#include "image/d88_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/memory_source.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/logging_source.h"
#include "tests/support/reference_reader.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

using D88ImageFreshTest = InProcessTest;

// Fills buffers before a read, so that bytes a read must leave alone can be checked.
constexpr uint8_t kUntouched = 0xEE;

// `size` bytes that depend on `seed`, so that data from a wrong record shows.
Bytes pattern(std::size_t size, int seed) {
  Bytes out(size);
  for (std::size_t i = 0; i < size; ++i) {
    out[i] = static_cast<uint8_t>(seed * 37 + i * 11 + (i >> 8));
  }
  return out;
}

// A record of sector (c, h, r, n) that says its track has `count` sectors and holds `size`
// bytes of pattern(size, seed).
SectorRecord makeRecord(uint8_t c, uint8_t h, uint8_t r, uint8_t n, uint16_t count,
                        std::size_t size, int seed) {
  return sectorRecord(c, h, r, n, count, pattern(size, seed));
}

// A disk whose track indexes 0 to trackCount - 1 all hold standardTrack data.
Disk standardDisk(int trackCount) {
  Disk disk;
  disk.name = "STANDARD";
  for (int t = 0; t < trackCount; ++t) disk.tracks[t] = standardTrack(t);
  return disk;
}

// Passes when the first want.size() bytes at got equal want; names the first byte that differs.
::testing::AssertionResult sameBytes(const uint8_t* got, const Bytes& want) {
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (got[i] != want[i]) {
      return ::testing::AssertionFailure()
             << "byte " << i << " is " << int{got[i]} << ", not " << int{want[i]};
    }
  }
  return ::testing::AssertionSuccess();
}

// Passes when the bytes got[from] to got[to - 1] still hold kUntouched.
::testing::AssertionResult untouched(const uint8_t* got, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    if (got[i] != kUntouched) return ::testing::AssertionFailure() << "byte " << i << " written";
  }
  return ::testing::AssertionSuccess();
}

class D88ImageTest : public InProcessTest {
 protected:
  // Opens bytes as the image; returns what open returned.
  bool openImage(const Bytes& bytes) {
    return image.open(std::make_unique<MemoryByteSource>(bytes));
  }
  // Opens an image of this one disk and selects it.
  bool openDisk(const Disk& disk) { return openImage(buildImage({disk})) && image.selectDisk(0); }

  // Expects the reader to have no disk selected and no track of it to be readable.
  void expectNothingSelected() {
    EXPECT_EQ(image.getCurrentDisk(), -1);
    EXPECT_EQ(image.getMediaType(), -1);
    EXPECT_STREQ(image.getDiskName(), "");
    uint8_t dest[kSectorSize];
    EXPECT_EQ(image.readSector(0, 0, 0, 1, kSizeCode, dest, kSectorSize), 0);
    EXPECT_EQ(image.readSectors(0, 0, 0, 1, kSizeCode, dest, kSectorSize), 0);
    EXPECT_EQ(image.readTrackIds(0, dest, kSectorSize), 0);
  }

  D88Image image;
};

// --- The container -------------------------------------------------------------------------

TEST_F(D88ImageFreshTest, FreshReaderHasNothingSelected) {
  D88Image image;
  EXPECT_EQ(image.getDiskCount(), 0);
  EXPECT_EQ(image.getCurrentDisk(), -1);
  EXPECT_EQ(image.getMediaType(), -1);
  EXPECT_STREQ(image.getDiskName(), "");
  EXPECT_FALSE(image.selectDisk(0));
  uint8_t dest[kSectorSize];
  EXPECT_EQ(image.readSector(0, 0, 0, 1, kSizeCode, dest, kSectorSize), 0);
  EXPECT_EQ(image.readTrackIds(0, dest, kSectorSize), 0);
}

TEST_F(D88ImageTest, FilesShorterThanAHeaderHoldNoDisk) {
  for (const Bytes& bytes : {Bytes{}, Bytes(kDiskHeaderSize - 1, 0x11)}) {
    ASSERT_TRUE(openImage(bytes)) << bytes.size();
    EXPECT_EQ(image.getDiskCount(), 0);
    EXPECT_FALSE(image.selectDisk(0));
    expectNothingSelected();
  }
}

TEST_F(D88ImageTest, HeaderOfItsOwnSizeIsOneDisk) {
  Disk disk;
  disk.name = "ONLY";
  const Bytes bytes = buildImage({disk});
  ASSERT_EQ(bytes.size(), kDiskHeaderSize);
  ASSERT_TRUE(openImage(bytes));
  EXPECT_EQ(image.getDiskCount(), 1);
  ASSERT_TRUE(image.selectDisk(0));
  EXPECT_EQ(image.getCurrentDisk(), 0);
  EXPECT_STREQ(image.getDiskName(), "ONLY");
  EXPECT_FALSE(image.selectDisk(1));
}

TEST_F(D88ImageTest, SecondDiskStartsWhereTheFirstDiskSizeEnds) {
  Disk first = standardDisk(1);
  first.name = "FIRST";
  Disk second;
  second.name = "SECOND";
  second.tracks[0] = {makeRecord(0, 0, 1, kSizeCode, 1, kSectorSize, 9)};
  Bytes bytes = buildImage({first, second});
  // A partial third header: a copy of the first one, one byte short.
  bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + kDiskHeaderSize - 1);
  ASSERT_TRUE(openImage(bytes));
  EXPECT_EQ(image.getDiskCount(), 2);
  EXPECT_FALSE(image.selectDisk(2));

  ASSERT_TRUE(image.selectDisk(1));
  EXPECT_STREQ(image.getDiskName(), "SECOND");
  // Both disks keep track 0 at offset 688 from their own start.
  uint8_t dest[kSectorSize];
  ASSERT_EQ(image.readSector(0, 0, 0, 1, kSizeCode, dest, kSectorSize), 1024);
  EXPECT_TRUE(sameBytes(dest, second.tracks[0][0].data));
  ASSERT_TRUE(image.selectDisk(0));
  ASSERT_EQ(image.readSector(0, 0, 0, 1, kSizeCode, dest, kSectorSize), 1024);
  EXPECT_TRUE(sameBytes(dest, first.tracks[0][0].data));
}

TEST_F(D88ImageTest, AtMostSixtyFourDisksAreFound) {
  std::vector<Disk> disks(65);
  for (std::size_t i = 0; i < disks.size(); ++i) disks[i].name = "D" + std::to_string(i);
  ASSERT_TRUE(openImage(buildImage(disks)));
  EXPECT_EQ(image.getDiskCount(), 64);
  ASSERT_TRUE(image.selectDisk(63));
  EXPECT_STREQ(image.getDiskName(), "D63");
  EXPECT_FALSE(image.selectDisk(64));
}

// Only the disks found give their headers: with 65 in the file, not the 65th.
TEST_F(D88ImageTest, ReadDiskHeaderGivesOnlyTheDisksFound) {
  std::vector<Disk> disks(kMaxDisks + 1);
  for (std::size_t i = 0; i < disks.size(); ++i) disks[i].name = "D" + std::to_string(i);
  const Bytes bytes = buildImage(disks);
  ASSERT_TRUE(openImage(bytes));
  ASSERT_TRUE(image.selectDisk(0));
  DiskHeader header;
  ASSERT_TRUE(image.readDiskHeader(kMaxDisks - 1, &header));
  EXPECT_EQ(Bytes(header.name, header.name + 4), (Bytes{'D', '6', '3', 0}));
  EXPECT_FALSE(image.readDiskHeader(kMaxDisks, &header));
  EXPECT_FALSE(image.readDiskHeader(-1, &header));
}

TEST_F(D88ImageTest, DiskSizeZeroRepeatsOneHeaderSixtyFourTimes) {
  Disk disk = standardDisk(1);
  disk.name = "LOOP";
  disk.diskSizeField = 0;
  ASSERT_TRUE(openImage(buildImage({disk})));
  EXPECT_EQ(image.getDiskCount(), 64);
  ASSERT_TRUE(image.selectDisk(63));
  EXPECT_STREQ(image.getDiskName(), "LOOP");
  // No track offset is within a size of 0.
  uint8_t dest[kSectorSize];
  EXPECT_EQ(image.readSector(0, 0, 0, 1, kSizeCode, dest, kSectorSize), 0);
}

TEST_F(D88ImageTest, OffsetsWrapModulo2To32) {
  // Disk 0 is a bare header whose first 16 bytes, its name, read as a sector record too: ID
  // (1, 2, 3, 0), sector count 1, 12 data bytes, which end with the media type byte.
  Disk first;
  first.name = std::string("\x01\x02\x03\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x0C\x00", 16);
  first.mediaType = 0x5A;
  // Disk 1 starts at 688; its size brings the running offset round to 0 again.
  Disk second;
  second.name = "WRAP";
  second.diskSizeField = 0xFFFFFD50;            // 2^32 - 688
  second.trackOffsetOverrides[0] = 0xFFFFFD50;  // 688 + it points at file offset 0
  ASSERT_TRUE(openImage(buildImage({first, second})));
  EXPECT_EQ(image.getDiskCount(), 64);
  ASSERT_TRUE(image.selectDisk(2));
  EXPECT_STREQ(image.getDiskName(), "\x01\x02\x03");
  ASSERT_TRUE(image.selectDisk(63));
  EXPECT_STREQ(image.getDiskName(), "WRAP");
  uint8_t dest[16];
  ASSERT_EQ(image.readSector(0, 1, 2, 3, 0, dest, 16), 12);
  EXPECT_EQ(dest[11], 0x5A);
  EXPECT_EQ(image.readTrackIds(0, dest, 16), 4);
  EXPECT_TRUE(sameBytes(dest, {1, 2, 3, 0}));
}

TEST_F(D88ImageTest, LargestDiskSizeReadsNothingPastTheFile) {
  Disk disk = standardDisk(1);
  disk.diskSizeField = 0xFFFFFFFF;
  disk.trackOffsetOverrides[1] = 0xFFFFFFFF;
  ASSERT_TRUE(openImage(buildImage({disk})));
  EXPECT_EQ(image.getDiskCount(), 1);
  ASSERT_TRUE(image.selectDisk(0));
  uint8_t dest[kSectorSize];
  EXPECT_EQ(image.readSector(1, 0, 1, 1, kSizeCode, dest, kSectorSize), 0);
  EXPECT_EQ(image.readTrackIds(1, dest, kSectorSize), 0);
  EXPECT_EQ(image.readSector(0, 0, 0, 1, kSizeCode, dest, kSectorSize), 1024);
}

TEST_F(D88ImageTest, NameEndsAtTheFirstZeroByteOrAfterSixteen) {
  struct Case {
    std::string field;  // the 16 name bytes of the header
    std::string name;
  };
  const Case cases[] = {
      {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"},
      {std::string("ABCDE\0GHIJKLMNOP", 16), "ABCDE"},
      {std::string(16, '\0'), ""},
      {"\x82\xA0\xFF\x80 DISK", "\x82\xA0\xFF\x80 DISK"},
  };
  for (const Case& c : cases) {
    Disk disk;
    disk.name = c.field;
    Bytes bytes = buildImage({disk});
    // The ignored bytes after the name are not zero either, so only the limit of 16 ends it.
    std::fill(bytes.begin() + 16, bytes.begin() + 27, 'Q');
    ASSERT_TRUE(openImage(bytes));
    ASSERT_TRUE(image.selectDisk(0));
    EXPECT_EQ(std::string(image.getDiskName()), c.name);
  }
}

TEST_F(D88ImageTest, MediaTypeIsTheByteAsRead) {
  for (const int type : {0x00, 0x20, 0x7F, 0x80, 0xFF}) {
    Disk disk;
    disk.mediaType = static_cast<uint8_t>(type);
    ASSERT_TRUE(openImage(buildImage({disk})));
    ASSERT_TRUE(image.selectDisk(0));
    EXPECT_EQ(image.getMediaType(), type);
  }
}

TEST_F(D88ImageTest, SelectingAnotherDiskReplacesItsHeader) {
  // Every record is sector (0, 0, 1, 3), so a track table or size left over from the other
  // disk would find one. Both disks have tracks at 688 and 768 from their start.
  Disk first;
  first.name = "FIRST";
  first.mediaType = 0x10;
  first.tracks[0] = {makeRecord(0, 0, 1, kSizeCode, 1, 64, 1)};
  first.tracks[2] = {makeRecord(0, 0, 1, kSizeCode, 1, 64, 2)};
  Disk second;
  second.name = "SECOND";
  second.mediaType = 0x20;
  second.tracks[1] = {makeRecord(0, 0, 1, kSizeCode, 1, 64, 3)};
  second.tracks[3] = {makeRecord(0, 0, 1, kSizeCode, 1, 64, 4)};
  // Track 3 starts one byte past the size disk 1 declares; disk 0's size would hold it.
  second.diskSizeField = 767;
  ASSERT_TRUE(openImage(buildImage({first, second})));
  ASSERT_EQ(image.getDiskCount(), 2);
  ASSERT_TRUE(image.selectDisk(0));
  ASSERT_TRUE(image.selectDisk(1));

  EXPECT_EQ(image.getCurrentDisk(), 1);
  EXPECT_STREQ(image.getDiskName(), "SECOND");
  EXPECT_EQ(image.getMediaType(), 0x20);
  uint8_t dest[64];
  ASSERT_EQ(image.readSector(1, 0, 0, 1, kSizeCode, dest, 64), 64);
  EXPECT_TRUE(sameBytes(dest, second.tracks[1][0].data));
  for (const int32_t track : {0, 2, 3}) {
    EXPECT_EQ(image.readSector(track, 0, 0, 1, kSizeCode, dest, 64), 0) << track;
  }

  ASSERT_TRUE(image.selectDisk(0));
  EXPECT_EQ(image.getCurrentDisk(), 0);
  EXPECT_STREQ(image.getDiskName(), "FIRST");
  EXPECT_EQ(image.getMediaType(), 0x10);
  ASSERT_EQ(image.readSector(2, 0, 0, 1, kSizeCode, dest, 64), 64);
  EXPECT_TRUE(sameBytes(dest, first.tracks[2][0].data));
  for (const int32_t track : {1, 3}) {
    EXPECT_EQ(image.readSector(track, 0, 0, 1, kSizeCode, dest, 64), 0) << track;
  }
}

TEST_F(D88ImageTest, OpeningAnotherFileLeavesNoDiskSelected) {
  Disk first = standardDisk(1);
  Disk second;
  second.tracks[0] = {makeRecord(0, 0, 1, kSizeCode, 1, kSectorSize, 5)};
  ASSERT_TRUE(openImage(buildImage({first})));
  ASSERT_TRUE(image.selectDisk(0));
  ASSERT_TRUE(openImage(buildImage({second, second})));
  EXPECT_EQ(image.getDiskCount(), 2);
  // Track 0 of the new file lies where the old disk's table says; it must not be read.
  expectNothingSelected();
  ASSERT_TRUE(image.selectDisk(0));
  uint8_t dest[kSectorSize];
  ASSERT_EQ(image.readSector(0, 0, 0, 1, kSizeCode, dest, kSectorSize), 1024);
  EXPECT_TRUE(sameBytes(dest, second.tracks[0][0].data));
}

TEST_F(D88ImageTest, CloseAndOpenWithNullPathLeaveNoImage) {
  ScratchDir dir;
  writeFile(dir.file("disk.d88"), buildImage({standardDisk(1)}));
  for (const bool byClose : {true, false}) {
    ASSERT_TRUE(image.open(dir.file("disk.d88").c_str()));
    ASSERT_TRUE(image.selectDisk(0));
    FileIdentity identity;
    ASSERT_TRUE(image.getFileIdentity(&identity));
    if (byClose) {
      image.close();
    } else {
      ASSERT_TRUE(image.open(nullptr));
    }
    EXPECT_EQ(image.getDiskCount(), 0);
    EXPECT_FALSE(image.getFileIdentity(&identity));
    EXPECT_FALSE(image.selectDisk(0));
    expectNothingSelected();
  }
}

TEST_F(D88ImageTest, UnopenablePathOrSourceLeavesNoImage) {
  ScratchDir dir;
  writeFile(dir.file("disk.d88"), buildImage({standardDisk(1)}));
  for (const std::string& path : {dir.file("missing.d88"), dir.path(), std::string()}) {
    ASSERT_TRUE(image.open(dir.file("disk.d88").c_str()));
    ASSERT_TRUE(image.selectDisk(0));
    FileIdentity identity;
    ASSERT_TRUE(image.getFileIdentity(&identity));
    const bool opened =
        path.empty() ? image.open(std::unique_ptr<ByteSource>()) : image.open(path.c_str());
    EXPECT_FALSE(opened) << path;
    EXPECT_EQ(image.getDiskCount(), 0) << path;
    EXPECT_FALSE(image.getFileIdentity(&identity)) << path;
    EXPECT_FALSE(image.selectDisk(0)) << path;
    expectNothingSelected();
  }
}

TEST_F(D88ImageTest, ImageFromMemoryHasNoIdentity) {
  ASSERT_TRUE(openDisk(standardDisk(1)));
  FileIdentity identity;
  EXPECT_FALSE(image.getFileIdentity(&identity));
}

TEST_F(D88ImageTest, IndexOutsideTheDisksClearsTheSelection) {
  ASSERT_TRUE(openImage(buildImage({standardDisk(1), standardDisk(1)})));
  ASSERT_EQ(image.getDiskCount(), 2);
  for (const int32_t index : {-1, 2, 64, INT32_MIN, INT32_MAX}) {
    ASSERT_TRUE(image.selectDisk(0));
    EXPECT_FALSE(image.selectDisk(index)) << index;
    // trackOffsets still hold disk 0's table, but no track of it may be read.
    expectNothingSelected();
  }
}

TEST_F(D88ImageTest, HeaderGoneSinceOpenFailsTheSelection) {
  auto log = std::make_shared<SourceLog>();
  log->bytes = buildImage({standardDisk(1), standardDisk(1)});
  ASSERT_TRUE(image.open(loggingSource(log)));
  ASSERT_EQ(image.getDiskCount(), 2);
  ASSERT_TRUE(image.selectDisk(0));
  // Cut the open image down to its first disk.
  log->bytes = buildImage({standardDisk(1)});
  EXPECT_FALSE(image.selectDisk(1));
  expectNothingSelected();
  EXPECT_TRUE(image.selectDisk(0));
}

// --- readSector ----------------------------------------------------------------------------

TEST_F(D88ImageTest, ReadSectorCopiesAtMostMaxLen) {
  const Disk disk = standardDisk(4);
  ASSERT_TRUE(openDisk(disk));
  const Bytes& data = disk.tracks.at(3)[3].data;  // track 3 is (1, 1); its sector 4
  struct Case {
    int32_t maxLen;
    int copied;
  };
  const Case cases[] = {{1024, 1024}, {4096, 1024}, {1023, 1023}, {100, 100},
                        {1, 1},       {0, 0},       {-1, 0},      {INT32_MIN, 0}};
  for (const Case& c : cases) {
    Bytes dest(4096, kUntouched);
    EXPECT_EQ(image.readSector(3, 1, 1, 4, kSizeCode, dest.data(), c.maxLen), c.copied) << c.maxLen;
    EXPECT_TRUE(sameBytes(dest.data(), Bytes(data.begin(), data.begin() + c.copied))) << c.maxLen;
    EXPECT_TRUE(untouched(dest.data(), c.copied, dest.size())) << c.maxLen;
  }
}

TEST_F(D88ImageTest, ReadSectorMatchesTheWholeId) {
  ASSERT_TRUE(openDisk(standardDisk(4)));
  struct Case {
    int32_t track, c, h, r, n;
    int copied;
  };
  // Track 2 holds sectors (1, 0, 1..5, 3); track 3 holds (1, 1, 1..5, 3).
  const Case cases[] = {
      {2, 1, 0, 3, 3, 1024},    {2, 1, 0, 3, 2, 0},  // other size code
      {2, 1, 0, 3, 3 + 256, 0},  // outside 0 to 255, though the low byte matches
      {2, 1, 0, 3 + 256, 3, 0}, {2, 1, 0, 3 - 256, 3, 0}, {2, 1 + 256, 0, 3, 3, 0},
      {2, 1, 256, 3, 3, 0},     {2, 0, 0, 3, 3, 0},  // other cylinder
      {2, 1, 1, 3, 3, 0},                            // other head: track 3's ID, asked of track 2
      {2, 1, 0, 6, 3, 0},                            // no such sector
      {3, 1, 1, 3, 3, 1024},
  };
  for (const Case& c : cases) {
    uint8_t dest[kSectorSize];
    EXPECT_EQ(image.readSector(c.track, c.c, c.h, c.r, c.n, dest, kSectorSize), c.copied)
        << c.track << " " << c.c << " " << c.h << " " << c.r << " " << c.n;
  }
}

TEST_F(D88ImageTest, FirstMatchingRecordWins) {
  Disk disk;
  disk.tracks[0] = {makeRecord(0, 0, 1, 0, 3, 128, 1), makeRecord(0, 0, 1, 0, 3, 128, 2),
                    makeRecord(0, 0, 2, 0, 3, 128, 3)};
  ASSERT_TRUE(openDisk(disk));
  uint8_t dest[128];
  ASSERT_EQ(image.readSector(0, 0, 0, 1, 0, dest, 128), 128);
  EXPECT_TRUE(sameBytes(dest, disk.tracks[0][0].data));
  ASSERT_EQ(image.readSector(0, 0, 0, 2, 0, dest, 128), 128);
  EXPECT_TRUE(sameBytes(dest, disk.tracks[0][2].data));
}

// Marks are those of the record readSector reads: the first match, never a later duplicate, and
// none for a record past the walk's stop; the track's records come with theirs in stored order.
TEST_F(D88ImageTest, MarksAreThoseOfTheRecordThatReads) {
  Disk disk;
  disk.tracks[0] = {makeRecord(0, 0, 1, 0, 4, 128, 1), makeRecord(0, 0, 1, 0, 4, 128, 2),
                    makeRecord(0, 0, 2, 0, 4, 128, 3), makeRecord(0, 0, 3, 0, 4, 128, 4),
                    makeRecord(0, 0, 4, 0, 4, 128, 5)};
  const uint8_t marks[][2] = {{0x00, 0xB0}, {0x10, 0x00}, {0x10, 0x10}, {0x00, 0x00}, {1, 2}};
  for (std::size_t i = 0; i < std::size(marks); ++i) {
    disk.tracks[0][i].deletedMark = marks[i][0];
    disk.tracks[0][i].status = marks[i][1];
  }
  disk.tracks[1] = standardTrack(1);
  ASSERT_TRUE(openDisk(disk));
  struct Case {
    int r;
    bool found;
    uint8_t deletedMark;
    uint8_t status;
  };
  const Case cases[] = {{1, true, 0x00, 0xB0},
                        {2, true, 0x10, 0x10},
                        {3, true, 0, 0},
                        {4, false, 0x55, 0x55}};  // sector 4 lies past the fourth record
  for (const Case& c : cases) {
    D88Image::SectorMarks got{0x55, 0x55};
    EXPECT_EQ(image.readSectorMarks(0, 0, 0, c.r, 0, &got), c.found) << c.r;
    EXPECT_EQ(got.deletedMark, c.deletedMark) << c.r;
    EXPECT_EQ(got.status, c.status) << c.r;
  }
  D88Image::SectorMarks got{};
  EXPECT_FALSE(image.readSectorMarks(0, 0, 0, 1, 1, &got));    // another size code
  EXPECT_FALSE(image.readSectorMarks(164, 0, 0, 1, 0, &got));  // no such track

  D88Image::TrackRecord records[8];
  ASSERT_EQ(image.readTrackRecords(0, records, 8), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(records[i].r, disk.tracks[0][i].r) << i;
    EXPECT_EQ(records[i].marks.deletedMark, marks[i][0]) << i;
    EXPECT_EQ(records[i].marks.status, marks[i][1]) << i;
  }
  EXPECT_EQ(image.readTrackRecords(0, records, 2), 2);
  EXPECT_EQ(image.readTrackRecords(0, records, 0), 0);
  EXPECT_EQ(image.readTrackRecords(2, records, 8), 0);  // no track 2
}

TEST_F(D88ImageTest, UnusableTracksReadNothing) {
  // Track 5's offset is one past the disk's size, where a record of sector (2, 1, 1, 0) follows.
  Disk disk = standardDisk(1);
  const uint32_t size = static_cast<uint32_t>(disk.build().size());
  disk.trackOffsetOverrides[5] = size + 1;
  Bytes bytes = buildImage({disk});
  Disk behind;
  behind.tracks[0] = {makeRecord(2, 1, 1, 0, 1, 128, 7)};
  const Bytes record = behind.build();
  bytes.push_back(0);
  bytes.insert(bytes.end(), record.begin() + kDiskHeaderSize, record.end());
  ASSERT_TRUE(openImage(bytes));
  ASSERT_TRUE(image.selectDisk(0));

  struct Case {
    int32_t track, c, h;
  };
  const Case cases[] = {{-1, 0, 0},        {164, 82, 0}, {INT32_MAX, 0, 0},
                        {INT32_MIN, 0, 0}, {1, 0, 1},    {5, 2, 1}};
  for (const Case& c : cases) {
    Bytes dest(kSectorSize, kUntouched);
    EXPECT_EQ(image.readSector(c.track, c.c, c.h, 1, 0, dest.data(), kSectorSize), 0) << c.track;
    EXPECT_EQ(image.readSectors(c.track, c.c, c.h, 1, 0, dest.data(), 128), 0) << c.track;
    EXPECT_EQ(image.readTrackIds(c.track, dest.data(), kSectorSize), 0) << c.track;
    EXPECT_TRUE(untouched(dest.data(), 0, dest.size())) << c.track;
  }
}

TEST_F(D88ImageTest, TrackOffsetMayEqualTheDiskSize) {
  // Track 1 starts at 688 + 5 * 1,040 = 5,888; its records stay in the file either way.
  Disk disk = standardDisk(2);
  for (const uint32_t declared : {5888u, 5887u}) {
    disk.diskSizeField = declared;
    ASSERT_TRUE(openDisk(disk));
    const bool usable = declared == 5888;
    uint8_t dest[kSectorSize];
    EXPECT_EQ(image.readSector(1, 0, 1, 5, kSizeCode, dest, kSectorSize), usable ? 1024 : 0)
        << declared;
    if (usable) {
      EXPECT_TRUE(sameBytes(dest, disk.tracks[1][4].data));
    }
    EXPECT_EQ(image.readTrackIds(1, dest, kSectorSize), usable ? 20 : 0) << declared;
    EXPECT_EQ(image.readSector(0, 0, 0, 1, kSizeCode, dest, kSectorSize), 1024) << declared;
  }
}

// Track 0 holds records of sectors 1, 2, ... (each ID (0, 0, r, 0), 32 data bytes) that carry
// the given sector counts, and nothing follows it in the file.
TEST_F(D88ImageTest, WalkEndsByEachRecordsOwnCount) {
  struct Case {
    std::vector<uint16_t> counts;
    int found;   // readSector finds sectors 1 to found
    int listed;  // readTrackIds lists the first `listed` records
  };
  const Case cases[] = {
      {{1, 5, 5}, 1, 1},        // the first record says it is the last
      {{5, 2, 5, 5}, 2, 2},     // the second does
      {{2, 9, 9, 9}, 4, 4},     // only a record's own count counts; the file ends the walk
      {{3, 3, 3, 3}, 3, 3},     // equal counts: that many records at most
      {{9, 9, 1, 9}, 4, 4},     // a count of 1 ends nothing after position 0
      {{3, 0, 3}, 1, 3},        // a count of 0 ends readSector only
      {{0, 2, 5}, 0, 2},        // even when the record with count 0 matches
      {{0, 0, 0, 0, 0}, 0, 5},  // readTrackIds then runs to the end of the file
  };
  for (const Case& c : cases) {
    Disk disk;
    Bytes ids;
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      const uint8_t r = static_cast<uint8_t>(i + 1);
      disk.tracks[0].push_back(makeRecord(0, 0, r, 0, c.counts[i], 32, r));
      ids.insert(ids.end(), {0, 0, r, 0});
    }
    ASSERT_TRUE(openDisk(disk));
    const std::string label = "case with " + std::to_string(c.counts.size()) + " records, " +
                              std::to_string(c.found) + " found";
    for (int r = 1; r <= static_cast<int>(c.counts.size()); ++r) {
      uint8_t dest[32];
      EXPECT_EQ(image.readSector(0, 0, 0, r, 0, dest, 32), r <= c.found ? 32 : 0)
          << label << ", sector " << r;
    }
    Bytes dest(4 * c.counts.size() + 16, kUntouched);
    ASSERT_EQ(image.readTrackIds(0, dest.data(), static_cast<int32_t>(dest.size())), 4 * c.listed)
        << label;
    EXPECT_TRUE(sameBytes(dest.data(), Bytes(ids.begin(), ids.begin() + 4 * c.listed))) << label;
    EXPECT_TRUE(untouched(dest.data(), 4 * c.listed, dest.size())) << label;
  }
}

TEST_F(D88ImageTest, DataCutByTheEndOfTheFileIsReadAsFarAsItGoes) {
  Disk disk;
  disk.tracks[0] = {makeRecord(0, 0, 1, kSizeCode, 2, kSectorSize, 1),
                    makeRecord(0, 0, 2, kSizeCode, 2, 100, 2)};
  disk.tracks[0][1].dataSizeField = 1024;
  ASSERT_TRUE(openDisk(disk));
  Bytes dest(2 * kSectorSize, kUntouched);
  ASSERT_EQ(image.readSector(0, 0, 0, 2, kSizeCode, dest.data(), kSectorSize), 100);
  EXPECT_TRUE(sameBytes(dest.data(), disk.tracks[0][1].data));
  EXPECT_TRUE(untouched(dest.data(), 100, dest.size()));
  EXPECT_EQ(image.readSectors(0, 0, 0, 1, kSizeCode, dest.data(), 2048), 1024);
}

TEST_F(D88ImageTest, HeaderCutByTheEndOfTheFileEndsTheWalk) {
  const Disk disk = standardDisk(1);
  Bytes bytes = buildImage({disk});
  bytes.resize(kDiskHeaderSize + 2 * (kSectorHeaderSize + kSectorSize) + 8);  // in sector 3
  ASSERT_TRUE(openImage(bytes));
  ASSERT_TRUE(image.selectDisk(0));
  uint8_t dest[kSectorSize];
  EXPECT_EQ(image.readSector(0, 0, 0, 2, kSizeCode, dest, kSectorSize), 1024);
  EXPECT_EQ(image.readSector(0, 0, 0, 3, kSizeCode, dest, kSectorSize), 0);
  EXPECT_EQ(image.readSector(0, 0, 0, 4, kSizeCode, dest, kSectorSize), 0);
  EXPECT_EQ(image.readTrackIds(0, dest, kSectorSize), 8);
}

TEST_F(D88ImageTest, TrackPastTheEndOfTheFileReadsNothing) {
  Disk disk = standardDisk(1);
  disk.diskSizeField = 200000;
  disk.trackOffsetOverrides[2] = 100000;
  ASSERT_TRUE(openDisk(disk));
  uint8_t dest[kSectorSize];
  EXPECT_EQ(image.readSector(2, 1, 0, 1, kSizeCode, dest, kSectorSize), 0);
  EXPECT_EQ(image.readTrackIds(2, dest, kSectorSize), 0);
  EXPECT_EQ(image.readSector(0, 0, 0, 1, kSizeCode, dest, kSectorSize), 1024);
}

// --- readSectors ---------------------------------------------------------------------------

TEST_F(D88ImageTest, ReadSectorsWithoutALengthReadsNothing) {
  ASSERT_TRUE(openDisk(standardDisk(1)));
  for (const int32_t len : {0, -1, INT32_MIN}) {
    Bytes dest(kSectorSize, kUntouched);
    EXPECT_EQ(image.readSectors(0, 0, 0, 1, kSizeCode, dest.data(), len), 0) << len;
    EXPECT_TRUE(untouched(dest.data(), 0, dest.size())) << len;
  }
}

TEST_F(D88ImageTest, ReadSectorsTakesSizeCodesUpTo23) {
  // Sectors of 16 bytes whose N bytes are 23, 24, 31 and 255.
  Disk disk;
  for (const uint8_t n : {23, 24, 31, 255}) {
    disk.tracks[0].push_back(makeRecord(0, 0, 1, n, 4, 16, n));
  }
  ASSERT_TRUE(openDisk(disk));
  struct Case {
    int32_t n;
    int read;
  };
  const Case cases[] = {{23, 16}, {24, 0}, {31, 0}, {255, 0}, {-1, 0}, {INT32_MIN, 0}};
  for (const Case& c : cases) {
    Bytes dest(16, kUntouched);
    EXPECT_EQ(image.readSectors(0, 0, 0, 1, c.n, dest.data(), 16), c.read) << c.n;
    EXPECT_TRUE(c.read == 0 ? untouched(dest.data(), 0, dest.size())
                            : sameBytes(dest.data(), disk.tracks[0][0].data))
        << c.n;
  }
  // The sectors readSectors refuses are there for readSector.
  uint8_t dest[16];
  EXPECT_EQ(image.readSector(0, 0, 0, 1, 24, dest, 16), 16);
  EXPECT_EQ(image.readSector(0, 0, 0, 1, 255, dest, 16), 16);
}

TEST_F(D88ImageTest, ReadSectorsReadsTheDirectoryTrack) {
  const Disk disk = toolDisk({{"GAME", 2, 1, 2, 5}}, 4);
  ASSERT_TRUE(openDisk(disk));
  image.setSectorRange(1, 5);
  Bytes dest(kDirectorySize + kSectorSize, kUntouched);
  ASSERT_EQ(image.readSectors(kDirectoryTrack, 0, 1, 1, kSizeCode, dest.data(), kDirectorySize),
            5120);
  EXPECT_TRUE(sameBytes(dest.data(), sectorRun(disk, kDirectoryTrack, 1, kSectorsPerTrack)));
  EXPECT_TRUE(untouched(dest.data(), kDirectorySize, dest.size()));
}

TEST_F(D88ImageTest, SectorRangeSetsWhereATrackEnds) {
  const Disk disk = standardDisk(3);
  ASSERT_TRUE(openDisk(disk));
  Bytes dest(6 * kSectorSize);
  // With the range 1 to 16 the run looks for sector 6 of track 0 and stops.
  EXPECT_EQ(image.readSectors(0, 0, 0, 1, kSizeCode, dest.data(), 6144), 5120);
  image.setSectorRange(1, 5);
  ASSERT_EQ(image.readSectors(0, 0, 0, 1, kSizeCode, dest.data(), 6144), 6144);
  EXPECT_TRUE(sameBytes(dest.data(), sectorRun(disk, 0, 1, 6)));
}

TEST_F(D88ImageTest, DefaultSectorRangeEndsAtSixteen) {
  Disk disk;
  Bytes expected;
  for (int t = 0; t < 2; ++t) {
    for (int r = 1; r <= 16; ++r) {
      disk.tracks[t].push_back(
          makeRecord(0, static_cast<uint8_t>(t), static_cast<uint8_t>(r), 0, 16, 128, t * 16 + r));
      if (t == 0 || r == 1) {
        expected.insert(expected.end(), disk.tracks[t].back().data.begin(),
                        disk.tracks[t].back().data.end());
      }
    }
  }
  ASSERT_TRUE(openDisk(disk));
  Bytes dest(17 * 128);
  ASSERT_EQ(image.readSectors(0, 0, 0, 1, 0, dest.data(), 17 * 128), 17 * 128);
  EXPECT_TRUE(sameBytes(dest.data(), expected));
}

TEST_F(D88ImageTest, ReadSectorsCutsOnlyTheLastStep) {
  const Disk disk = standardDisk(1);
  ASSERT_TRUE(openDisk(disk));
  Bytes dest(2 * kSectorSize, kUntouched);
  ASSERT_EQ(image.readSectors(0, 0, 0, 1, kSizeCode, dest.data(), 1500), 1500);
  const Bytes run = sectorRun(disk, 0, 1, 2);
  EXPECT_TRUE(sameBytes(dest.data(), Bytes(run.begin(), run.begin() + 1500)));
  EXPECT_TRUE(untouched(dest.data(), 1500, dest.size()));
}

TEST_F(D88ImageTest, ReadSectorsStepsBy128ShiftedBySizeCode) {
  // Two sectors of 128 << n bytes, then a third: a run of two steps and one byte reads the
  // first two whole and one byte of the third. From n = 9 on no record can hold a whole step
  // (its data size is 16 bits), so nothing is read.
  for (uint8_t n = 0; n <= 9; ++n) {
    const std::size_t step = std::size_t{128} << n;
    const std::size_t size = std::min<std::size_t>(step, 0xFFFF);
    Disk disk;
    for (uint8_t r = 1; r <= 3; ++r) disk.tracks[0].push_back(makeRecord(0, 0, r, n, 3, size, r));
    ASSERT_TRUE(openDisk(disk));
    const int32_t len = static_cast<int32_t>(2 * step + 1);
    Bytes dest(static_cast<std::size_t>(len), kUntouched);
    Bytes expected = disk.tracks[0][0].data;
    expected.insert(expected.end(), disk.tracks[0][1].data.begin(), disk.tracks[0][1].data.end());
    expected.push_back(disk.tracks[0][2].data[0]);
    const int want = size == step ? len : 0;
    EXPECT_EQ(image.readSectors(0, 0, 0, 1, n, dest.data(), len), want) << int{n};
    if (want != 0) {
      EXPECT_TRUE(sameBytes(dest.data(), expected)) << int{n};
    }
  }
}

TEST_F(D88ImageTest, ReadSectorsStopsAtAMissingOrShortSector) {
  Disk missing = standardDisk(1);
  missing.tracks[0].erase(missing.tracks[0].begin() + 1);
  Disk shortSecond = standardDisk(1);
  shortSecond.tracks[0][1].data.resize(600);
  struct Case {
    const Disk* disk;
    int32_t len;
    int read;
  };
  const Case cases[] = {
      {&missing, 2048, 1024},
      {&shortSecond, 3072, 1024},  // 600 bytes for a step of 1,024
      {&shortSecond, 1624, 1624},  // a last step of 600 bytes is read in full
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(openDisk(*c.disk));
    Bytes dest(3 * kSectorSize);
    EXPECT_EQ(image.readSectors(0, 0, 0, 1, kSizeCode, dest.data(), c.len), c.read) << c.len;
    EXPECT_TRUE(sameBytes(dest.data(), c.disk->tracks.at(0)[0].data)) << c.len;
  }
}

TEST_F(D88ImageTest, ReadSectorsCrossesToTheNextTrackIndex) {
  const Disk disk = standardDisk(8);
  ASSERT_TRUE(openDisk(disk));
  image.setSectorRange(1, 5);
  // Track 4 sector 5 (2, 0), track 5 sectors 1 to 5 (2, 1), track 6 sector 1 (3, 0).
  Bytes dest(7 * kSectorSize);
  ASSERT_EQ(image.readSectors(4, 2, 0, 5, kSizeCode, dest.data(), 7 * 1024), 7 * 1024);
  EXPECT_TRUE(sameBytes(dest.data(), sectorRun(disk, 4, 5, 7)));
}

TEST_F(D88ImageTest, ReadSectorsStepsFromAnyOtherHeadToHeadZero) {
  // Sectors 7 and 8 a track; the run starts on head 2 and goes on with cylinder 1, head 0.
  Disk disk;
  disk.tracks[0] = {makeRecord(0, 2, 7, 0, 2, 128, 1), makeRecord(0, 2, 8, 0, 2, 128, 2)};
  disk.tracks[1] = {makeRecord(1, 0, 7, 0, 2, 128, 3), makeRecord(1, 0, 8, 0, 2, 128, 4)};
  disk.tracks[2] = {makeRecord(1, 1, 7, 0, 2, 128, 5)};
  ASSERT_TRUE(openDisk(disk));
  image.setSectorRange(7, 8);
  Bytes expected;
  for (const auto& [track, records] : disk.tracks) {
    for (const SectorRecord& record : records) {
      expected.insert(expected.end(), record.data.begin(), record.data.end());
    }
  }
  Bytes dest(5 * 128);
  ASSERT_EQ(image.readSectors(0, 0, 2, 7, 0, dest.data(), 5 * 128), 5 * 128);
  EXPECT_TRUE(sameBytes(dest.data(), expected));
}

TEST_F(D88ImageTest, LongRunMatchesTheDisk) {
  // As long as the tool's file buffer: many times the reader's own buffer.
  const Disk disk = toolDisk({}, 84);
  ASSERT_TRUE(openDisk(disk));
  image.setSectorRange(1, 5);
  constexpr int kSectors = 400;
  Bytes dest(kSectors * kSectorSize);
  ASSERT_EQ(image.readSectors(2, 1, 0, 1, kSizeCode, dest.data(), kSectors * 1024),
            kSectors * 1024);
  EXPECT_TRUE(sameBytes(dest.data(), sectorRun(disk, 2, 1, kSectors)));
}

// --- readTrackIds --------------------------------------------------------------------------

TEST_F(D88ImageTest, ReadTrackIdsListsWholeEntriesInStoredOrder) {
  Disk disk;
  disk.tracks[0] = {makeRecord(0x12, 0x34, 3, 2, 3, 8, 1), makeRecord(0x12, 0x34, 1, 3, 3, 8, 2),
                    makeRecord(0xFE, 0xFF, 2, 0, 3, 8, 3)};
  disk.tracks[1] = standardTrack(1);  // follows at once in the file
  ASSERT_TRUE(openDisk(disk));
  const Bytes ids = {0x12, 0x34, 3, 2, 0x12, 0x34, 1, 3, 0xFE, 0xFF, 2, 0};
  struct Case {
    int32_t len;
    int written;
  };
  const Case cases[] = {{12, 12}, {100, 12}, {11, 8}, {6, 4}, {4, 4}, {3, 0}, {0, 0}, {-1, 0}};
  for (const Case& c : cases) {
    Bytes dest(100, kUntouched);
    ASSERT_EQ(image.readTrackIds(0, dest.data(), c.len), c.written) << c.len;
    EXPECT_TRUE(sameBytes(dest.data(), Bytes(ids.begin(), ids.begin() + c.written))) << c.len;
    EXPECT_TRUE(untouched(dest.data(), c.written, dest.size())) << c.len;
  }
}

TEST_F(D88ImageTest, ReadTrackIdsListsSixteenSectors) {
  Disk disk;
  Bytes ids;
  for (int r = 1; r <= 16; ++r) {
    disk.tracks[0].push_back(makeRecord(0, 0, static_cast<uint8_t>(r), 1, 16, 256, r));
    ids.insert(ids.end(), {0, 0, static_cast<uint8_t>(r), 1});
  }
  disk.tracks[1] = standardTrack(1);
  ASSERT_TRUE(openDisk(disk));
  for (const int32_t len : {64, 65, 200}) {
    Bytes dest(200);
    ASSERT_EQ(image.readTrackIds(0, dest.data(), len), 64) << len;
    EXPECT_TRUE(sameBytes(dest.data(), ids)) << len;
  }
}

// --- Reads after the first walk over a track --------------------------------------------

// A disk whose first walks leave much to get wrong: tracks 0 and 1 share one chain that holds
// sectors of two heads and two size codes, a duplicate ID, a record past the walk's stop and,
// on track 2, a matching record whose count of 0 ends the walk. seed tells disks apart.
Disk trickyDisk(int seed) {
  Disk disk;
  disk.name = "TRICKY";
  disk.tracks[0] = {
      makeRecord(0, 0, 1, 3, 7, 64, seed + 1), makeRecord(0, 1, 1, 3, 7, 64, seed + 2),
      makeRecord(0, 0, 1, 3, 7, 64, seed + 3),  // a second sector 1: the first one wins
      makeRecord(0, 0, 2, 2, 7, 64, seed + 4), makeRecord(0, 0, 2, 3, 7, 48, seed + 5),
      makeRecord(0, 1, 2, 3, 6, 64, seed + 6),  // its count of 6 makes it the last
      makeRecord(0, 0, 3, 3, 7, 64, seed + 7),  // past the walk's stop: never found
  };
  disk.tracks[2] = {makeRecord(1, 0, 1, 3, 5, 64, seed + 8),
                    makeRecord(1, 0, 2, 3, 0, 64, seed + 9),
                    makeRecord(1, 0, 3, 3, 5, 64, seed + 10)};
  disk.trackOffsetOverrides[1] = static_cast<uint32_t>(kDiskHeaderSize);  // track 0's records
  return disk;
}

TEST_F(D88ImageTest, LaterReadsFindWhatAWalkFromTheFirstRecordFinds) {
  const Bytes bytes = buildImage({trickyDisk(0), trickyDisk(50)});
  ASSERT_TRUE(openImage(bytes));
  ReferenceReader reference(bytes.data(), bytes.size());
  struct Read {
    int32_t track, c, h, r, n;
  };
  std::vector<Read> reads;
  for (int32_t track = 0; track <= 2; ++track) {
    for (int32_t h = 0; h <= 1; ++h) {
      for (int32_t n = 2; n <= 3; ++n) {
        for (int32_t r = 0; r <= 4; ++r) reads.push_back({track, track / 2, h, r, n});
      }
    }
  }
  // IDs outside the bytes a record holds match nothing, and make no table.
  reads.push_back({0, 256, 0, 1, 3});
  reads.push_back({0, 0, -1, 1, 3});
  reads.push_back({0, 0, 0, 257, 3});
  // Every order of the same reads, and each disk after the other, gives what the reference
  // walk gives: forward, backward, forward again.
  for (const int disk : {0, 1, 0}) {
    ASSERT_TRUE(image.selectDisk(disk));
    reference.select(disk);
    for (int pass = 0; pass < 3; ++pass) {
      for (std::size_t i = 0; i < reads.size(); ++i) {
        const Read& read = pass == 1 ? reads[reads.size() - 1 - i] : reads[i];
        const std::string label = "disk " + std::to_string(disk) + ", track " +
                                  std::to_string(read.track) + " (" + std::to_string(read.c) +
                                  ", " + std::to_string(read.h) + ", " + std::to_string(read.r) +
                                  ", " + std::to_string(read.n) + ")";
        Bytes dest(64, kUntouched);
        std::vector<uint8_t> want;
        const int expected =
            reference.readSector(read.track, read.c, read.h, read.r, read.n, 64, &want);
        ASSERT_EQ(image.readSector(read.track, read.c, read.h, read.r, read.n, dest.data(), 64),
                  expected)
            << label;
        EXPECT_TRUE(sameBytes(dest.data(), want)) << label;
      }
    }
  }
  // The cases that matter, spelled out on disk 0.
  ASSERT_TRUE(image.selectDisk(0));
  const Disk disk = trickyDisk(0);
  uint8_t dest[64];
  ASSERT_EQ(image.readSector(1, 0, 1, 2, 3, dest, 64), 64);  // track 1 walks track 0's records
  EXPECT_TRUE(sameBytes(dest, disk.tracks.at(0)[5].data));
  ASSERT_EQ(image.readSector(0, 0, 0, 1, 3, dest, 64), 64);
  EXPECT_TRUE(sameBytes(dest, disk.tracks.at(0)[0].data));
  EXPECT_EQ(image.readSector(0, 0, 0, 2, 3, dest, 64), 48);
  EXPECT_EQ(image.readSector(0, 0, 0, 3, 3, dest, 64), 0);
  EXPECT_EQ(image.readSector(2, 1, 0, 2, 3, dest, 64), 0);
  EXPECT_EQ(image.readSector(2, 1, 0, 3, 3, dest, 64), 0);
}

// 16 data bytes that no other record of a test holds: its number i, then bytes that follow
// from it.
Bytes uniqueData(int i) {
  Bytes data(16);
  for (std::size_t j = 0; j < data.size(); ++j) {
    data[j] = j < 4 ? static_cast<uint8_t>(i >> (8 * j)) : static_cast<uint8_t>(i * 7 + j);
  }
  return data;
}

TEST_F(D88ImageTest, MoreLookupTablesThanKeptStillReadExactly) {
  // Each (C, H, N) read on one track is a lookup table of its own: more than twice as many as are
  // kept. Tracks 0 and 1 start at the same record, so they share tables; reading them in turn
  // leaves each track's last table standing where a dropped one was.
  constexpr int kTables = static_cast<int>(D88Image::kMaxTrackTables) * 2 + 37;
  Disk disk;
  for (int i = 0; i < kTables; ++i) {
    SectorRecord record = makeRecord(static_cast<uint8_t>(i / 4), static_cast<uint8_t>(i / 2 % 2),
                                     1, static_cast<uint8_t>(i % 2), 0xFFFF, 16, 0);
    record.data = uniqueData(i);
    record.deletedMark = static_cast<uint8_t>(i);
    disk.tracks[0].push_back(record);
  }
  disk.trackOffsetOverrides[1] = static_cast<uint32_t>(kDiskHeaderSize);
  ASSERT_TRUE(openDisk(disk));
  for (int pass = 0; pass < 3; ++pass) {
    for (int n = 0; n < kTables; ++n) {
      const int i = pass == 1 ? kTables - 1 - n : n;
      const int32_t track = n % 2;
      uint8_t dest[16];
      ASSERT_EQ(image.readSector(track, i / 4, i / 2 % 2, 1, i % 2, dest, 16), 16) << i;
      EXPECT_TRUE(sameBytes(dest, uniqueData(i))) << i;
      D88Image::SectorMarks marks{};
      ASSERT_TRUE(image.readSectorMarks(1 - track, i / 4, i / 2 % 2, 1, i % 2, &marks)) << i;
      EXPECT_EQ(marks.deletedMark, static_cast<uint8_t>(i)) << i;
    }
  }
}

// Every sector number 0 to 255 four times on one walk: from each track the first copy after its
// start is read, never a later one, however the reader came to read the records. Track 1
// starts at the third copies and track 2 at the second; in two cases track 1 is read first, so
// the index holds its part before the first, and joins the two parts either way round: the
// part read first is the larger one, or the smaller.
TEST_F(D88ImageTest, FirstRecordOfEachIdAfterTheStartIsRead) {
  constexpr int kNumbers = 256;
  constexpr int kCopies = 4;
  struct Case {
    bool laterPartFirst;
    int fillerBefore;  // records of no sector before the third copies
    int fillerAfter;   // after the last
  };
  const Case cases[] = {{false, 0, 0}, {true, 30, 0}, {true, 0, 30}};
  for (const Case& c : cases) {
    const std::string label = std::to_string(c.laterPartFirst) + " " +
                              std::to_string(c.fillerBefore) + " " + std::to_string(c.fillerAfter);
    Disk disk;
    std::vector<SectorRecord>& records = disk.tracks[0];
    std::size_t copyAt[kCopies] = {};
    std::size_t at = kDiskHeaderSize;
    for (int copy = 0; copy < kCopies; ++copy) {
      if (copy == 2) {
        for (int f = 0; f < c.fillerBefore; ++f) {
          records.push_back(makeRecord(9, 9, 9, 9, 0xFFFF, 0, 0));
          at += kSectorHeaderSize;
        }
      }
      copyAt[copy] = at;
      for (int r = 0; r < kNumbers; ++r) {
        SectorRecord record = makeRecord(0, 0, static_cast<uint8_t>(r), 0, 0xFFFF, 16, 0);
        record.data = uniqueData(copy * kNumbers + r);
        records.push_back(record);
        at += kSectorHeaderSize + 16;
      }
    }
    for (int f = 0; f < c.fillerAfter; ++f) records.push_back(makeRecord(9, 9, 9, 9, 0xFFFF, 0, 0));
    disk.trackOffsetOverrides[1] = static_cast<uint32_t>(copyAt[2]);
    disk.trackOffsetOverrides[2] = static_cast<uint32_t>(copyAt[1]);
    disk.diskSizeField = 0xFFFFFF;
    ASSERT_TRUE(openDisk(disk));
    uint8_t dest[16];
    if (c.laterPartFirst) {
      ASSERT_EQ(image.readSector(1, 0, 0, 200, 0, dest, 16), 16) << label;
      EXPECT_TRUE(sameBytes(dest, uniqueData(2 * kNumbers + 200))) << label;
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (int n = 0; n < kNumbers; ++n) {
        const int r = pass == 0 ? n : kNumbers - 1 - n;
        const int firstCopy[] = {0, 2, 1};  // by track
        for (int32_t track = 0; track < 3; ++track) {
          ASSERT_EQ(image.readSector(track, 0, 0, r, 0, dest, 16), 16)
              << label << " track " << track << " sector " << r;
          EXPECT_TRUE(sameBytes(dest, uniqueData(firstCopy[track] * kNumbers + r)))
              << label << " track " << track << " sector " << r;
        }
      }
    }
  }
}

// Records of one ID one after another, as filler is: a walk that starts among them reads the
// one it starts at.
TEST_F(D88ImageTest, WalkStartingInARunOfOneIdReadsItsFirstRecord) {
  Disk disk;
  for (int i = 0; i < 10; ++i) {
    SectorRecord record = makeRecord(0, 0, 1, 0, 0xFFFF, 16, 0);
    record.data = uniqueData(i);
    disk.tracks[0].push_back(record);
  }
  disk.trackOffsetOverrides[1] = static_cast<uint32_t>(kDiskHeaderSize + 5 * (16 + 16));
  ASSERT_TRUE(openDisk(disk));
  uint8_t dest[16];
  for (const int32_t track : {0, 1, 0}) {
    ASSERT_EQ(image.readSector(track, 0, 0, 1, 0, dest, 16), 16) << track;
    EXPECT_TRUE(sameBytes(dest, uniqueData(track == 0 ? 0 : 5))) << track;
  }
}

// A walk ends at the first record whose count makes it the last, though the records before the
// start of the chain that holds it were read later: a0 a1 a2 b0 b1 ..., with b0 read first (the
// start of track 2), then a0 (track 0), which joins a0 to a2 in front of b0's chain. a2 (count 2)
// and b0 (count 3) would both end a walk from a1 (track 1): a2 comes first.
TEST_F(D88ImageTest, JoinedChainsEndEachWalkAtItsFirstStop) {
  Disk disk;
  const uint16_t counts[] = {100, 100, 2, 3, 100, 100, 100};
  for (std::size_t i = 0; i < std::size(counts); ++i) {
    disk.tracks[0].push_back(
        makeRecord(0, 0, static_cast<uint8_t>(i + 1), 0, counts[i], 16, static_cast<int>(i)));
  }
  const auto recordAt = [](int i) {
    return static_cast<uint32_t>(kDiskHeaderSize + i * (16 + 16));
  };
  disk.trackOffsetOverrides[1] = recordAt(1);
  disk.trackOffsetOverrides[2] = recordAt(3);
  ASSERT_TRUE(openDisk(disk));
  Bytes all = buildImage({disk});
  ReferenceReader reference(all.data(), all.size());
  reference.select(0);
  for (const int32_t track : {2, 0, 1}) {
    for (int r = 1; r <= static_cast<int>(std::size(counts)); ++r) {
      uint8_t dest[16];
      std::vector<uint8_t> want;
      EXPECT_EQ(image.readSector(track, 0, 0, r, 0, dest, 16),
                reference.readSector(track, 0, 0, r, 0, 16, &want))
          << "track " << track << " sector " << r;
    }
  }
  uint8_t dest[16];
  EXPECT_EQ(image.readSector(1, 0, 0, 4, 0, dest, 16), 0);  // b0: past a2, which ends the walk
}

// 24 data bytes of record i, none like another's: a read of a sector's data is never as long
// as a header, which the logging source counts by its length.
Bytes ownData(int i) {
  Bytes data = uniqueData(i);
  for (int j = 0; j < 8; ++j) data.push_back(static_cast<uint8_t>(i * 5 + j));
  return data;
}

// Expects every read of track `track` that the tools make (each sector number's data and marks
// with IDs (c, h, any R, n), and the track's records) to give what the reference reader gives.
void expectTrackAsReference(D88Image& image, const ReferenceReader& reference, int32_t track,
                            int32_t c, int32_t h, int32_t n, const std::string& label) {
  for (int32_t r = 0; r < 256; ++r) {
    uint8_t dest[64] = {};
    std::vector<uint8_t> want;
    const int got = image.readSector(track, c, h, r, n, dest, 64);
    ASSERT_EQ(got, reference.readSector(track, c, h, r, n, 64, &want)) << label << " R " << r;
    EXPECT_TRUE(sameBytes(dest, Bytes(want.begin(), want.begin() + got))) << label << " R " << r;
    D88Image::SectorMarks marks{};
    D88Image::SectorMarks wantMarks{};
    ASSERT_EQ(image.readSectorMarks(track, c, h, r, n, &marks),
              reference.readSectorMarks(track, c, h, r, n, &wantMarks))
        << label << " R " << r;
    EXPECT_EQ(marks.deletedMark, wantMarks.deletedMark) << label << " R " << r;
    EXPECT_EQ(marks.status, wantMarks.status) << label << " R " << r;
  }
  constexpr int32_t kMost = 400;
  std::vector<D88Image::TrackRecord> records(kMost);
  std::vector<D88Image::TrackRecord> want;
  const int listed = image.readTrackRecords(track, records.data(), kMost);
  ASSERT_EQ(listed, reference.readTrackRecords(track, kMost, &want)) << label;
  for (int i = 0; i < listed; ++i) {
    EXPECT_EQ(records[i].r, want[i].r) << label << " record " << i;
    EXPECT_EQ(records[i].marks.deletedMark, want[i].marks.deletedMark) << label << " record " << i;
    EXPECT_EQ(records[i].marks.status, want[i].marks.status) << label << " record " << i;
  }
}

// The first kScannedRecords records of a walk answer for every sector number at once when the
// walk ends within them; past them each number is looked up in the index. Walks of lengths
// around that edge, each record's data and marks its own, with numbers met twice inside the
// records looked through (10 and 40), across their edge (63 and 65) and past it (66 and 67), and
// a walk cut short by a count of 0.
TEST_F(D88ImageTest, WalksAroundTheScannedRecordsReadAsTheReference) {
  constexpr int kEdge = static_cast<int>(D88Image::kScannedRecords);
  static_assert(kEdge == 64, "the numbers below are placed around the 64th record");
  const auto numberAt = [](int p) {
    switch (p) {
      case 10:
      case 40:
        return 202;
      case 63:
      case 65:
        return 200;
      case 66:
      case 67:
        return 201;
      default:
        return p;
    }
  };
  struct Case {
    int records;
    int zeroAt;  // the record whose count is 0, or -1
  };
  for (const Case& walk : {Case{kEdge - 1, -1}, Case{kEdge, -1}, Case{kEdge + 1, -1},
                           Case{kEdge + 2, -1}, Case{kEdge + 4, -1}, Case{50, 20}}) {
    const std::string label =
        std::to_string(walk.records) + " records, zero at " + std::to_string(walk.zeroAt);
    Disk disk;
    for (int p = 0; p < walk.records; ++p) {
      const uint16_t count = p == walk.zeroAt        ? 0
                             : p == walk.records - 1 ? static_cast<uint16_t>(walk.records)
                                                     : 0xFFFF;
      SectorRecord record = makeRecord(1, 0, static_cast<uint8_t>(numberAt(p)), 2, count, 16, 0);
      record.data = ownData(p);
      record.deletedMark = static_cast<uint8_t>(p);
      record.status = static_cast<uint8_t>(255 - p);
      disk.tracks[0].push_back(record);
    }
    const Bytes bytes = buildImage({disk});
    ASSERT_TRUE(openImage(bytes) && image.selectDisk(0)) << label;
    ReferenceReader reference(bytes.data(), bytes.size());
    reference.select(0);
    expectTrackAsReference(image, reference, 0, 1, 0, 2, label);
  }
}

// Records alike in their ID, count, data size and marks, filler-like, broken by records each
// different in one of those; tracks start at every record, and at offsets inside records;
// each record's data is its own.
TEST_F(D88ImageTest, RunsOfAlikeRecordsReadAsTheReference) {
  constexpr int kRecords = 120;
  Disk disk;
  std::vector<uint32_t> starts;
  uint32_t at = static_cast<uint32_t>(kDiskHeaderSize);
  for (int p = 0; p < kRecords; ++p) {
    SectorRecord record = makeRecord(3, 1, 7, 2, 0xFFFF, 16, 0);
    record.data = ownData(p);
    switch (p % 20) {
      case 5:
        record.deletedMark = 0x10;
        break;
      case 9:
        record.status = 0xA0;
        break;
      case 12:
        record.data.push_back(static_cast<uint8_t>(p));  // one data byte more
        break;
      case 15:
        record.sectorCount = 6;  // ends the walks from 5 records before
        break;
      case 17:
        record.sectorCount = 0;  // ends readSector's walks before it
        break;
      case 18:
        record.n = 1;
        break;
      default:
        break;
    }
    starts.push_back(at);
    at += static_cast<uint32_t>(kSectorHeaderSize + record.data.size());
    disk.tracks[0].push_back(record);
  }
  // Tracks 1 to 119 at every record but the first, in an order that reads later records first;
  // tracks 120 and up inside records.
  for (int t = 1; t < kRecords; ++t) {
    disk.trackOffsetOverrides[t] = starts[static_cast<std::size_t>(t % 2 == 0 ? t : kRecords - t)];
  }
  const uint32_t inside[] = {starts[3] + 8, starts[30] + static_cast<uint32_t>(kSectorHeaderSize),
                             starts[47] + 1, starts[60] + 16 + 8};
  for (std::size_t i = 0; i < std::size(inside); ++i) {
    disk.trackOffsetOverrides[kRecords + static_cast<int>(i)] = inside[i];
  }
  disk.diskSizeField = 0xFFFFFF;
  const Bytes bytes = buildImage({disk});
  auto log = std::make_shared<SourceLog>();
  log->bytes = bytes;
  ASSERT_TRUE(image.open(loggingSource(log)) && image.selectDisk(0));
  ReferenceReader reference(bytes.data(), bytes.size());
  reference.select(0);
  constexpr int kTracks = kRecords + static_cast<int>(std::size(inside));
  for (int i = 0; i < kTracks; ++i) {
    const int32_t track = i * 37 % kTracks;  // neither in stored order nor backwards
    for (const int32_t n : {2, 1}) {
      expectTrackAsReference(image, reference, track, 3, 1, n, "track " + std::to_string(track));
    }
  }
}

// Eight tracks start at records of their own that overlap one another, each leading to one
// record X after them.
TEST_F(D88ImageTest, ManyChainsMeetingInOneRecordReadAsTheReference) {
  constexpr int kEntries = 8;
  constexpr uint32_t kEntryStep = 20;  // entries overlap
  const uint32_t first = static_cast<uint32_t>(kDiskHeaderSize);
  const uint32_t meeting = first + kEntries * kEntryStep + 100;
  Bytes bytes = buildImage({Disk()});
  Disk disk;
  // The entries' records overlap one another's data; they are written over the bytes by hand.
  bytes.resize(meeting, 0);
  for (int t = 0; t < kEntries; ++t) {
    const uint32_t entry = first + kEntryStep * static_cast<uint32_t>(t);
    const uint16_t size = static_cast<uint16_t>(meeting - entry - kSectorHeaderSize);
    uint8_t* h = bytes.data() + entry;
    h[0] = 5;
    h[1] = 0;
    h[2] = static_cast<uint8_t>(100 + t);
    h[3] = 0;
    h[4] = 0xFF;
    h[5] = 0xFF;
    h[7] = static_cast<uint8_t>(t);
    h[14] = static_cast<uint8_t>(size);
    h[15] = static_cast<uint8_t>(size >> 8);
    uint8_t* offset = bytes.data() + 32 + 4 * t;
    const uint32_t track = entry;
    for (int i = 0; i < 4; ++i) offset[i] = static_cast<uint8_t>(track >> (8 * i));
  }
  for (int p = 0; p < 30; ++p) {
    SectorRecord record = makeRecord(5, 0, static_cast<uint8_t>(p), 0, 0xFFFF, 16, 0);
    record.data = ownData(p);
    record.deletedMark = static_cast<uint8_t>(0x40 + p);
    disk.tracks[0].push_back(record);
  }
  Bytes records = buildImage({disk});
  bytes.insert(bytes.end(), records.begin() + kDiskHeaderSize, records.end());
  for (int i = 0; i < 4; ++i) bytes[28 + i] = 0xFF;  // disk size: every track usable
  auto log = std::make_shared<SourceLog>();
  log->bytes = bytes;
  ASSERT_TRUE(image.open(loggingSource(log)) && image.selectDisk(0));
  ReferenceReader reference(bytes.data(), bytes.size());
  reference.select(0);
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t t = 0; t < kEntries; ++t) {
      expectTrackAsReference(image, reference, t, 5, 0, 0, "track " + std::to_string(t));
    }
  }
}

// A walk that comes into a chain in the middle of a run goes on by its own positions: a run of
// 200 records of count 1, which end only walks that start at them, read first from track 0,
// which starts at the record before them; track 1's first record leads to the run's 51st, and
// its walk goes on past the 64 records looked through to the record of sector 9 after the run.
TEST_F(D88ImageTest, WalkComingIntoARunEndsByItsOwnPositions) {
  constexpr int kRun = 200;
  constexpr int kEntered = 50;
  Disk disk;
  // The entry says it holds the next record and the run's first 50 records as its data.
  SectorRecord entry = makeRecord(1, 0, 2, 0, 0xFFFF, 0, 0);
  entry.dataSizeField =
      static_cast<uint16_t>(kSectorHeaderSize + kEntered * (kSectorHeaderSize + ownData(0).size()));
  disk.tracks[0].push_back(entry);
  disk.tracks[0].push_back(makeRecord(1, 0, 3, 0, 0xFFFF, 0, 0));
  for (int p = 0; p < kRun; ++p) {
    SectorRecord record = makeRecord(1, 0, 1, 0, 1, 0, 0);
    record.data = ownData(p);
    disk.tracks[0].push_back(record);
  }
  SectorRecord last = makeRecord(1, 0, 9, 0, 0xFFFF, 0, 0);
  last.data = ownData(kRun);
  disk.tracks[0].push_back(last);
  disk.trackOffsetOverrides[0] = static_cast<uint32_t>(kDiskHeaderSize + kSectorHeaderSize);
  disk.trackOffsetOverrides[1] = static_cast<uint32_t>(kDiskHeaderSize);
  const Bytes bytes = buildImage({disk});
  ASSERT_TRUE(openImage(bytes) && image.selectDisk(0));
  ReferenceReader reference(bytes.data(), bytes.size());
  reference.select(0);
  std::vector<uint8_t> want;
  ASSERT_GT(reference.readSector(1, 1, 0, 9, 0, 64, &want), 0);
  for (const int32_t track : {0, 1}) {
    expectTrackAsReference(image, reference, track, 1, 0, 0, "track " + std::to_string(track));
  }
}

}  // namespace
}  // namespace d88extract::test
