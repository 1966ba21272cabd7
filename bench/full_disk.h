#ifndef D88EXTRACT_BENCH_FULL_DISK_H_
#define D88EXTRACT_BENCH_FULL_DISK_H_

// The disks the benchmarks run on, made with the test image builder.

#include <cstddef>
#include <vector>

#include "tests/support/image_builder.h"

namespace d88extract::bench {

constexpr int kFullDiskFileCount = 40;
constexpr int kFirstFileTrack = 2;  // track indexes 0 and 1 hold no file data

// The directory of the full disk: kFullDiskFileCount files of varied lengths, one after
// another, that fill every sector from track index 2, sector 1, to track index 163, sector 5.
std::vector<d88extract::test::DirEntry> fullDiskEntries();

// A disk in the tool's layout with all 164 track indexes and the directory of fullDiskEntries.
d88extract::test::Disk fullDisk();

// A disk of nothing but its 688-byte header: no track, a disk size of 688.
d88extract::test::Disk headerOnlyDisk();

// The disk that makes a reader walk long record chains: all 164 track offsets lead to one
// chain of fillerRecords records of 0 data bytes whose IDs match no sector the tool reads,
// followed by the directory's five sectors and the kChainFileSectors sectors of the files of
// chainDiskEntries(), from track index 2, sector 1, on, with the data a tool-layout disk
// (toolDisk) holds there. Every record says the track has 65,535
// sectors but the 65,535th, which says 1, so a walk passes all the filler before it finds any
// sector, and only the end of the file ends it.
constexpr int kChainFileSectors = 42;
constexpr int kChainFileCount = 40;
constexpr int kChainRecordsOneMiB = 65535 - 47;        // an image of 1,096,688 bytes
constexpr int kChainRecordsEightMiB = 8 * 65536 - 47;  // an image of 8,436,736 bytes
std::vector<d88extract::test::DirEntry> chainDiskEntries();
d88extract::test::Disk chainDisk(int fillerRecords);

// Where the data of sector r of track index `track` begins in the image of fullDisk() (or of
// its first copy): the builder stores the header, then every record of every track in order.
std::size_t sectorDataOffset(int track, int r);

// Where the data of each sector of entry's file begins in the image of fullDisk(), in file order:
// from its start sector to its end sector, one track after another, each sector kSectorSize
// bytes.
std::vector<std::size_t> fileDataOffsets(const d88extract::test::DirEntry& entry);

}  // namespace d88extract::bench

#endif  // D88EXTRACT_BENCH_FULL_DISK_H_
