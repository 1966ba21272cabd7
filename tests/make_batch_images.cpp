// Writes into FOLDER the images the batch script's tests need beside the sample and the faulty
// image: images of several disks, disks of another layout and unformatted ones, names in
// Shift_JIS, a directory of many small files and a file that is no D88 image.
//
//   two-disks.d88     disk 0: ONE, TWO; disk 1: THREE
//   blank-second.d88  disk 0: ONE; disk 1 of this layout with no file
//   other-layout.d88  one disk of sixteen 256-byte sectors a track
//   unformatted.d88   one disk with no track
//   mixed.d88         disk 0: ONE; disk 1 of sixteen 256-byte sectors a track
//   all-other.d88     two disks of sixteen 256-byte sectors a track
//   three-disks.d88   disk 0 of another layout, disk 1 unformatted, disk 2 of this layout
//                     with no file
//   sjis.d88          the Shift_JIS names of "software" and "table", both with 0x5C as a
//                     second byte, and PLAIN
//   bare-second.d88   disk 0: ONE; disk 1 a header alone, ending where the file ends
//   many.d88          150 files of one sector each, F000 to F149
//   replace.d88       60 files of 13 sectors each, R00 to R59, for the test of signals that
//                     come while files are replaced
//   not-d88.d88       1,024 bytes that begin as a gzip file does
//   shared.d88        A (track 2, sectors 1 and 2) and B (sectors 2 and 3): B shares A's

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/image_builder.h"

namespace {

using namespace d88extract::test;

constexpr int kTracks = 12;
constexpr int kManyFiles = 150;
constexpr int kReplaceFiles = 60;
constexpr int kReplaceFileSectors = 13;
constexpr int kFirstFileTrack = 2;
constexpr std::size_t kNotD88Size = 1024;

Disk unformattedDisk() {
  Disk disk;
  disk.name = "BLANK";
  return disk;
}

Disk named(Disk disk, const char* name) {
  disk.name = name;
  return disk;
}

// count files of `sectors` sectors each, named by format and their number, one after another
// from track index 2 on, no two sharing a sector.
std::vector<DirEntry> filesSideBySide(int count, int sectors, const char* format) {
  std::vector<DirEntry> entries;
  for (int i = 0; i < count; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, format, i);
    const int first = kFirstFileTrack * kSectorsPerTrack + i * sectors;
    const int last = first + sectors - 1;
    entries.push_back({name, static_cast<uint8_t>(first / kSectorsPerTrack),
                       static_cast<uint8_t>(first % kSectorsPerTrack + 1),
                       static_cast<uint8_t>(last / kSectorsPerTrack),
                       static_cast<uint8_t>(last % kSectorsPerTrack + 1)});
  }
  return entries;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argc > 0 ? argv[0] : "make_batch_images");
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const Disk one = named(toolDisk({{"ONE", 2, 1, 2, 1}}, kTracks), "ONE");
  const Disk empty = named(toolDisk({}, kTracks), "EMPTY");

  const Disk first = named(toolDisk({{"ONE", 2, 1, 2, 1}, {"TWO", 2, 2, 3, 1}}, kTracks), "FIRST");
  const Disk second = named(toolDisk({{"THREE", 4, 1, 4, 2}}, kTracks), "SECOND");
  writeFile(folder + "two-disks.d88", buildImage({first, second}));
  writeFile(folder + "blank-second.d88", buildImage({one, empty}));
  writeFile(folder + "bare-second.d88", buildImage({one, unformattedDisk()}));
  writeFile(folder + "other-layout.d88", buildImage({otherLayoutDisk(kTracks)}));
  writeFile(folder + "unformatted.d88", buildImage({unformattedDisk()}));
  writeFile(folder + "mixed.d88", buildImage({one, otherLayoutDisk(kTracks)}));
  writeFile(folder + "all-other.d88",
            buildImage({otherLayoutDisk(kTracks), otherLayoutDisk(kTracks)}));
  writeFile(folder + "three-disks.d88",
            buildImage({otherLayoutDisk(kTracks), unformattedDisk(), empty}));

  const std::string software = "\x83\x5C\x83\x74\x83\x67";
  const std::string table = "\x95\x5C";
  const std::vector<DirEntry> sjisEntries = {
      {software, 2, 1, 2, 1}, {table, 2, 2, 2, 3}, {"PLAIN", 3, 1, 3, 1}};
  writeFile(folder + "sjis.d88", buildImage({named(toolDisk(sjisEntries, kTracks), "SJIS")}));

  writeFile(
      folder + "many.d88",
      buildImage({named(toolDisk(filesSideBySide(kManyFiles, 1, "F%03d"), kTrackCount), "MANY")}));
  writeFile(folder + "replace.d88",
            buildImage({named(
                toolDisk(filesSideBySide(kReplaceFiles, kReplaceFileSectors, "R%02d"), kTrackCount),
                "REPLACE")}));

  Bytes notD88(kNotD88Size, 0xAA);
  notD88[0] = 0x1F;
  notD88[1] = 0x8B;
  notD88[2] = 0x08;
  writeFile(folder + "not-d88.d88", notD88);
  // B reads A's second sector: a file bomb's trick, on a small scale.
  writeFile(
      folder + "shared.d88",
      buildImage({named(toolDisk({{"A", 2, 1, 2, 2}, {"B", 2, 2, 2, 3}}, kTracks), "SHARED")}));
  return 0;
}
