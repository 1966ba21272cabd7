// Writes a disk image whose files d88extract does not all extract in full, for the tests of the
// batch script: one file that reads whole, one that runs past the last track (short), one
// whose first sector is on no track (unreadable), one of size 0 (empty), one whose name is not
// written (a/b), one both short and refused (c:d), and one read in full from a sector marked
// with a data error (damaged). The short file's name holds a tab, which d88ls --tsv escapes.

#include <cstdio>

#include "tests/support/image_builder.h"

int main(int argc, char** argv) {
  using namespace d88extract::test;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argc > 0 ? argv[0] : "make_faulty_image");
    return 2;
  }
  constexpr int kTracks = 8;
  Disk disk = toolDisk({{"README", 2, 1, 2, 1},      // 1,024 bytes, all there
                        {"HALF\tWAY", 6, 1, 8, 5},   // 15 sectors, 10 on tracks 6 and 7
                        {"GONE", 0x50, 1, 0x50, 2},  // 2 sectors on a track the disk lacks
                        {"ZERO", 3, 2, 3, 1},        // ends before it starts: size 0
                        {"a/b", 2, 1, 2, 1},         // reads, but the name is refused
                        {"c:d", 7, 1, 8, 1},         // both: 5 of 6 sectors, a refused name
                        {"CRC", 3, 3, 3, 4}},        // two sectors, the second with an error
                       kTracks);
  disk.name = "FAULTY";
  disk.tracks[3][3].status = 0xB0;
  writeFile(argv[1], buildImage({disk}));
  return 0;
}
