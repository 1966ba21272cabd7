#ifndef D88EXTRACT_TESTS_SUPPORT_HOSTILE_IMAGES_H_
#define D88EXTRACT_TESTS_SUPPORT_HOSTILE_IMAGES_H_

// Images made against the reader's time: long record chains that every track walks, disks that
// all lead into one chain, sectors stored far from where they are read. Each holds a directory
// whose files d88extract writes in full; the tests check them small, the benchmarks large.

#include <string>
#include <vector>

#include "tests/support/image_builder.h"

namespace d88extract::test {

// A disk image, the entries of its first disk's directory and the bytes of each entry's file.
struct HostileImage {
  Bytes bytes;
  std::vector<DirEntry> entries;
  std::vector<Bytes> files;
};

// All 164 track offsets lead to one chain of `filler` 16-byte records that match no sector the
// tool reads, and no record's count ends a walk before the end of the image. After them come
// the directory and sector 1 of every other track, which 163 one-sector entries name.
HostileImage sharedStartChain(int filler);
// The same chain with track index t starting at its record t: 164 starts.
HostileImage staggeredStartChain(int filler);
// `disks` disk headers back to back, each disk's tracks at +688, where the next header begins:
// the first 16 bytes of every header are a record that leads on to the next header, and the
// last header to the chain of sharedStartChain(filler). Every disk lists the same files.
HostileImage disksSharingAChain(int disks, int filler);
// A tool-layout disk of `tracks` tracks whose sectors are all one chain that every track
// offset leads to, stored so that sectors one after another in read order lie half the image
// apart; `entries` entries each run from track 0 sector 1 to the last track's sector 5.
HostileImage scatteredSectors(int tracks, int entries);
// The same files on a disk that stores its sectors in read order.
HostileImage sectorsInReadOrder(int tracks, int entries);
// `copies` copies of image's disks one after another (the files are those of the first).
HostileImage repeatedDisks(const HostileImage& image, int copies);

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_HOSTILE_IMAGES_H_
