#include "tests/support/seed_images.h"

#include <algorithm>
#include <string>

namespace d88extract::test {
namespace {

constexpr int kSmallTrackCount = 4;

Bytes cut(Bytes bytes, std::size_t size) {
  bytes.resize(std::min(bytes.size(), size));
  return bytes;
}

uint32_t sizeOf(const Disk& disk) { return static_cast<uint32_t>(disk.build().size()); }

}  // namespace

std::vector<SeedImage> seedImages() {
  std::vector<SeedImage> seeds;
  const std::vector<DirEntry> files = {
      {"README", 2, 1, 2, 1},    // one sector
      {"GAME", 2, 2, 3, 5},      // from track 2 into track 3
      {"DATA.BIN", 3, 1, 3, 3},  // three sectors, an 8-byte name
  };
  const Disk basic = toolDisk(files, kSmallTrackCount);
  seeds.push_back({"layout-basic", buildImage({basic})});
  seeds.push_back({"layout-empty-directory", buildImage({toolDisk({}, 2)})});
  seeds.push_back(
      {"layout-no-end-marker",
       buildImage({toolDisk(std::vector<DirEntry>(kSlotCount - 1, {"F", 2, 1, 2, 1}), 3)})});
  seeds.push_back({"layout-two-disks", buildImage({basic, toolDisk({{"OTHER", 2, 1, 2, 2}}, 3)})});

  // Sizes: zero, negative, past the fixed file buffer, past the last track.
  seeds.push_back({"sizes", buildImage({toolDisk({{"ZERO", 3, 2, 3, 1},
                                                  {"BACK", 3, 1, 1, 5},
                                                  {"BIG", 2, 1, 0xA3, 5},
                                                  {"HUGE", 0, 0, 0xFF, 0xFF},
                                                  {"FAR", 0xA4, 1, 0xA4, 2},
                                                  {"SAME", 2, 1, 2, 1},
                                                  {"SAME", 2, 1, 3, 5}},
                                                 kSmallTrackCount)})});

  // Names that must not be written, the image's own name, bytes outside ASCII.
  seeds.push_back({"names", buildImage({toolDisk({{"..", 2, 1, 2, 1},
                                                  {".", 2, 1, 2, 1},
                                                  {"...", 2, 1, 2, 1},
                                                  {"a/b", 2, 1, 2, 1},
                                                  {"a\\b", 2, 1, 2, 1},
                                                  {"c:d", 2, 1, 2, 1},
                                                  {"", 2, 1, 2, 1},
                                                  {" X", 2, 1, 2, 1},
                                                  {"DISK.D88", 2, 1, 2, 2},
                                                  {"A\nB", 2, 1, 2, 1},
                                                  {"\xB1\xB2\x83\x41", 2, 1, 2, 1},
                                                  {std::string("AB\0CD", 5), 2, 1, 2, 1},
                                                  {"/", 2, 1, 2, 1}},
                                                 kSmallTrackCount)})});

  Disk noDirectory = basic;
  noDirectory.tracks.erase(kDirectoryTrack);
  seeds.push_back({"missing-directory-track", buildImage({noDirectory})});
  Disk missingTrack = basic;
  missingTrack.tracks.erase(3);
  seeds.push_back({"missing-file-track", buildImage({missingTrack})});
  Disk fewDirectorySectors = basic;
  fewDirectorySectors.tracks[kDirectoryTrack].resize(2);
  seeds.push_back({"short-directory-track", buildImage({fewDirectorySectors})});

  Disk shortData = basic;
  shortData.tracks[2][1].data.resize(500);
  shortData.tracks[3][0].data.resize(0);
  seeds.push_back({"short-data", buildImage({shortData})});
  Disk claimsMore = basic;
  claimsMore.tracks[3].back().dataSizeField = 0xFFFF;  // the last record: the file ends first
  seeds.push_back({"data-size-past-end", buildImage({claimsMore})});

  Disk wrongN = basic;
  for (SectorRecord& record : wrongN.tracks[2]) record.n = 2;
  wrongN.tracks[3][2].n = 0;
  wrongN.tracks[3][3].n = 23;
  seeds.push_back({"wrong-size-code", buildImage({wrongN})});

  Disk countZero = basic;
  countZero.tracks[2][0].sectorCount = 0;
  countZero.tracks[kDirectoryTrack][3].sectorCount = 0;
  seeds.push_back({"count-zero", buildImage({countZero})});
  Disk countOne = basic;
  for (SectorRecord& record : countOne.tracks[3]) record.sectorCount = 1;
  seeds.push_back({"count-one", buildImage({countOne})});

  // Many small records on one track, as readTrackIds lists them.
  Disk manyRecords;
  manyRecords.name = "MANY";
  for (int i = 0; i < 40; ++i) {
    SectorRecord record;
    record.r = static_cast<uint8_t>(i + 1);
    record.n = static_cast<uint8_t>(i % 4);
    record.sectorCount = 16;
    record.data.assign(static_cast<std::size_t>(i % 7) * 3, static_cast<uint8_t>(i));
    manyRecords.tracks[0].push_back(record);
  }
  manyRecords.tracks[1] = manyRecords.tracks[0];
  manyRecords.tracks[1][5] = manyRecords.tracks[1][2];  // the same ID twice
  seeds.push_back({"many-records", buildImage({manyRecords})});

  // Larger than the reader's stream buffer, so that walks run past the end of a full buffer:
  // a disk of 30 tracks with files across many of them, and one long track of 150 records.
  seeds.push_back(
      {"layout-wide",
       buildImage({toolDisk({{"LONG", 2, 1, 28, 5}, {"TAIL", 25, 3, 29, 5}, {"PAST", 27, 1, 33, 5}},
                            30)})});
  Disk longTrack = toolDisk({{"ALL", 2, 1, 2, 5}}, 3);
  longTrack.tracks[2].clear();
  for (int i = 0; i < 150; ++i) {
    SectorRecord record;
    record.c = 1;
    record.r = static_cast<uint8_t>(i % 5 == 4 ? 1 + i / 30 : 100 + i);
    record.sectorCount = 150;
    record.data.assign(kSectorSize, static_cast<uint8_t>(i));
    longTrack.tracks[2].push_back(record);
  }
  seeds.push_back({"long-track", buildImage({longTrack})});

  const Bytes basicBytes = buildImage({basic});
  seeds.push_back({"truncated-in-header", cut(basicBytes, kDiskHeaderSize - 88)});
  seeds.push_back({"truncated-in-record-header", cut(basicBytes, kDiskHeaderSize + 9)});
  seeds.push_back(
      {"truncated-in-data", cut(basicBytes, kDiskHeaderSize + kSectorHeaderSize + 500)});
  seeds.push_back({"truncated-in-directory",
                   cut(basicBytes, kDiskHeaderSize + 5 * (kSectorHeaderSize + kSectorSize) +
                                       2 * kSectorHeaderSize + kSectorSize)});
  seeds.push_back({"truncated-in-file", cut(basicBytes, basicBytes.size() - 3000)});

  // More disks than the reader keeps: header-only disks after one of the tool's.
  std::vector<Disk> many = {toolDisk(files, 3)};
  for (int i = 0; i < 70; ++i) {
    Disk empty;
    empty.name = "EMPTY" + std::to_string(i);
    empty.mediaType = static_cast<uint8_t>(i * 16);
    many.push_back(empty);
  }
  seeds.push_back({"many-disks", buildImage(many)});
  Disk sizeZero = toolDisk(files, 3);
  sizeZero.diskSizeField = 0;  // every disk starts at offset 0
  seeds.push_back({"disk-size-zero", buildImage({sizeZero})});
  Disk sizeHuge = basic;
  sizeHuge.diskSizeField = 0xFFFFFFFF;  // the next disk wraps round to the start
  seeds.push_back({"disk-size-huge", buildImage({sizeHuge, basic})});
  Disk sizeSmall = basic;
  sizeSmall.diskSizeField = sizeOf(basic) / 2;  // later tracks lie past the disk's end
  seeds.push_back({"disk-size-small", buildImage({sizeSmall})});

  // Track offsets equal to the disk size (accepted: the next disk's header is read as records)
  // and just above it (refused), pointing into the header, and all tracks at one offset.
  Disk atEnd = basic;
  atEnd.trackOffsetOverrides[2] = sizeOf(basic);
  atEnd.trackOffsetOverrides[3] = sizeOf(basic) + 1;
  seeds.push_back({"track-offset-at-disk-size", buildImage({atEnd, basic})});
  Disk intoHeader = basic;
  intoHeader.trackOffsetOverrides[2] = 16;
  intoHeader.trackOffsetOverrides[3] = 0xFFFFFFF0;
  seeds.push_back({"track-offset-odd", buildImage({intoHeader})});
  Disk shared = basic;
  for (int t = 0; t < kTrackCount; ++t) {
    if (t != kDirectoryTrack)
      shared.trackOffsetOverrides[t] = static_cast<uint32_t>(kDiskHeaderSize);
  }
  seeds.push_back({"tracks-share-one-offset", buildImage({shared})});

  // Sector marks: error statuses (0xB0, 0xA0; 0x10 is none), deleted-data marks, a first
  // record without error before a second of the same ID with one, an error where a file is
  // cut short, and an error on the directory track.
  Disk marks = toolDisk({{"CLEAN", 2, 1, 2, 1},
                         {"ERROR", 2, 1, 2, 3},
                         {"DELETED", 2, 3, 2, 3},
                         {"CROSS", 2, 4, 3, 5},
                         {"SHORTERR", 3, 5, 4, 2},
                         {"DDAM", 3, 1, 3, 1}},
                        kSmallTrackCount);
  marks.tracks[2][1].status = 0xB0;
  marks.tracks[2][2].deletedMark = 0x01;
  marks.tracks[2][2].status = 0x10;
  SectorRecord repeated = marks.tracks[2][0];
  repeated.status = 0xB0;
  repeated.deletedMark = 0x01;
  marks.tracks[2].insert(marks.tracks[2].begin() + 1, repeated);
  for (SectorRecord& record : marks.tracks[2]) record.sectorCount = 6;
  marks.tracks[3][0].status = 0x10;
  marks.tracks[3][3].status = 0xA0;
  marks.tracks[3][3].deletedMark = 0xFF;
  marks.tracks[3][4].status = 0xB0;
  marks.tracks[kDirectoryTrack][2].status = 0xB0;
  seeds.push_back({"sector-marks", buildImage({marks})});

  // Disks of other layouts: track 1 of sixteen 256-byte sectors, interleaved; track 1 in
  // this layout's five sectors, out of order; no track at all; and a header no D88 writer
  // gives.
  Disk small = toolDisk(files, kSmallTrackCount);
  small.tracks[kDirectoryTrack].clear();
  for (int i = 0; i < 16; ++i) {
    SectorRecord record;
    record.h = 1;
    record.r = static_cast<uint8_t>(1 + (i * 5) % 16);
    record.n = 1;
    record.sectorCount = 16;
    record.data.assign(256, static_cast<uint8_t>(0xFF - i));
    small.tracks[kDirectoryTrack].push_back(record);
  }
  seeds.push_back({"other-layout", buildImage({small})});
  Disk shuffled = basic;
  std::vector<SectorRecord>& directory = shuffled.tracks[kDirectoryTrack];
  std::swap(directory[0], directory[2]);
  std::swap(directory[1], directory[4]);
  seeds.push_back({"directory-out-of-order", buildImage({shuffled})});
  Disk unformatted;
  unformatted.name = "BLANK";
  seeds.push_back({"unformatted", buildImage({unformatted})});
  Disk otherMedia = basic;
  otherMedia.mediaType = 0x50;
  seeds.push_back({"not-d88-media-type", buildImage({otherMedia})});

  return seeds;
}

}  // namespace d88extract::test
