#ifndef D88EXTRACT_TESTS_SUPPORT_IMAGE_BUILDER_H_
#define D88EXTRACT_TESTS_SUPPORT_IMAGE_BUILDER_H_

// Writes D88 image files for the tests: any disk header, track and sector record, faults
// included, and disks in the tool's layout (five 1,024-byte sectors a track, an inverted
// directory on track index 1).

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "image/d88_format.h"

namespace d88extract::test {

// The container's sizes, from its one table.
using d88extract::kDiskHeaderSize;
using d88extract::kSectorHeaderSize;
using d88extract::kTrackCount;

constexpr int kSectorsPerTrack = 5;
constexpr std::size_t kSectorSize = 1024;
constexpr uint8_t kSizeCode = 3;
constexpr int kDirectoryTrack = 1;
constexpr std::size_t kDirectorySize = kSectorsPerTrack * kSectorSize;
constexpr std::size_t kSlotSize = 16;
constexpr int kSlotCount = 320;

using Bytes = std::vector<uint8_t>;

// One sector record: a 16-byte header and its data.
struct SectorRecord {
  uint8_t c = 0;
  uint8_t h = 0;
  uint8_t r = 1;
  uint8_t n = kSizeCode;
  uint16_t sectorCount = kSectorsPerTrack;
  uint8_t deletedMark = 0;  // at kDeletedMarkOffset
  uint8_t status = 0;       // at kStatusOffset
  Bytes data;
  // Written as the header's data size in place of data.size(), to fake a record that claims
  // more or less data than follows it.
  std::optional<uint16_t> dataSizeField;
};

struct Disk {
  std::string name;          // up to kDiskNameSize bytes at kDiskNameOffset; the rest stays zero
  uint8_t writeProtect = 0;  // at kWriteProtectOffset
  uint8_t mediaType = 0;
  std::map<int, std::vector<SectorRecord>> tracks;  // track index -> records, in stored order
  // Written in place of the true length (header plus all records) when set.
  std::optional<uint32_t> diskSizeField;
  // Written in place of the offset the builder computes for these track indexes.
  std::map<int, uint32_t> trackOffsetOverrides;
  // The entries of the track table that are written: fewer than 164 (160, as some writers
  // give) make the header that much shorter, so that the first track starts at
  // kTrackOffsetsOffset + kTrackOffsetSize * trackTableEntries and fills the rest of the
  // kDiskHeaderSize bytes a reader takes for it.
  int trackTableEntries = kTrackCount;
  // Header bytes written last, over everything else, by offset (a 17th name byte, the
  // reserved bytes).
  std::map<std::size_t, uint8_t> headerBytes;
  // Returns the disk's bytes: the header, then the tracks in index order.
  Bytes build() const;
};

// A record of sector (c, h, r, n) that says its track holds `count` sectors, holding data.
SectorRecord sectorRecord(uint8_t c, uint8_t h, uint8_t r, uint8_t n, uint16_t count, Bytes data);

// Returns the records one after another, each header followed by its data, as a track
// stores them.
Bytes encodeRecords(const std::vector<SectorRecord>& records);

// Returns the disks one after another.
Bytes buildImage(const std::vector<Disk>& disks);

// Returns first, then second with a disk size that wraps round to the image's start (its
// diskSizeField replaced), so that a reader finds the two by turns: 64 disks in all.
Bytes loopingImage(const Disk& first, Disk second);

// Writes bytes to path, replacing any file there; aborts the test run if that fails.
void writeFile(const std::string& path, const Bytes& bytes);
// Returns the whole content of path; empty if it cannot be read.
Bytes readFile(const std::string& path);

// The data byte at `offset` of sector r of track index `track` on a tool-layout disk: differs
// from sector to sector, so a read from the wrong place shows.
uint8_t patternByte(int track, int r, std::size_t offset);

// Five records, sectors 1 to 5, N 3, C track / 2, H track % 2, sector count 5, each holding
// 1,024 bytes of patternByte data.
std::vector<SectorRecord> standardTrack(int track);

// A directory entry as the tool reads it, before inversion.
struct DirEntry {
  std::string name;  // the 8-byte name field: padded with spaces, cut at 8 bytes
  uint8_t startTrack = 0;
  uint8_t startSector = 1;
  uint8_t endTrack = 0;
  uint8_t endSector = 1;
};

// Returns the 5,120 directory bytes as stored on the disk (every bit inverted): slot 0 unused,
// the entries from slot 1 on, and every slot after them an end marker.
Bytes encodeDirectory(const std::vector<DirEntry>& entries);

// Splits 5,120 stored directory bytes into the five records of track index 1.
std::vector<SectorRecord> directoryTrack(const Bytes& stored);

// A disk in the tool's layout: track indexes 0 to trackCount - 1 hold standardTrack data,
// except track index 1, which holds the encoded directory.
Disk toolDisk(const std::vector<DirEntry>& entries, int trackCount = kTrackCount);

// A disk of another machine named OTHER: track indexes 0 to trackCount - 1 each hold sixteen
// 256-byte sectors, numbered 1 to 16, each filled with the byte track * 16 + r.
Disk otherLayoutDisk(int trackCount);

// Returns `count` sectors of data from a tool-layout disk, starting at sector r of track index
// `track` and stepping 1 to 5 from track to track, as the tool reads a file. Stops early where
// the disk has no such sector.
Bytes sectorRun(const Disk& disk, int track, int r, int count);

// Moves (track, r) on to the sector a tool-layout file reads after it: r + 1, or after sector 5
// sector 1 of the next track index.
void nextToolSector(int* track, int* r);

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_IMAGE_BUILDER_H_
