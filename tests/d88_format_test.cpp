// The D88 container's disk header: its fields decoded from their offsets, and the reader
// handing out the header of any disk it found.

#include "image/d88_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "image/d88_image.h"
#include "image/memory_source.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/scratch_dir.h"

namespace d88extract::test {
namespace {

using DiskHeaderFormatTest = InProcessTest;

uint32_t le32At(const Bytes& bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST_F(DiskHeaderFormatTest, EveryFieldFromItsOffset) {
  Bytes bytes(688);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const DiskHeader header = decodeDiskHeader(bytes.data());
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(header.name[i], bytes[i]) << "name byte " << i;
  EXPECT_EQ(header.writeProtect, bytes[26]);
  EXPECT_EQ(header.mediaType, bytes[27]);
  EXPECT_EQ(header.diskSize, le32At(bytes, 28));
  for (int t = 0; t < 164; ++t) {
    EXPECT_EQ(header.trackOffsets[t], le32At(bytes, 32 + 4 * static_cast<std::size_t>(t)))
        << "track " << t;
  }
}

// Two disks and the start of a third header; the second's name has bytes after its zero.
Bytes twoDisks() {
  Disk first;
  first.name = "FIRST";
  first.tracks[0] = standardTrack(0);
  Disk second;
  second.name = "SECOND";
  second.writeProtect = 0x10;
  second.mediaType = 0x20;
  second.tracks[3] = standardTrack(3);
  second.headerBytes[8] = 'Z';
  Bytes bytes = buildImage({first, second});
  bytes.resize(bytes.size() + 687, 0x55);
  return bytes;
}

TEST_F(DiskHeaderFormatTest, TheReaderGivesTheHeaderOfAnyDiskItFound) {
  const Bytes bytes = twoDisks();
  D88Image reader;
  ASSERT_TRUE(reader.open(std::make_unique<MemoryByteSource>(bytes)));
  ASSERT_EQ(reader.getDiskCount(), 2);
  ASSERT_TRUE(reader.selectDisk(0));

  DiskHeader header;
  ASSERT_TRUE(reader.readDiskHeader(1, &header));
  const uint32_t firstSize = le32At(bytes, 28);
  const std::string name(reinterpret_cast<const char*>(header.name), sizeof header.name);
  EXPECT_EQ(name, std::string("SECOND\0\0Z\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(header.writeProtect, 0x10);
  EXPECT_EQ(header.mediaType, 0x20);
  EXPECT_EQ(header.diskSize, bytes.size() - 687 - firstSize);
  EXPECT_EQ(header.trackOffsets[3], 688u);
  EXPECT_EQ(header.trackOffsets[0], 0u);
  // The selection is the reader's own: reading another disk's header leaves it.
  EXPECT_EQ(reader.getCurrentDisk(), 0);
  EXPECT_STREQ(reader.getDiskName(), "FIRST");
  const DiskHeader* selected = reader.getDiskHeader();
  ASSERT_NE(selected, nullptr);
  EXPECT_EQ(selected->diskSize, le32At(bytes, 28));
  EXPECT_EQ(selected->trackOffsets[0], 688u);
  EXPECT_EQ(selected->trackOffsets[3], 0u);

  ASSERT_TRUE(reader.readDiskHeader(0, &header));
  EXPECT_EQ(header.diskSize, firstSize);
  EXPECT_EQ(header.trackOffsets[0], 688u);
  EXPECT_EQ(header.mediaType, 0x00);
}

TEST_F(DiskHeaderFormatTest, NoHeaderOutsideTheDisksFound) {
  D88Image reader;
  DiskHeader header;
  header.diskSize = 12345;
  EXPECT_FALSE(reader.readDiskHeader(0, &header));  // no image
  EXPECT_EQ(reader.getDiskHeader(), nullptr);
  ASSERT_TRUE(reader.open(std::make_unique<MemoryByteSource>(twoDisks())));
  EXPECT_EQ(reader.getDiskHeader(), nullptr);  // none selected yet
  for (int32_t index : {-1, 2, 3, 64, INT32_MIN, INT32_MAX}) {
    EXPECT_FALSE(reader.readDiskHeader(index, &header)) << index;
    EXPECT_EQ(header.diskSize, 12345u) << index;
  }
  ASSERT_TRUE(reader.selectDisk(1));
  ASSERT_NE(reader.getDiskHeader(), nullptr);
  EXPECT_EQ(reader.getDiskHeader()->mediaType, 0x20);
  EXPECT_FALSE(reader.selectDisk(2));
  EXPECT_EQ(reader.getDiskHeader(), nullptr);
  EXPECT_EQ(reader.getMediaType(), -1);
  ASSERT_TRUE(reader.selectDisk(1));
  reader.close();
  EXPECT_EQ(reader.getDiskHeader(), nullptr);
}

TEST_F(DiskHeaderFormatTest, AHeaderCutShortSinceOpenIsNotRead) {
  ScratchDir dir;
  const std::string path = dir.file("disk.d88");
  const Bytes bytes = twoDisks();
  writeFile(path, bytes);
  D88Image reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  ASSERT_EQ(reader.getDiskCount(), 2);
  const std::size_t secondStart = le32At(bytes, 28);
  writeFile(path, Bytes(bytes.begin(), bytes.begin() + secondStart + 687));
  DiskHeader header;
  header.mediaType = 0x77;
  EXPECT_FALSE(reader.readDiskHeader(1, &header));
  EXPECT_EQ(header.mediaType, 0x77);
  EXPECT_TRUE(reader.readDiskHeader(0, &header));
}

// Only the disks found at open are the image's: a header completed since is not read.
TEST_F(DiskHeaderFormatTest, AHeaderCompletedSinceOpenIsNotRead) {
  ScratchDir dir;
  const std::string path = dir.file("disk.d88");
  Bytes bytes = twoDisks();
  writeFile(path, bytes);
  D88Image reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  ASSERT_EQ(reader.getDiskCount(), 2);
  bytes.push_back(0x55);
  writeFile(path, bytes);
  DiskHeader header;
  header.mediaType = 0x77;
  EXPECT_FALSE(reader.readDiskHeader(2, &header));
  EXPECT_EQ(header.mediaType, 0x77);
}

}  // namespace
}  // namespace d88extract::test
