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
// Disks whose headers lie at the end of the image (but disk 0's), each disk's size wrapping
// round to the next, so that any track may start anywhere: `pairs` records of a spine, each
// followed by 16 bytes that are the head record of a track, or filler; every head leads to the
// next spine record, the heads of the tracks read later (disk by disk) lower in the spine, so
// that each track read joins the spine before the one read before. Every record says 65,535
// sectors, so that each walk ends at a record of its own; the directory and 163 one-sector
// files follow the spine. `disks` * 164 must be below pairs.
HostileImage spineWithHeads(int disks, int pairs);
// The same disks, the k-th track read starting k records in front of a chain of `records`
// records of count 65,535: each track read starts just in front of those read before.
HostileImage frontStartedChain(int disks, int records);
// Four chains of 16-byte records over the same `cells` cells of 16 bytes, at offsets 0, 4, 8
// and 12 of each, every record unlike its neighbours and of a count of at least 32,768; the
// tracks of `disks` disks (headers as spineWithHeads') start on them in turn, spread along
// them. No sector of the tool's layout.
HostileImage fourOverlappingChains(int disks, int cells);

// A file bomb: `entries` entries of one tool-layout disk that each read every sector of its
// 164 tracks, stored once, and `disks` disks (headers as spineWithHeads') whose track tables all
// lead to those tracks. With varied, disk d's last track starts at track d % 163's in place of
// its own, so that no two disks have one track table.
HostileImage sectorBomb(int disks, int entries, bool varied);

// The hostile shapes by name, made about `bytes` long (at least 1 MiB): "shared", "staggered",
// "disks", "scattered", "spine", "claims", "overlap", "inorder", the scattered disks' files
// stored in read order, and "bomb" and "bomb-varied", sectorBomb(64, 318, ...) whatever bytes.
// Returns false for another name.
bool hostileShape(const std::string& name, std::size_t bytes, HostileImage* out);

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_HOSTILE_IMAGES_H_
