// A disk header's fields decoded on their own: what a D88 writer gives, the track table and
// which tracks the reader reads, and the headers of every disk an image holds.

#include "core/disk_header.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/d88_image.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/logging_source.h"
#include "tests/support/open_image.h"

namespace d88extract::test {
namespace {

using DiskHeaderTest = InProcessTest;

TEST_F(DiskHeaderTest, TellsWhatAD88WriterGives) {
  struct Case {
    uint8_t writeProtect;
    uint8_t mediaType;
    uint32_t diskSize;
    bool d88;
  };
  const std::vector<Case> cases = {
      {0x00, 0x00, 688, true},        {0x10, 0x10, 688, true},   {0x00, 0x20, 0xFFFFFFFF, true},
      {0x00, 0x30, 4096, true},       {0x00, 0x40, 4096, true},  {0x00, 0x08, 4096, false},
      {0x00, 0x41, 4096, false},      {0x00, 0x50, 4096, false}, {0x00, 0xFF, 4096, false},
      {0x01, 0x00, 4096, false},      {0x11, 0x00, 4096, false}, {0x20, 0x00, 4096, false},
      {0xFF, 0x00, 4096, false},      {0x00, 0x00, 687, false},  {0x00, 0x00, 0, false},
      {0x00, 0x00, 0x01000000, true},
  };
  for (const Case& c : cases) {
    Bytes bytes(kDiskHeaderSize, 0);
    bytes[26] = c.writeProtect;
    bytes[27] = c.mediaType;
    for (int i = 0; i < 4; ++i) bytes[28 + i] = static_cast<uint8_t>(c.diskSize >> (8 * i));
    const DiskHeader header = decodeDiskHeader(bytes.data());
    EXPECT_EQ(header.writeProtect, c.writeProtect);
    EXPECT_EQ(header.mediaType, c.mediaType);
    EXPECT_EQ(header.diskSize, c.diskSize);
    EXPECT_EQ(isD88Header(header), c.d88)
        << int{c.writeProtect} << " " << int{c.mediaType} << " " << c.diskSize;
    EXPECT_EQ(isD88MediaType(c.mediaType), c.mediaType % 0x10 == 0 && c.mediaType <= 0x40);
  }
}

TEST_F(DiskHeaderTest, TrackTableAndUsableTracks) {
  Bytes bytes(kDiskHeaderSize, 0);
  bytes[28] = 0x00;  // disk size 0x2000
  bytes[29] = 0x20;
  const auto setOffset = [&bytes](int track, uint32_t offset) {
    for (int i = 0; i < 4; ++i) bytes[32 + 4 * track + i] = static_cast<uint8_t>(offset >> (8 * i));
  };
  setOffset(0, 0x2B0);
  setOffset(1, 0x2000);  // the disk size: usable
  setOffset(2, 0x2001);  // past it
  setOffset(162, 0x12345678);
  setOffset(163, 0x0A0B0C0D);
  const DiskHeader header = decodeDiskHeader(bytes.data());
  EXPECT_EQ(header.trackOffsets[0], 0x2B0u);
  EXPECT_EQ(header.trackOffsets[162], 0x12345678u);
  EXPECT_EQ(header.trackOffsets[163], 0x0A0B0C0Du);
  EXPECT_TRUE(trackIsUsable(header, 0));
  EXPECT_TRUE(trackIsUsable(header, 1));
  EXPECT_FALSE(trackIsUsable(header, 2));
  EXPECT_FALSE(trackIsUsable(header, 3));  // offset 0
  EXPECT_FALSE(trackIsUsable(header, 163));
  EXPECT_FALSE(trackIsUsable(header, -1));
  EXPECT_FALSE(trackIsUsable(header, 164));
}

TEST_F(DiskHeaderTest, HeadersAreThoseOfTheDisksTheReaderFound) {
  Disk first = toolDisk({}, 2);
  first.mediaType = 0x20;
  Disk second = toolDisk({}, 3);
  second.writeProtect = 0x10;
  const Bytes bytes = buildImage({first, second});
  OpenImage image(bytes);
  ImageHeaders headers;
  ASSERT_TRUE(headers.load(image.reader));
  ASSERT_NE(headers.disk(1), nullptr);
  EXPECT_EQ(headers.disk(0)->mediaType, 0x20);
  EXPECT_EQ(headers.disk(0)->diskSize, first.build().size());
  EXPECT_EQ(headers.disk(1)->writeProtect, 0x10);
  EXPECT_EQ(headers.disk(1)->diskSize, second.build().size());
  EXPECT_EQ(headers.disk(1)->trackOffsets[2], second.build().size() - 5 * (16 + 1024));
  EXPECT_EQ(headers.disk(2), nullptr);
  EXPECT_EQ(headers.disk(-1), nullptr);

  // A header cut short since the reader found it: none is held.
  writeFile(image.path(), Bytes(bytes.begin(), bytes.begin() + first.build().size() + 100));
  EXPECT_FALSE(headers.load(image.reader));
  EXPECT_EQ(headers.disk(0), nullptr);

  D88Image closed;
  EXPECT_TRUE(headers.load(closed));  // no image: no disk, no header
  EXPECT_EQ(headers.disk(0), nullptr);
}

// Only the bytes past the image's end count, whichever disk they are of.
TEST_F(DiskHeaderTest, BytesOfADiskPastTheImagesEnd) {
  const Disk first = toolDisk({}, 2);
  const Disk second = toolDisk({}, 3);
  const Bytes bytes = buildImage({first, second});
  const std::size_t firstSize = first.build().size();
  {
    OpenImage image(bytes);
    EXPECT_EQ(diskBytesPastEnd(image.reader, 0), 0);
    EXPECT_EQ(diskBytesPastEnd(image.reader, 1), 0);
    EXPECT_EQ(diskBytesPastEnd(image.reader, 2), 0);  // no such disk
  }
  for (const std::size_t kept : {bytes.size() - 1, firstSize + 688}) {
    OpenImage image(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept)));
    ASSERT_EQ(image.reader.getDiskCount(), 2);
    EXPECT_EQ(diskBytesPastEnd(image.reader, 0), 0);
    EXPECT_EQ(diskBytesPastEnd(image.reader, 1), static_cast<int64_t>(bytes.size() - kept));
  }
  // A disk size that says more than the file holds, the file whole.
  Disk claims = toolDisk({}, 2);
  claims.diskSizeField = static_cast<uint32_t>(claims.build().size() + 5000);
  OpenImage image(buildImage({claims}));
  EXPECT_EQ(diskBytesPastEnd(image.reader, 0), 5000);
  D88Image closed;
  EXPECT_EQ(diskBytesPastEnd(closed, 0), 0);
}

// The selected disk's size is the one selectDisk read: nothing more is read for it. Another
// disk's header is read.
TEST_F(DiskHeaderTest, TheSelectedDisksSizeIsNotReadAgain) {
  const Disk first = toolDisk({}, 2);
  Disk claims = toolDisk({}, 2);
  claims.diskSizeField = static_cast<uint32_t>(claims.build().size() + 5000);
  auto log = std::make_shared<SourceLog>();
  log->bytes = buildImage({first, claims});
  D88Image reader;
  ASSERT_TRUE(reader.open(loggingSource(log)));
  ASSERT_EQ(reader.getDiskCount(), 2);
  ASSERT_TRUE(reader.selectDisk(1));
  const uint64_t selected = log->reads;
  EXPECT_EQ(diskBytesPastEnd(reader, 1), 5000);
  EXPECT_EQ(log->reads, selected);
  EXPECT_EQ(diskBytesPastEnd(reader, 0), 0);
  EXPECT_EQ(log->reads, selected + 1);
}

}  // namespace
}  // namespace d88extract::test
