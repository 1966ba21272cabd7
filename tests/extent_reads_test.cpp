// What ExtentReads gives for a file's extent is what reading the file gives: the bytes
// readFileBytes reads and the marks countSectorMarks counts over them, for every start, length
// and size code, on disks with damaged, deleted, short, missing and cut-off sectors and on
// every seed image, whatever was read before it.

#include "core/extent_reads.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/extract.h"
#include "core/layout.h"
#include "core/sector_marks.h"
#include "image/d88_image.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/open_image.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/seed_images.h"

namespace d88extract::test {
namespace {

using ExtentReadsTest = InProcessTest;

// The tracks and sector numbers the extents start at, and the bytes they ask for: steps whole
// and in part, across tracks, past the disk.
const std::vector<int32_t> kTracks = {-1, 0, 1, 2, 3, 4, 5, 6, 163, 164, 255, 256};
const std::vector<int32_t> kSectors = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 254, 255, 256};
const std::vector<int32_t> kLengths = {0,    1,    599,  600,  601,  1023, 1024, 1025,
                                       2047, 2048, 3000, 5120, 5121, 9000, 30000};

// Compares every extent's answer on disk `disk` of the image at path with the file's read on a
// reader of its own. Returns the number of extents that read at least one byte.
int compareExtents(const std::string& path, int32_t disk, const std::string& what) {
  D88Image byFile;
  D88Image byExtents;
  EXPECT_TRUE(byFile.open(path.c_str()));
  EXPECT_TRUE(byExtents.open(path.c_str()));
  for (D88Image* reader : {&byFile, &byExtents}) {
    reader->selectDisk(disk);
    reader->setSectorRange(kFirstSector, kLastSector);
  }
  std::vector<uint8_t> fileBuffer(kFileBufferSize);
  std::vector<uint8_t> scratch(kFileBufferSize);
  ExtentReads reads(byExtents, scratch.data());
  int reading = 0;
  for (const int32_t n : {-1, 2, 3, 24}) {
    for (const int32_t track : kTracks) {
      for (const int32_t r : kSectors) {
        for (const int32_t length : kLengths) {
          // C and H as the track's, and once not.
          for (const bool own : {true, false}) {
            const int32_t c = own ? track / 2 : track / 2 + 1;
            const FileExtent extent{track, c, track % 2, r, n, length % 3, length};
            std::vector<uint8_t> large;
            const uint8_t* data = nullptr;
            const int32_t readable =
                readFileBytes(byFile, extent, fileBuffer.data(), &large, &data);
            const SectorMarkCounts marks = countSectorMarks(byFile, extent, readable);
            const ExtentReads::Result got = reads.read(extent);
            const std::string at = what + " disk " + std::to_string(disk) + " n " +
                                   std::to_string(n) + " track " + std::to_string(track) + " c " +
                                   std::to_string(c) + " r " + std::to_string(r) + " length " +
                                   std::to_string(length);
            EXPECT_EQ(got.readable, readable) << at;
            EXPECT_EQ(got.marks.errors, marks.errors) << at;
            EXPECT_EQ(got.marks.deleted, marks.deleted) << at;
            if (readable > 0) ++reading;
          }
        }
      }
    }
  }
  return reading;
}

TEST_F(ExtentReadsTest, ReadsAsTheFileReadOnEveryKindOfSector) {
  Disk disk = toolDisk({}, 6);
  std::vector<SectorRecord>& damaged = disk.tracks.at(2);
  damaged[0].deletedMark = 0x10;
  damaged[2].status = 0xB0;
  damaged[3].status = 0x10;
  damaged[3].deletedMark = 1;
  // Track 3: sector 2 holds 600 bytes, sector 4 is missing, sector 0 and 6 are there too.
  std::vector<SectorRecord>& odd = disk.tracks.at(3);
  odd[1].data.resize(600);
  odd[3].r = 6;
  odd[4].status = 0xE0;
  SectorRecord zero = odd[0];
  zero.r = 0;
  odd.push_back(zero);
  for (SectorRecord& record : odd) record.sectorCount = static_cast<uint16_t>(odd.size());
  // Track 5 is the image's last: its sector 5 ends 300 bytes short of what its header says.
  Bytes bytes = buildImage({disk});
  bytes.resize(bytes.size() - 300);
  OpenImage image(bytes);
  EXPECT_GT(compareExtents(image.path(), 0, "built"), 400);
}

TEST_F(ExtentReadsTest, ReadsAsTheFileReadOnEverySeedImage) {
  ScratchDir dir;
  int reading = 0;
  for (const SeedImage& seed : seedImages()) {
    const std::string path = dir.file(seed.name);
    writeFile(path, seed.bytes);
    D88Image reader;
    ASSERT_TRUE(reader.open(path.c_str()));
    for (int32_t disk = 0; disk < reader.getDiskCount(); ++disk) {
      reading += compareExtents(path, disk, seed.name);
    }
  }
  EXPECT_GT(reading, 6000);
}

}  // namespace
}  // namespace d88extract::test
