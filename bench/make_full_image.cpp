// Writes the benchmarks' full disk image to OUTPUT: 164 track indexes of five 1,024-byte
// sectors and a directory of 40 files that fill the disk. For measuring the built tool as a
// whole process (system calls, memory). With PLAN, also writes there where each file's bytes
// lie in the image, for whole_run_baseline: a line "NAME OFFSET LENGTH" for each sector of
// each file, in file order.

#include <cstdio>

#include "bench/full_disk.h"

namespace {

bool writePlan(const char* path) {
  std::FILE* plan = std::fopen(path, "w");
  if (plan == nullptr) return false;
  for (const d88extract::test::DirEntry& entry : d88extract::bench::fullDiskEntries()) {
    for (const std::size_t offset : d88extract::bench::fileDataOffsets(entry)) {
      std::fprintf(plan, "%s %zu %zu\n", entry.name.c_str(), offset, d88extract::test::kSectorSize);
    }
  }
  return std::fclose(plan) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT [PLAN]\n", argc > 0 ? argv[0] : "make_full_image");
    return 2;
  }
  d88extract::test::writeFile(argv[1],
                              d88extract::test::buildImage({d88extract::bench::fullDisk()}));
  if (argc == 3 && !writePlan(argv[2])) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
