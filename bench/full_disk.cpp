#include "bench/full_disk.h"

#include <cstdio>
#include <string>

namespace benchdisk {
namespace {

using testimage::kSectorsPerTrack;
using testimage::kTrackCount;

constexpr int kFileSectors = (kTrackCount - kFirstFileTrack) * kSectorsPerTrack;
constexpr int kShortestFile = 8;  // sectors
constexpr int kLengthSpread = 25;
constexpr std::size_t kRecordSize = testimage::kSectorHeaderSize + testimage::kSectorSize;

// The track index and sector number of the sector `position` sectors after track 2, sector 1.
void place(int position, uint8_t* track, uint8_t* sector) {
  *track = static_cast<uint8_t>(kFirstFileTrack + position / kSectorsPerTrack);
  *sector = static_cast<uint8_t>(1 + position % kSectorsPerTrack);
}

}  // namespace

std::vector<testimage::DirEntry> fullDiskEntries() {
  std::vector<testimage::DirEntry> entries;
  int next = 0;
  for (int i = 0; i < kFullDiskFileCount; ++i) {
    // Lengths from 8 to 32 sectors; the last file takes what is left, so the disk is full.
    const int length =
        i + 1 < kFullDiskFileCount ? kShortestFile + (i * 13) % kLengthSpread : kFileSectors - next;
    char name[16];
    std::snprintf(name, sizeof name, "FILE%02d", i);
    testimage::DirEntry entry;
    entry.name = name;
    place(next, &entry.startTrack, &entry.startSector);
    place(next + length - 1, &entry.endTrack, &entry.endSector);
    entries.push_back(entry);
    next += length;
  }
  return entries;
}

testimage::Disk fullDisk() {
  testimage::Disk disk = testimage::toolDisk(fullDiskEntries(), kTrackCount);
  disk.name = "FULLDISK";
  return disk;
}

testimage::Disk headerOnlyDisk() {
  testimage::Disk disk;
  disk.name = "EMPTY";
  return disk;
}

std::size_t sectorDataOffset(int track, int r) {
  return testimage::kDiskHeaderSize +
         (static_cast<std::size_t>(track) * kSectorsPerTrack + static_cast<std::size_t>(r - 1)) *
             kRecordSize +
         testimage::kSectorHeaderSize;
}

}  // namespace benchdisk
