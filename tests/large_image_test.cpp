// Images larger than 4 GiB, made sparse: disks, tracks and records past 2 GiB (where a signed
// 32-bit file offset ends) and past 4 GiB (where a 32-bit position wraps), read by the reader
// and by the tool alike. Disk and track offsets are 32-bit and wrap modulo 2^32, so only the
// walk along a track's record chain reaches past 4 GiB; at the place a wrapped 32-bit position
// would land lies a decoy chain with the same sector IDs and other data.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "image/d88_image.h"
#include "tests/support/image_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sparse_file.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

constexpr uint64_t k2GiB = uint64_t{1} << 31;
constexpr uint64_t k4GiB = uint64_t{1} << 32;
constexpr uint16_t kMaxDataSize = 0xFFFF;
constexpr uint8_t kPaddingSector = 0xF0;  // an ID no read asks for

// Disk 0 spans every 32-bit offset; disk 1's header straddles the 4 GiB line; disk 2 starts
// where disk 1's size wraps the running offset round, and its own size brings it back to 0.
constexpr uint64_t kDisk1At = 0xFFFFFFFF;
constexpr uint32_t kDisk1Size = 0x80000000;
constexpr uint64_t kDisk2At = 0x7FFFFFFF;  // (kDisk1At + kDisk1Size) mod 2^32
constexpr uint32_t kDisk2Size = 0x80000001;

// Tracks 2 and 3 of disk 0 lie past 2 GiB.
constexpr uint64_t kTrack2At = k2GiB + 0x2000;
constexpr uint64_t kTrack3At = 3 * (k2GiB / 2);

// Tracks 1, 4 and 5 of disk 0 share one chain that starts just below 4 GiB: two padding records
// of 65,535 data bytes, then the directory and tracks 4 and 5, all of them past 4 GiB.
constexpr int kPaddingRecords = 2;
constexpr uint64_t kPaddingStep = kSectorHeaderSize + kMaxDataSize;
constexpr uint64_t kDecoyAt = 0x1000;  // where the chain's records land modulo 2^32
constexpr uint64_t kFarRecordsAt = k4GiB + kDecoyAt;
constexpr uint64_t kFarChainAt = kFarRecordsAt - kPaddingRecords * kPaddingStep;
constexpr int kFarTracks[] = {kDirectoryTrack, 4, 5};
constexpr uint16_t kFarChainCount =
    kPaddingRecords + static_cast<uint16_t>(std::size(kFarTracks)) * kSectorsPerTrack;
// Disk 1's directory track offset: with disk 1's start it wraps round to the decoy chain.
constexpr uint32_t kDisk1DirectoryOffset = static_cast<uint32_t>(k4GiB + kDecoyAt - kDisk1At);

const std::vector<DirEntry> kEntries = {
    {"PAST2G", 2, 1, 3, 5},  // ten sectors past 2 GiB
    {"PAST4G", 3, 4, 5, 2},  // from past 2 GiB on to past 4 GiB
};
const std::vector<DirEntry> kDecoyEntries = {{"DECOY", 4, 1, 4, 1}};

Bytes diskHeader(const std::string& name, uint32_t size, const std::map<int, uint32_t>& tracks) {
  Disk disk;
  disk.name = name;
  disk.diskSizeField = size;
  disk.trackOffsetOverrides = tracks;
  return disk.build();
}

// Track t's records in the shared chain: the directory, or standardTrack data of track
// `dataTrack` under track t's IDs.
std::vector<SectorRecord> chainTrack(int t, int dataTrack, const std::vector<DirEntry>& entries) {
  std::vector<SectorRecord> records =
      t == kDirectoryTrack ? directoryTrack(encodeDirectory(entries)) : standardTrack(dataTrack);
  for (SectorRecord& record : records) {
    record.c = static_cast<uint8_t>(t / 2);
    record.h = static_cast<uint8_t>(t % 2);
    record.sectorCount = kFarChainCount;
  }
  return records;
}

std::vector<SectorRecord> chain(int dataTrackShift, const std::vector<DirEntry>& entries) {
  std::vector<SectorRecord> records;
  for (int t : kFarTracks) {
    const std::vector<SectorRecord> track = chainTrack(t, t + dataTrackShift, entries);
    records.insert(records.end(), track.begin(), track.end());
  }
  return records;
}

// The disk as the tool should read it: tracks 2 to 5 with their standardTrack data.
Disk modelDisk() {
  Disk disk;
  for (int t = 2; t <= 5; ++t) disk.tracks[t] = standardTrack(t);
  return disk;
}

// Writes the image to path; false when the host cannot hold a file past 4 GiB there.
bool writeLargeImage(const std::string& path) {
  constexpr int kDecoyShift = 100;  // the decoy's data is that of other tracks
  std::map<uint64_t, Bytes> pieces;
  const uint32_t farChain = static_cast<uint32_t>(kFarChainAt);
  pieces[0] = diskHeader("BIG", 0xFFFFFFFF,
                         {{1, farChain},
                          {2, static_cast<uint32_t>(kTrack2At)},
                          {3, static_cast<uint32_t>(kTrack3At)},
                          {4, farChain},
                          {5, farChain}});
  pieces[kDisk1At] = diskHeader("STRADDLE", kDisk1Size, {{kDirectoryTrack, kDisk1DirectoryOffset}});
  pieces[kDisk2At] = diskHeader("WRAPPED", kDisk2Size, {});
  pieces[kDecoyAt] = encodeRecords(chain(kDecoyShift, kDecoyEntries));
  pieces[kTrack2At] = encodeRecords(standardTrack(2));
  pieces[kTrack3At] = encodeRecords(standardTrack(3));
  for (int i = 0; i < kPaddingRecords; ++i) {
    SectorRecord padding;
    padding.r = kPaddingSector;
    padding.sectorCount = kFarChainCount;
    padding.dataSizeField = kMaxDataSize;  // its data is the hole that follows the header
    pieces[kFarChainAt + i * kPaddingStep] = encodeRecords({padding});
  }
  const Bytes far = encodeRecords(chain(0, kEntries));
  pieces[kFarRecordsAt] = far;
  return writeSparseFile(path, kFarRecordsAt + far.size(), pieces);
}

class LargeImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!writeLargeImage(imagePath())) {
      GTEST_SKIP() << "the scratch directory cannot hold a sparse file past 4 GiB";
    }
  }
  std::string imagePath() const { return images.file("large.d88"); }

  ScratchDir images;
};

TEST_F(LargeImageTest, DiskOffsetsWrapAcrossThe4GiBLine) {
  D88Image image;
  ASSERT_TRUE(image.open(imagePath().c_str()));
  // 0, 2^32 - 1, 2^31 - 1, then 0 again: the scan never runs off the file.
  EXPECT_EQ(image.getDiskCount(), kMaxDisks);
  const char* names[] = {"BIG", "STRADDLE", "WRAPPED", "BIG", "STRADDLE"};
  for (int i = 0; i < static_cast<int>(std::size(names)); ++i) {
    ASSERT_TRUE(image.selectDisk(i));
    EXPECT_STREQ(image.getDiskName(), names[i]) << "disk " << i;
  }
}

TEST_F(LargeImageTest, RecordsPast2And4GiBAreReadWhereTheyLie) {
  D88Image image;
  ASSERT_TRUE(image.open(imagePath().c_str()));
  ASSERT_TRUE(image.selectDisk(0));
  image.setSectorRange(1, kSectorsPerTrack);
  const Disk model = modelDisk();
  Bytes got(kDirectorySize);
  ASSERT_EQ(image.readSectors(kDirectoryTrack, 0, 1, 1, kSizeCode, got.data(),
                              static_cast<int32_t>(got.size())),
            static_cast<int>(kDirectorySize));
  EXPECT_EQ(got, encodeDirectory(kEntries));
  // Sectors 1 of track 2 to sector 5 of track 3, then sector 4 of track 3 into track 5.
  got.assign(10 * kSectorSize, 0);
  ASSERT_EQ(image.readSectors(2, 1, 0, 1, kSizeCode, got.data(), static_cast<int32_t>(got.size())),
            static_cast<int>(got.size()));
  EXPECT_EQ(got, sectorRun(model, 2, 1, 10));
  got.assign(9 * kSectorSize, 0);
  ASSERT_EQ(image.readSectors(3, 1, 1, 4, kSizeCode, got.data(), static_cast<int32_t>(got.size())),
            static_cast<int>(got.size()));
  EXPECT_EQ(got, sectorRun(model, 3, 4, 9));

  Bytes ids(kFarChainCount * D88Image::kTrackIdSize);
  ASSERT_EQ(image.readTrackIds(4, ids.data(), static_cast<int32_t>(ids.size())),
            static_cast<int>(ids.size()));
  Bytes want;
  for (int i = 0; i < kPaddingRecords; ++i) want.insert(want.end(), {0, 0, kPaddingSector, 3});
  for (int t : kFarTracks) {
    for (int r = 1; r <= kSectorsPerTrack; ++r) {
      want.insert(want.end(), {static_cast<uint8_t>(t / 2), static_cast<uint8_t>(t % 2),
                               static_cast<uint8_t>(r), kSizeCode});
    }
  }
  EXPECT_EQ(ids, want);
}

TEST_F(LargeImageTest, TrackOffsetWrapsBelow4GiB) {
  D88Image image;
  ASSERT_TRUE(image.open(imagePath().c_str()));
  ASSERT_TRUE(image.selectDisk(1));
  // Disk 1's start plus its directory's offset is the decoy chain, 2^32 bytes before the
  // directory of disk 0.
  Bytes got(kSectorSize);
  ASSERT_EQ(image.readSector(kDirectoryTrack, 0, 1, 1, kSizeCode, got.data(),
                             static_cast<int32_t>(got.size())),
            static_cast<int>(kSectorSize));
  const Bytes decoy = encodeDirectory(kDecoyEntries);
  EXPECT_EQ(got, Bytes(decoy.begin(), decoy.begin() + kSectorSize));
}

TEST_F(LargeImageTest, ToolListsAndExtractsFilesPast2And4GiB) {
  ScratchDir work;
  const ToolResult result = runTool({imagePath()}, work.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "PAST2G     START:02 01    END:03 05   SIZE:2800\n"
            "PAST4G     START:03 04    END:05 02   SIZE:2400\n");
  EXPECT_EQ(work.list(), (std::vector<std::string>{"PAST2G", "PAST4G"}));
  const Disk model = modelDisk();
  EXPECT_EQ(readFile(work.file("PAST2G")), sectorRun(model, 2, 1, 10));
  EXPECT_EQ(readFile(work.file("PAST4G")), sectorRun(model, 3, 4, 9));
}

}  // namespace
}  // namespace d88extract::test
