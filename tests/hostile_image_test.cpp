// The reader on images made against its time, small: long chains every track walks, tracks
// starting all along one chain, disks that all lead into one chain, sectors stored far from
// their read order. Every read agrees with the reference reader, which walks each track record
// by record, while the reader reads each record header once for its index, and at most the
// records it looks through for each read besides.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "image/d88_image.h"
#include "image/d88_image_probe.h"
#include "image/memory_source.h"
#include "image/walk_index.h"
#include "tests/support/hostile_images.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/logging_source.h"
#include "tests/support/reference_reader.h"

namespace d88extract::test {
namespace {

using HostileImageTest = InProcessTest;

constexpr int32_t kIdListLength = 4 * 40;

struct Shape {
  const char* name;
  HostileImage image;
  int disks;               // disks to read, as d88ls -a would
  uint64_t headerRecords;  // records in the image, at most: every header read once
};

// Opens bytes into image, its index made at the first walk rather than after records looked
// through, and selects disk 0. Returns false when either fails.
bool openWithIndexAtOnce(const Bytes& bytes, D88Image* image) {
  if (!image->open(std::make_unique<MemoryByteSource>(bytes))) return false;
  D88ImageProbe::setScannedRecords(image, 0);
  return image->selectDisk(0);
}

Bytes trackZeroBytes(const std::vector<SectorRecord>& records) {
  Disk disk;
  disk.tracks[0] = records;
  return buildImage({disk});
}

// One disk whose track 0 holds `records`, opened as openWithIndexAtOnce opens it (opened tells
// whether it was), beside the reference reader of the same bytes, disk 0 selected.
struct TrackZeroImage {
  explicit TrackZeroImage(const std::vector<SectorRecord>& records)
      : bytes(trackZeroBytes(records)), reference(bytes.data(), bytes.size()) {
    opened = openWithIndexAtOnce(bytes, &image);
    reference.select(0);
  }
  Bytes bytes;
  D88Image image;
  ReferenceReader reference;
  bool opened = false;
};

// The most header reads the reads of readLikeTheTools may take beside the index's: the records
// looked through for each sector read, and each record listed.
uint64_t readsBesideTheIndex(const HostileImage& hostile, std::size_t stride) {
  uint64_t sectors = kSectorsPerTrack;
  for (std::size_t i = 0; i < hostile.entries.size(); i += stride) {
    sectors += (hostile.files[i].size() + kSectorSize - 1) / kSectorSize;
  }
  return sectors * static_cast<uint64_t>(D88Image::kScannedRecords) +
         kTrackCount * (kIdListLength / D88Image::kTrackIdSize);
}

// The directory of the selected disk, then every `stride`th entry's file and the IDs of every
// track, read by both readers and compared, and the files with what they hold.
void readLikeTheTools(D88Image& image, ReferenceReader& reference, const HostileImage& hostile,
                      const std::string& label, std::size_t stride = 1) {
  image.setSectorRange(1, kSectorsPerTrack);
  reference.setSectorRange(1, kSectorsPerTrack);
  std::vector<uint8_t> want;
  Bytes directory(kDirectorySize, 0);
  ASSERT_EQ(image.readSectors(kDirectoryTrack, 0, 1, 1, kSizeCode, directory.data(),
                              static_cast<int32_t>(kDirectorySize)),
            reference.readSectors(kDirectoryTrack, 0, 1, 1, kSizeCode,
                                  static_cast<int32_t>(kDirectorySize), &want))
      << label;
  ASSERT_EQ(directory, want) << label;
  for (std::size_t i = 0; i < hostile.entries.size(); i += stride) {
    const DirEntry& entry = hostile.entries[i];
    const int32_t t = entry.startTrack;
    const int32_t len = static_cast<int32_t>(hostile.files[i].size());
    Bytes got(hostile.files[i].size(), 0);
    ASSERT_EQ(image.readSectors(t, t / 2, t % 2, entry.startSector, kSizeCode, got.data(), len),
              len)
        << label << " " << entry.name;
    EXPECT_EQ(got, hostile.files[i]) << label << " " << entry.name;
    ASSERT_EQ(reference.readSectors(t, t / 2, t % 2, entry.startSector, kSizeCode, len, &want), len)
        << label << " " << entry.name;
    EXPECT_EQ(got, want) << label << " " << entry.name;
  }
  for (int t = 0; t < kTrackCount; ++t) {
    Bytes ids(kIdListLength, 0);
    const int listed = image.readTrackIds(t, ids.data(), kIdListLength);
    ASSERT_EQ(listed, reference.readTrackIds(t, kIdListLength, &want)) << label << " track " << t;
    ids.resize(static_cast<std::size_t>(listed));
    ASSERT_EQ(ids, want) << label << " track " << t;
  }
}

uint32_t le32At(const Bytes& bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
         static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The records that the walks from every usable track of every disk of `bytes` can reach, each
// counted once: from each start to a count of 0 or the end of the image, whatever the other
// counts say. The index reads no other record, and each at most once a pass.
uint64_t reachableRecords(const Bytes& bytes) {
  D88Image image;
  EXPECT_TRUE(image.open(std::make_unique<MemoryByteSource>(bytes)));
  std::vector<bool> seen(bytes.size(), false);
  uint64_t records = 0;
  for (int32_t d = 0; d < image.getDiskCount(); ++d) {
    const uint32_t disk = image.getDiskOffset(d);
    const uint32_t size = le32At(bytes, disk + kDiskSizeOffset);
    for (int t = 0; t < kTrackCount; ++t) {
      const uint32_t offset =
          le32At(bytes, disk + kTrackOffsetsOffset + 4 * static_cast<std::size_t>(t));
      if (offset == 0 || offset > size) continue;
      uint64_t at = static_cast<uint32_t>(disk + offset);
      while (at + kSectorHeaderSize <= bytes.size() && !seen[at]) {
        seen[at] = true;
        ++records;
        if ((bytes[at + 4] | bytes[at + 5] << 8) == 0) break;
        at += kSectorHeaderSize + static_cast<uint64_t>(bytes[at + 14] | bytes[at + 15] << 8);
      }
    }
  }
  return records;
}

TEST_F(HostileImageTest, EveryShapeReadsAsTheReferenceWithEachHeaderReadOnce) {
  constexpr int kFiller = 3000;
  constexpr int kDisks = 8;
  const int chainRecords = kFiller + kTrackCount * 1;  // filler, directory (5) and 163 sectors
  std::vector<Shape> shapes;
  shapes.push_back(
      {"shared start", sharedStartChain(kFiller), 1, static_cast<uint64_t>(chainRecords + 4)});
  shapes.push_back({"staggered start", staggeredStartChain(kFiller), 1,
                    static_cast<uint64_t>(chainRecords + 4)});
  shapes.push_back({"disks sharing a chain", disksSharingAChain(kDisks, kFiller), kDisks,
                    static_cast<uint64_t>(chainRecords + 4 + kDisks)});
  shapes.push_back({"scattered sectors", scatteredSectors(12, 9), 1, 60});
  shapes.push_back(
      {"scattered sectors, many disks", repeatedDisks(scatteredSectors(12, 9), 6), 6, 6 * 60});
  shapes.push_back({"sectors in read order", sectorsInReadOrder(12, 9), 1, 60});
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    auto log = std::make_shared<SourceLog>();
    log->bytes = shape.image.bytes;
    D88Image image;
    ASSERT_TRUE(image.open(loggingSource(log)));
    ReferenceReader reference(shape.image.bytes.data(), shape.image.bytes.size());
    ASSERT_EQ(image.getDiskCount(), reference.diskCount());
    ASSERT_GE(image.getDiskCount(), shape.disks);
    // Twice over every disk, as d88ls -a and then d88extract would.
    for (int pass = 0; pass < 2; ++pass) {
      for (int disk = 0; disk < shape.disks; ++disk) {
        ASSERT_TRUE(image.selectDisk(disk));
        reference.select(disk);
        readLikeTheTools(image, reference, shape.image,
                         "disk " + std::to_string(disk) + " pass " + std::to_string(pass));
      }
    }
    // The index reads each header once, in blocks; the reads beside it read headers one by one.
    EXPECT_LE(D88ImageProbe::indexRecordsRead(image), shape.headerRecords);
    EXPECT_LE(log->headerReadsInAll(), 2 * shape.disks * readsBesideTheIndex(shape.image, 1));
    EXPECT_LE(
        D88ImageProbe::indexBytes(image),
        D88Image::kIndexBlockBytes + D88Image::kIndexBytesPerTrack * kTrackCount * shape.disks);
  }
}

TEST_F(HostileImageTest, ChainsLongerThanAnyCountReadAsTheReference) {
  // Past 65,535 records no count ends a walk; the records whose counts would end one of the
  // staggered starts' walks there say 1 instead.
  constexpr int kFiller = 66000;
  for (const HostileImage& hostile :
       {staggeredStartChain(kFiller), disksSharingAChain(3, kFiller)}) {
    auto log = std::make_shared<SourceLog>();
    log->bytes = hostile.bytes;
    D88Image image;
    ASSERT_TRUE(image.open(loggingSource(log)));
    ReferenceReader reference(hostile.bytes.data(), hostile.bytes.size());
    for (int disk = 0; disk < image.getDiskCount() && disk < 2; ++disk) {
      ASSERT_TRUE(image.selectDisk(disk));
      reference.select(disk);
      readLikeTheTools(image, reference, hostile, "disk " + std::to_string(disk), 16);
    }
    EXPECT_TRUE(D88ImageProbe::indexMade(image));
    EXPECT_LE(D88ImageProbe::indexRecordsRead(image), hostile.bytes.size() / kSectorHeaderSize);
    // Beside the index: the reads around it, and one look down the first long walk.
    EXPECT_LE(log->headerReadsInAll(),
              2 * readsBesideTheIndex(hostile, 16) + D88Image::kLongWalkRecords);
  }
}

// One disk read as d88extract reads it, whose tracks all lead into a chain longer than any
// count ends: the first long walk has the index made for every track of the disk at once, so
// each header is read once, beside one look down that walk and the reads around the index.
TEST_F(HostileImageTest, ADiskOfLongWalksIsIndexedInOnePass) {
  constexpr int kFiller = 3 * D88Image::kLongWalkRecords;
  for (const HostileImage& hostile :
       {sharedStartChain(kFiller), staggeredStartChain(kFiller), disksSharingAChain(3, kFiller)}) {
    D88Image image;
    ASSERT_TRUE(image.open(std::make_unique<MemoryByteSource>(hostile.bytes)));
    ASSERT_TRUE(image.selectDisk(0));
    ReferenceReader reference(hostile.bytes.data(), hostile.bytes.size());
    reference.select(0);
    readLikeTheTools(image, reference, hostile, "disk 0", 16);
    EXPECT_LE(D88ImageProbe::recordsRead(image), reachableRecords(hostile.bytes) +
                                                     D88Image::kLongWalkRecords +
                                                     readsBesideTheIndex(hostile, 16));
  }
}

// The directory of one disk read as d88extract reads it from four chains over the same bytes:
// the walk asked is long but ends by a count, so it is indexed alone, and no other walk of the
// disk, though theirs are long too, is read.
TEST_F(HostileImageTest, ALongWalkThatACountEndsIsIndexedAlone) {
  HostileImage hostile;
  ASSERT_TRUE(hostileShape("overlap", std::size_t{1} << 20, &hostile));
  D88Image image;
  ASSERT_TRUE(image.open(std::make_unique<MemoryByteSource>(hostile.bytes)));
  ASSERT_TRUE(image.selectDisk(0));
  ReferenceReader reference(hostile.bytes.data(), hostile.bytes.size());
  reference.select(0);
  Bytes directory(kDirectorySize, 0);
  std::vector<uint8_t> want;
  ASSERT_EQ(image.readSectors(kDirectoryTrack, 0, 1, 1, kSizeCode, directory.data(),
                              static_cast<int32_t>(kDirectorySize)),
            reference.readSectors(kDirectoryTrack, 0, 1, 1, kSizeCode,
                                  static_cast<int32_t>(kDirectorySize), &want));
  ASSERT_TRUE(D88ImageProbe::indexMade(image));
  // The look down the walk, then the index of it alone: twice a walk that a count ends.
  EXPECT_LE(D88ImageProbe::recordsRead(image), uint64_t{2} * D88Image::kLongWalkRecords);
  EXPECT_GT(reachableRecords(hostile.bytes), uint64_t{4} * D88Image::kLongWalkRecords);
}

TEST_F(HostileImageTest, ListingsOverRecordsAtEveryByteReadOnlyTheirOwn) {
  // 16 tracks start at 16 bytes one after another over 64 KiB of zeros: records of 16 bytes,
  // count 0, a track at each byte, walked to the end by readTrackIds.
  constexpr int kTracks = 16;
  constexpr std::size_t kZeros = 64 * 1024;
  Disk disk;
  for (int t = 0; t < kTracks; ++t) {
    disk.trackOffsetOverrides[t] = static_cast<uint32_t>(kDiskHeaderSize + t);
  }
  disk.diskSizeField = 0xFFFFFF;
  Bytes bytes = buildImage({disk});
  bytes.resize(bytes.size() + kZeros, 0);
  auto log = std::make_shared<SourceLog>();
  log->bytes = bytes;
  D88Image image;
  ASSERT_TRUE(image.open(loggingSource(log)));
  ASSERT_TRUE(image.selectDisk(0));
  ReferenceReader reference(bytes.data(), bytes.size());
  reference.select(0);
  constexpr int32_t kLength = 4 * 5000;
  for (int pass = 0; pass < 2; ++pass) {
    for (int t = 0; t < kTracks; ++t) {
      Bytes ids(kLength, 0);
      std::vector<uint8_t> want;
      const int listed = image.readTrackIds(t, ids.data(), kLength);
      ASSERT_EQ(listed, reference.readTrackIds(t, kLength, &want)) << t;
      ASSERT_GT(listed, 4 * 4000) << t;
    }
  }
  // Each listing reads its own records: kLength / 4 at most, of 16 bytes each.
  EXPECT_LE(D88ImageProbe::recordsRead(image), uint64_t{2} * kTracks * (kLength / 4));
  EXPECT_LE(log->bytesRead, uint64_t{2} * kTracks * (kLength / 4) * kSectorHeaderSize +
                                kTracks * D88Image::kWalkWindowBytes * 2);
}

TEST_F(HostileImageTest, AListingOfSectorsWithDataReadsTheirHeadersAlone) {
  // Track 0 of a disk of this layout: five records of 1,024 bytes, each a long step from the
  // last, so no window of headers is read for them.
  Bytes bytes = buildImage({toolDisk({}, 3)});
  auto log = std::make_shared<SourceLog>();
  log->bytes = bytes;
  D88Image image;
  ASSERT_TRUE(image.open(loggingSource(log)));
  ASSERT_TRUE(image.selectDisk(0));
  const uint64_t before = log->bytesRead;
  Bytes ids(4 * 16, 0);
  ASSERT_EQ(image.readTrackIds(0, ids.data(), static_cast<int32_t>(ids.size())), 4 * 5);
  EXPECT_EQ(log->bytesRead - before, 5 * kSectorHeaderSize);
}

// A long walk whose last header the end of the image cuts short, by any number of bytes,
// after more records than the index reads at once: the walk ends there, though the bytes it
// lacks would make it the sector asked for, and the index reads no more of it.
TEST_F(HostileImageTest, HeaderCutShortEndsALongWalk) {
  constexpr int kFiller = 5000;  // 80,000 bytes: more than a block
  // Track 0's sector 1, count 5, 1,024 bytes of data.
  const uint8_t kLast[kSectorHeaderSize] = {0, 0, 1, kSizeCode, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4};
  for (std::size_t kept = 1; kept < kSectorHeaderSize; ++kept) {
    SCOPED_TRACE(kept);
    Disk disk;
    disk.diskSizeField = 0xFFFFFFFF;
    disk.trackOffsetOverrides[0] = static_cast<uint32_t>(kDiskHeaderSize);
    Bytes bytes = disk.build();
    bytes.resize(kDiskHeaderSize);
    for (int i = 0; i < kFiller; ++i) {
      const Bytes filler(kSectorHeaderSize - 2, 0xFF);  // ID FF FF FF FF, count 65,535
      bytes.insert(bytes.end(), filler.begin(), filler.end());
      bytes.insert(bytes.end(), {0, 0});  // no data
    }
    bytes.insert(bytes.end(), kLast, kLast + kept);
    D88Image image;
    ASSERT_TRUE(image.open(std::make_unique<MemoryByteSource>(bytes)));
    ASSERT_TRUE(image.selectDisk(0));
    ReferenceReader reference(bytes.data(), bytes.size());
    reference.select(0);
    D88Image::SectorMarks marks{};
    EXPECT_FALSE(reference.readSectorMarks(0, 0, 0, 1, kSizeCode, &marks));
    EXPECT_FALSE(image.readSectorMarks(0, 0, 0, 1, kSizeCode, &marks));
    EXPECT_TRUE(D88ImageProbe::indexMade(image));
    EXPECT_EQ(D88ImageProbe::indexRecordsRead(image), static_cast<uint64_t>(kFiller));
  }
}

// A long walk that its own count or a count of 0 ends: the index reads no record after it,
// and finds no sector there; with neither, it reads to the end of the image.
TEST_F(HostileImageTest, ALongWalkIsReadToWhereItEndsAndNoFurther) {
  constexpr uint16_t kRecords = 5000;  // the filler before track 0's sector 1
  struct Case {
    const char* name;
    std::size_t at;  // the record that ends the walk, or kRecords
    uint16_t count;  // its count
    uint64_t read;   // the records the index reads
  };
  const Case cases[] = {
      {"its count", 3999, 4000, 4000},
      {"a count of 0", 4500, 0, 4501},
      {"the end of the image", kRecords, 0xFFFF, kRecords + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SectorRecord> records(kRecords, sectorRecord(0xFF, 0xFF, 0xFF, 0xFF, 0xFFFF, {}));
    records.push_back(sectorRecord(0, 0, 1, kSizeCode, 0xFFFF, Bytes(kSectorSize, 1)));
    if (c.at < kRecords) records[c.at].sectorCount = c.count;
    TrackZeroImage one(records);
    ASSERT_TRUE(one.opened);
    Bytes got(kSectorSize, 0);
    std::vector<uint8_t> want;
    const int expected = one.reference.readSector(0, 0, 0, 1, kSizeCode, kSectorSize, &want);
    EXPECT_EQ(expected, c.at < kRecords ? 0 : static_cast<int>(kSectorSize));
    EXPECT_EQ(one.image.readSector(0, 0, 0, 1, kSizeCode, got.data(), kSectorSize), expected);
    EXPECT_EQ(D88ImageProbe::indexRecordsRead(one.image), c.read);
  }
}

// Headers that the end of the index's first block cuts, by every number of bytes from 0 to 15:
// each is read whole, its successor found from its own data size, as the reference reads them.
TEST_F(HostileImageTest, HeadersAcrossTheEndOfABlockReadAsTheReference) {
  // The block starts at the start of track 0's horizon; the walk's first records, all of 16
  // bytes but the last, which holds `past` bytes of data, put the header after them 16 - past
  // bytes before the block's end.
  constexpr std::size_t kBlockStart =
      kDiskHeaderSize / WalkIndex::kHorizonBytes * WalkIndex::kHorizonBytes;
  constexpr std::size_t kWhole =
      (kBlockStart + D88Image::kIndexBlockBytes - kDiskHeaderSize) / kSectorHeaderSize - 1;
  constexpr int kSectors = 3;
  for (std::size_t past = 0; past < kSectorHeaderSize; ++past) {
    SCOPED_TRACE(past);
    std::vector<SectorRecord> records(kWhole, sectorRecord(0xFF, 0xFF, 0xFF, 0xFF, 0xFFFF, {}));
    records.back().data.assign(past, 0xEE);
    // Sector 1 across the block's end, its data size above 255, then sectors 2 and 3.
    for (int r = 1; r <= kSectors; ++r) {
      records.push_back(sectorRecord(0, 0, static_cast<uint8_t>(r), kSizeCode, 0xFFFF,
                                     Bytes(kSectorSize, static_cast<uint8_t>(r))));
    }
    TrackZeroImage one(records);
    ASSERT_TRUE(one.opened);
    for (int32_t r = 1; r <= kSectors + 1; ++r) {
      Bytes got(kSectorSize, 0);
      std::vector<uint8_t> want;
      const int count = one.image.readSector(0, 0, 0, r, kSizeCode, got.data(), kSectorSize);
      ASSERT_EQ(count, one.reference.readSector(0, 0, 0, r, kSizeCode, kSectorSize, &want)) << r;
      got.resize(static_cast<std::size_t>(count));
      EXPECT_EQ(got, want) << r;
      EXPECT_EQ(count, r <= kSectors ? static_cast<int>(kSectorSize) : 0) << r;
    }
    EXPECT_EQ(D88ImageProbe::indexRecordsRead(one.image), kWhole + kSectors);
  }
}

// The index's own cost on shapes made against it, every read answered by it: each header read
// once, walks looked at and moved in proportion to the tracks, and at most
// kIndexBytesPerTrack bytes a track whatever the records (four chains over the same bytes, a
// record every 4 bytes, keep nothing a record).
TEST_F(HostileImageTest, IndexCostsInProportionToRecordsAndTracks) {
  struct Case {
    const char* name;
    Bytes bytes;
    int tracks;  // distinct track starts with their cylinder and head
  };
  std::vector<Case> cases;
  cases.push_back({"staggered", staggeredStartChain(3000).bytes, kTrackCount});
  cases.push_back({"spine", spineWithHeads(64, 11000).bytes, 64 * kTrackCount});
  cases.push_back({"front-started chain", frontStartedChain(64, 3000).bytes, 64 * kTrackCount});
  cases.push_back(
      {"four overlapping chains", fourOverlappingChains(64, 40000).bytes, 64 * kTrackCount});
  // 64 disks leading into one chain of records of track 0's (C, H), R 1 and N 3: 64 walks
  // look for each R in every one of them until one is found.
  HostileImage disks = disksSharingAChain(64, 20000);
  const std::size_t chain = 64 * kDiskHeaderSize;
  for (std::size_t at = chain; at < chain + 20000 * kSectorHeaderSize; at += kSectorHeaderSize) {
    disks.bytes[at] = disks.bytes[at + 1] = 0;
    disks.bytes[at + 2] = 1;
    disks.bytes[at + 3] = kSizeCode;
  }
  cases.push_back({"disks on one chain of track 0's sectors", disks.bytes, 64 * kTrackCount});
  // Track 0 at the first of 3,000 records; tracks 1 to 163 at one-record chains in front of
  // them, the later ones first, track t's leading to the record t - 1 records in: each track
  // meets the group of those before, larger than its own, and made later.
  {
    constexpr int kSpine = 3000;
    const std::size_t spine = kDiskHeaderSize + kSectorHeaderSize * kTrackCount;
    Disk disk;
    disk.diskSizeField = 0xFFFFFF;
    disk.trackOffsetOverrides[0] = static_cast<uint32_t>(spine);
    Bytes bytes = disk.build();
    bytes.resize(spine + kSectorHeaderSize * kSpine, 0xFF);
    for (int t = 1; t < kTrackCount; ++t) {
      const std::size_t head =
          kDiskHeaderSize + kSectorHeaderSize * static_cast<std::size_t>(kTrackCount - t);
      disk.trackOffsetOverrides[t] = static_cast<uint32_t>(head);
      const std::size_t size =
          spine + kSectorHeaderSize * static_cast<std::size_t>(t - 1) - head - kSectorHeaderSize;
      bytes[head + 14] = static_cast<uint8_t>(size);
      bytes[head + 15] = static_cast<uint8_t>(size >> 8);
    }
    for (std::size_t at = spine; at < bytes.size(); at += kSectorHeaderSize) {
      bytes[at + 14] = bytes[at + 15] = 0;
    }
    const Bytes header = disk.build();
    std::copy(header.begin(), header.begin() + kDiskHeaderSize, bytes.begin());
    cases.push_back({"heads in front of the chain", bytes, kTrackCount});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D88Image image;
    ASSERT_TRUE(openWithIndexAtOnce(c.bytes, &image));
    uint8_t sector[kSectorSize];
    image.readSector(0, 0, 0, 1, kSizeCode, sector, static_cast<int32_t>(kSectorSize));
    ASSERT_TRUE(D88ImageProbe::indexMade(image));
    // Another track, then another disk's: the index made again for the disk, then for all; the
    // headers read in all at most those of three passes (and one a read).
    image.readSector(1, 0, 1, 1, kSizeCode, sector, static_cast<int32_t>(kSectorSize));
    ASSERT_TRUE(image.selectDisk(image.getDiskCount() - 1));
    image.readSector(2, 1, 0, 1, kSizeCode, sector, static_cast<int32_t>(kSectorSize));
    // Each record the walks reach read once a pass, and those after a meeting of two groups
    // inside a horizon again, at most kRereadRecordsPerStart for each start (four chains over
    // the same bytes: four records each 16 bytes).
    const uint64_t rereads = WalkIndex::kRereadRecordsPerStart * static_cast<uint64_t>(c.tracks);
    EXPECT_LE(D88ImageProbe::recordsRead(image), 3 * (c.bytes.size() / 4 + rereads) + 3);
    EXPECT_LE(D88ImageProbe::indexRecordsRead(image), reachableRecords(c.bytes) + rereads);
    EXPECT_LE(D88ImageProbe::indexRecordsRead(image), c.bytes.size() / 4 + rereads);
    EXPECT_GE(D88ImageProbe::indexRecordsRead(image), uint64_t{3000});  // the walks are long
    // Here walks join a group one start at a time, each moved once into the larger group,
    // and a record of a sector number is looked at for the walks of its cylinder and head only
    // until they have all found it: a few steps a walk.
    EXPECT_LE(D88ImageProbe::indexWalkSteps(image), uint64_t{4} * c.tracks);
    EXPECT_LE(D88ImageProbe::indexBytes(image),
              D88Image::kIndexBlockBytes +
                  D88Image::kIndexBytesPerTrack * static_cast<std::size_t>(c.tracks));
  }
}

TEST_F(HostileImageTest, ReadsOfEveryDiskToldMakeTheIndexInOnePass) {
  // Four chains over the same bytes, the tracks of 8 disks on them: a walk, then the disk's,
  // then every disk's would read the records more than twice over.
  const HostileImage hostile = fourOverlappingChains(8, 20000);
  const Bytes& bytes = hostile.bytes;
  constexpr int32_t kLength = static_cast<int32_t>(kSectorSize);
  ReferenceReader reference(bytes.data(), bytes.size());
  D88Image told;
  D88Image untold;
  ASSERT_TRUE(told.open(std::make_unique<MemoryByteSource>(bytes)));
  ASSERT_TRUE(untold.open(std::make_unique<MemoryByteSource>(bytes)));
  told.expectReadsOfEveryDisk();
  std::vector<uint8_t> want;
  for (D88Image* image : {&told, &untold}) D88ImageProbe::setScannedRecords(image, 0);
  struct Read {
    int32_t disk;
    int32_t track;
  };
  for (const Read& read : {Read{0, 0}, Read{0, 1}, Read{7, 2}, Read{3, 163}}) {
    reference.select(read.disk);
    const int32_t c = read.track / 2;
    const int32_t h = read.track % 2;
    for (int32_t r = 0; r < 3; ++r) {
      const int32_t expected = reference.readSectors(read.track, c, h, r, 0, kLength, &want);
      for (D88Image* image : {&told, &untold}) {
        ASSERT_TRUE(image->selectDisk(read.disk));
        uint8_t sector[kSectorSize];
        EXPECT_EQ(image->readSector(read.track, c, h, r, 0, sector, kLength), expected)
            << read.disk << " " << read.track << " " << r;
      }
    }
  }
  const uint64_t onePass = reachableRecords(bytes);
  EXPECT_GT(onePass, uint64_t{20000});
  EXPECT_LE(D88ImageProbe::recordsRead(told), onePass + 12);
  EXPECT_GT(D88ImageProbe::recordsRead(untold), 2 * onePass);
  // Open again, it is not told.
  ASSERT_TRUE(told.open(std::make_unique<MemoryByteSource>(bytes)));
  D88ImageProbe::setScannedRecords(&told, 0);
  for (const Read& read : {Read{0, 0}, Read{0, 1}, Read{7, 2}}) {
    ASSERT_TRUE(told.selectDisk(read.disk));
    uint8_t sector[kSectorSize];
    told.readSector(read.track, read.track / 2, read.track % 2, 1, 0, sector, kLength);
  }
  EXPECT_GT(D88ImageProbe::recordsRead(told), 2 * onePass);
}

}  // namespace
}  // namespace d88extract::test
