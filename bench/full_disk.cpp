#include "bench/full_disk.h"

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

// Files named PREFIX00, PREFIX01, ... of the given lengths in sectors, one after another from
// track index 2, sector 1.
std::vector<d88extract::test::DirEntry> consecutiveEntries(const char* prefix,
                                                           const std::vector<int>& lengths) {
  std::vector<d88extract::test::DirEntry> entries;
  int next = 0;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    d88extract::test::DirEntry entry;
    entry.name = std::string(prefix) + (i < 10 ? "0" : "") + std::to_string(i);
    place(next, &entry.startTrack, &entry.startSector);
    place(next + lengths[i] - 1, &entry.endTrack, &entry.endSector);
    entries.push_back(entry);
    next += lengths[i];
  }
  return entries;
}

// The chain disk's sector count in every record: the most there is.
constexpr uint16_t kChainRecords = 65535;
// An ID no read of the tool asks for: the tool reads N 3 only.
constexpr uint8_t kFillerId = 0xFF;

}  // namespace

std::vector<d88extract::test::DirEntry> chainDiskEntries() {
  // One sector each, but for the last two, which take two: 42 sectors in all.
  std::vector<int> lengths;
  for (int i = 0; i < kChainFileCount; ++i) lengths.push_back(i + 2 < kChainFileCount ? 1 : 2);
  return consecutiveEntries("CHAIN", lengths);
}

d88extract::test::Disk chainDisk(int fillerRecords) {
  using d88extract::test::SectorRecord;
  std::vector<SectorRecord> chain;
  SectorRecord filler;
  filler.c = kFillerId;
  filler.h = kFillerId;
  filler.r = kFillerId;
  filler.n = kFillerId;
  filler.sectorCount = kChainRecords;
  chain.assign(static_cast<std::size_t>(fillerRecords), filler);
  const std::vector<SectorRecord> directory =
      d88extract::test::directoryTrack(d88extract::test::encodeDirectory(chainDiskEntries()));
  for (SectorRecord record : directory) {
    record.sectorCount = kChainRecords;
    chain.push_back(record);
  }
  for (int position = 0; position < kChainFileSectors; ++position) {
    uint8_t track = 0;
    uint8_t sector = 0;
    place(position, &track, &sector);
    // The file sectors hold what a tool-layout disk holds there.
    SectorRecord record = d88extract::test::standardTrack(track)[sector - 1];
    record.sectorCount = kChainRecords;
    chain.push_back(record);
  }
  // The record at the index that the count of 65,535 makes the last says 1 instead, so no
  // record ends the walk: only the end of the file does.
  if (chain.size() >= kChainRecords) chain[kChainRecords - 1].sectorCount = 1;
  d88extract::test::Disk disk;
  disk.name = "CHAINDISK";
  disk.tracks[0] = chain;
  for (int t = 1; t < kTrackCount; ++t) {
    disk.trackOffsetOverrides[t] = static_cast<uint32_t>(d88extract::test::kDiskHeaderSize);
  }
  return disk;
}

std::vector<d88extract::test::DirEntry> fullDiskEntries() {
  // Lengths from 8 to 32 sectors; the last file takes what is left, so the disk is full.
  std::vector<int> lengths;
  int used = 0;
  for (int i = 0; i + 1 < kFullDiskFileCount; ++i) {
    lengths.push_back(kShortestFile + (i * 13) % kLengthSpread);
    used += lengths.back();
  }
  lengths.push_back(kFileSectors - used);
  return consecutiveEntries("FILE", lengths);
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

std::vector<std::size_t> fileDataOffsets(const d88extract::test::DirEntry& entry) {
  std::vector<std::size_t> offsets;
  int track = entry.startTrack;
  int r = entry.startSector;
  for (;;) {
    offsets.push_back(sectorDataOffset(track, r));
    if (track == entry.endTrack && r == entry.endSector) break;
    d88extract::test::nextToolSector(&track, &r);
  }
  return offsets;
}

}  // namespace d88extract::bench
