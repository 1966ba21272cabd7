#include "bench/full_disk.h"

#include <cstdio>
#include <string>

namespace d88extract::bench {
namespace {

using d88extract::test::kSectorsPerTrack;
using d88extract::test::kTrackCount;

constexpr int kFileSectors = (kTrackCount - kFirstFileTrack) * kSectorsPerTrack;
constexpr int kShortestFile = 8;  // sectors
constexpr int kLengthSpread = 25;
constexpr std::size_t kRecordSize =
    d88extract::test::kSectorHeaderSize + d88extract::test::kSectorSize;

// The track index and sector number of the sector `position` sectors after track 2, sector 1.
void place(int position, uint8_t* track, uint8_t* sector) {
  *track = static_cast<uint8_t>(kFirstFileTrack + position / kSectorsPerTrack);
  *sector = static_cast<uint8_t>(1 + position % kSectorsPerTrack);
}

}  // namespace

std::vector<d88extract::test::DirEntry> fullDiskEntries() {
  std::vector<d88extract::test::DirEntry> entries;
  int next = 0;
  for (int i = 0; i < kFullDiskFileCount; ++i) {
    // Lengths from 8 to 32 sectors; the last file takes what is left, so the disk is full.
    const int length =
        i + 1 < kFullDiskFileCount ? kShortestFile + (i * 13) % kLengthSpread : kFileSectors - next;
    char name[16];
    std::snprintf(name, sizeof name, "FILE%02d", i);
    d88extract::test::DirEntry entry;
    entry.name = name;
    place(next, &entry.startTrack, &entry.startSector);
    place(next + length - 1, &entry.endTrack, &entry.endSector);
    entries.push_back(entry);
    next += length;
  }
  return entries;
}

d88extract::test::Disk fullDisk() {
  d88extract::test::Disk disk = d88extract::test::toolDisk(fullDiskEntries(), kTrackCount);
  disk.name = "FULLDISK";
  return disk;
}

d88extract::test::Disk headerOnlyDisk() {
  d88extract::test::Disk disk;
  disk.name = "EMPTY";
  return disk;
}

std::size_t sectorDataOffset(int track, int r) {
  return d88extract::test::kDiskHeaderSize +
         (static_cast<std::size_t>(track) * kSectorsPerTrack + static_cast<std::size_t>(r - 1)) *
             kRecordSize +
         d88extract::test::kSectorHeaderSize;
}

}  // namespace d88extract::bench
