// Writes the benchmarks' full disk image to OUTPUT: 164 track indexes of five 1,024-byte
// sectors and a directory of 40 files that fill the disk. For measuring the built tool as a
// whole process (system calls, memory).

#include <cstdio>

#include "bench/full_disk.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argc > 0 ? argv[0] : "make_full_image");
    return 2;
  }
  d88extract::test::writeFile(argv[1],
                              d88extract::test::buildImage({d88extract::bench::fullDisk()}));
  return 0;
}
