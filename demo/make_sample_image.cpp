// Writes the sample disk image the demo runs the tool on: a disk in the tool's layout with a
// few files of different sizes, one of them crossing from one track to the next. With a second
// path, also writes there the listing the tool prints for the image.

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/image_builder.h"
#include "tests/support/listing_line.h"

int main(int argc, char** argv) {
  using namespace d88extract::test;
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s OUTPUT [LISTING]\n", argc > 0 ? argv[0] : "make_sample_image");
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
  if (argc == 3) {
    std::string listing;
    for (const DirEntry& entry : entries) {
      const int sectors = (entry.endTrack - entry.startTrack) * kSectorsPerTrack + entry.endSector -
                          entry.startSector + 1;
      listing += listingLine(entry.name, entry.startTrack, entry.startSector, entry.endTrack,
                             entry.endSector, static_cast<uint32_t>(sectors * kSectorSize));
    }
    writeFile(argv[2], Bytes(listing.begin(), listing.end()));
  }
  return 0;
}
