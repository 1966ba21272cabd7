// Writes the seed images the fuzz targets start from (tests/seed_images.h) into the directory
// given.

#include <cstdio>
#include <filesystem>

#include "tests/support/seed_images.h"

using d88extract::test::SeedImage;
using d88extract::test::seedImages;
using d88extract::test::writeFile;

// Exits with 2 on a wrong argument count and 1 when the directory cannot be made.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argc > 0 ? argv[0] : "make_fuzz_seeds");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = argv[1];
  std::error_code failed;
  // Deletes the whole tree at the given path, not just old seeds, so the argument must name a
  // directory kept for this output.
  fs::remove_all(dir, failed);
  fs::create_directories(dir, failed);
  if (failed) {
    std::fprintf(stderr, "cannot make %s\n", argv[1]);
    return 1;
  }
  // Seed names must differ, or two images would share one path.
  for (const SeedImage& seed : seedImages()) writeFile((dir / seed.name).string(), seed.bytes);
  return 0;
}
