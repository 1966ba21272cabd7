// Writes the sample disk image the demo runs the tool on: a disk in the tool's layout with a
// few files of different sizes, one of them crossing from one track to the next.

#include <cstdio>
#include <cstring>

#include "tests/image_builder.h"

int main(int argc, char** argv) {
  using namespace d88extract::test;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT\n", argc > 0 ? argv[0] : "make_sample_image");
    return 2;
  }
  const std::vector<DirEntry> entries = {
      {"README", 2, 1, 2, 1},    // one sector
      {"GAME", 2, 2, 3, 5},      // 9 sectors, from track 2 into track 3
      {"DATA.BIN", 4, 1, 4, 3},  // 3 sectors
      {"MUSIC", 5, 4, 8, 2},     // 14 sectors over four tracks
  };
  Disk disk = toolDisk(entries, 40);
  disk.name = "SAMPLE";
  const char text[] = "A sample disk for d88extract.\n";
  std::vector<uint8_t>& readme = disk.tracks[2][0].data;
  std::fill(readme.begin(), readme.end(), ' ');
  std::memcpy(readme.data(), text, sizeof text - 1);
  readme.back() = '\n';
  writeFile(argv[1], buildImage({disk}));
  return 0;
}
