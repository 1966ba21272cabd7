// Writes the images the browser page's tests load into the folder given: two disks with
// faults of every kind and two entries of one name, Shift_JIS names, a disk of another layout,
// a file that is no image, an empty file, a tool disk with bytes changed at random, and every
// seed image of the fuzzers (as seed-NAME.d88).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/image_builder.h"
#include "tests/support/seed_images.h"

namespace {

using namespace d88extract::test;

constexpr int kSmallDiskTracks = 40;

Disk twoDisksFirst() {
  Disk disk = toolDisk({{"README", 2, 1, 2, 1}, {"PROG", 2, 2, 3, 1}}, kSmallDiskTracks);
  disk.name = "FIRST";
  return disk;
}

Disk twoDisksSecond() {
  Disk disk = toolDisk(
      {
          {"README", 2, 1, 2, 2},  // the first disk's name too, in a folder of its own
          {"DUP", 2, 3, 2, 3},
          {"DUP", 3, 1, 3, 2},     // the later entry of one name wins
          {"DUP", 70, 1, 70, 1},   // but not one that reads nothing: no track 70
          {"HALF", 39, 4, 40, 2},  // short: track 40 is missing
          {"NONE", 5, 3, 5, 1},    // empty: ends before it starts
          {"A:B", 4, 1, 4, 1},     // a name that is not written
      },
      kSmallDiskTracks);
  disk.name = "SECOND";
  disk.mediaType = 0x10;
  return disk;
}

Disk sjisDisk() {
  Disk disk = toolDisk(
      {
          {"\x83\x5C\x83\x74\x83\x67", 2, 1, 2, 2},  // ソフト: its first trail byte is 0x5C
          {"\x95\x5C.BAS", 2, 3, 2, 3},              // 表.BAS
          {"\xB9\xDE\xB0\xD1", 2, 4, 3, 1},          // ｹﾞｰﾑ, half-width
          {"\x97\x5C\x92\xE8", 3, 2, 3, 2},          // 予定
          {"\x81X\xFD", 3, 3, 3, 3},                 // no Shift_JIS: stays raw bytes
      },
      kSmallDiskTracks);
  disk.name = "\x83\x51\x81\x5B\x83\x80\x8F\x57";  // ゲーム集
  return disk;
}

// Sixteen 256-byte sectors a track: the directory track holds no sector the tool reads.
Disk otherLayoutDisk() {
  constexpr int kTracks = 4;
  constexpr int kSectors = 16;
  constexpr uint8_t kSizeCode256 = 1;
  constexpr std::size_t kBytes = 256;
  Disk disk;
  disk.name = "OTHER";
  for (int track = 0; track < kTracks; ++track) {
    for (int r = 1; r <= kSectors; ++r) {
      SectorRecord record;
      record.c = static_cast<uint8_t>(track / 2);
      record.h = static_cast<uint8_t>(track % 2);
      record.r = static_cast<uint8_t>(r);
      record.n = kSizeCode256;
      record.sectorCount = kSectors;
      record.data.assign(kBytes, static_cast<uint8_t>(track * kSectors + r));
      disk.tracks[track].push_back(record);
    }
  }
  return disk;
}

// A gzip header and text: what a compressed image looks like before it is unpacked.
Bytes notAnImage() {
  Bytes bytes = {0x1F, 0x8B, 0x08, 0x00};
  const std::string text = "This is a text file, not a floppy disk image.\n";
  for (int i = 0; i < 40; ++i) bytes.insert(bytes.end(), text.begin(), text.end());
  return bytes;
}

// The sample disk's layout with one byte in fifty replaced, as a fuzzer would: a fixed
// generator, so every run writes the same image.
Bytes fuzzedImage() {
  constexpr uint32_t kMultiplier = 1664525;
  constexpr uint32_t kIncrement = 1013904223;
  constexpr uint32_t kOneIn = 50;
  Bytes bytes = buildImage(
      {toolDisk({{"A", 2, 1, 2, 5}, {"B", 3, 1, 5, 2}, {"C", 5, 3, 9, 1}}, kSmallDiskTracks)});
  uint32_t state = 88;
  for (uint8_t& byte : bytes) {
    state = state * kMultiplier + kIncrement;
    if ((state >> 8) % kOneIn == 0) byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argc > 0 ? argv[0] : "make_page_images");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = argv[1];
  std::error_code failed;
  fs::create_directories(dir, failed);
  if (failed) {
    std::fprintf(stderr, "make_page_images: cannot make %s\n", argv[1]);
    return 1;
  }
  writeFile((dir / "two-disks.d88").string(), buildImage({twoDisksFirst(), twoDisksSecond()}));
  writeFile((dir / "sjis-names.d88").string(), buildImage({sjisDisk()}));
  writeFile((dir / "other-layout.d88").string(), buildImage({otherLayoutDisk()}));
  writeFile((dir / "not-an-image.gz").string(), notAnImage());
  writeFile((dir / "empty.d88").string(), Bytes());
  writeFile((dir / "fuzzed.d88").string(), fuzzedImage());
  for (const SeedImage& seed : seedImages()) {
    writeFile((dir / ("seed-" + seed.name + ".d88")).string(), seed.bytes);
  }
  return 0;
}
