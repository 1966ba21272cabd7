// Writes the images the browser page's tests load into the folder given: two disks with
// faults of every kind and two entries of one name, Shift_JIS names, sectors marked with errors
// and deleted data, a disk of another layout, one disk of each layout verdict, a disk the
// image's end cuts short where no file lies (after a whole one) and one it cuts in a file,
// headers no D88 writer gives and one that real writers give, a file that is no image, an empty
// file, a tool disk with bytes changed at random, images made against the reader's time (long
// record chains every track walks, disks on one chain, scattered sectors) and every seed image
// of the fuzzers (as seed-NAME.d88).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/hostile_images.h"
#include "tests/support/image_builder.h"
#include "tests/support/seed_images.h"

namespace {

using namespace d88extract::test;

constexpr int kSmallDiskTracks = 40;
constexpr int kOtherLayoutTracks = 4;  // sixteen 256-byte sectors each
constexpr int kChainOf1MiB = 65536;    // 16-byte records
constexpr int kChainOf64KiB = 4096;
constexpr int kChainDisks = 8;
constexpr int kScatterTracks = 12;
constexpr int kScatterEntries = 9;
constexpr int kScatterCopies = 6;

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

// Files read from sectors the image marks: an error status (0xB0, 0xA0; 0x10 is none), the
// deleted-data mark, both, and an error before the file runs short.
Disk marksDisk() {
  constexpr uint8_t kStatusDataError = 0xB0;
  constexpr uint8_t kStatusNoAddressMark = 0xA0;
  constexpr uint8_t kStatusDeleted = 0x10;
  constexpr uint8_t kDeletedMark = 0x10;
  Disk disk = toolDisk(
      {
          {"GOOD", 2, 1, 2, 2},
          {"DAMAGED", 2, 3, 3, 1},   // an error on track 2 sector 4
          {"DELETED", 3, 2, 3, 3},   // deleted data, no error
          {"BOTH", 3, 4, 4, 3},      // errors on track 4 sectors 1 and 3, deleted data on 2
          {"SHORTERR", 5, 5, 7, 1},  // an error, then track 6 is missing
      },
      kSmallDiskTracks);
  disk.name = "MARKS";
  disk.tracks[2][3].status = kStatusDataError;
  disk.tracks[3][1].deletedMark = kDeletedMark;
  disk.tracks[3][1].status = kStatusDeleted;
  disk.tracks[3][2].deletedMark = kDeletedMark;
  disk.tracks[3][2].status = kStatusDeleted;
  disk.tracks[4][0].status = kStatusNoAddressMark;
  disk.tracks[4][1].deletedMark = kDeletedMark;
  disk.tracks[4][2].status = kStatusDataError;
  disk.tracks[5][4].status = kStatusDataError;
  disk.tracks.erase(6);
  return disk;
}

// One disk of each layout verdict: eight 1,024-byte sectors a track, whose first five read as
// a directory; no track 1 but a track 0; no track at all; track 1 of three sectors only, so
// the directory is cut short as well.
std::vector<Disk> layoutDisks() {
  constexpr int kTracks = 6;
  constexpr int kEightSectors = 8;
  constexpr int kCutSectors = 3;
  Disk eight = toolDisk({{"JUNK", 2, 1, 2, 1}}, kTracks);
  eight.name = "EIGHT";
  for (auto& [track, records] : eight.tracks) {
    for (SectorRecord& record : records) record.sectorCount = kEightSectors;
    for (int r = kSectorsPerTrack + 1; r <= kEightSectors; ++r) {
      SectorRecord extra = records.front();
      extra.r = static_cast<uint8_t>(r);
      records.push_back(extra);
    }
  }
  Disk noTrackOne = toolDisk({{"LOST", 2, 1, 2, 1}}, kTracks);
  noTrackOne.name = "NOTRACK1";
  noTrackOne.tracks.erase(kDirectoryTrack);
  Disk blank;
  blank.name = "BLANK";
  Disk cut = toolDisk({{"CUT", 2, 1, 2, 1}}, kTracks);
  cut.name = "CUT";
  std::vector<SectorRecord>& directory = cut.tracks[kDirectoryTrack];
  directory.resize(kCutSectors);
  for (SectorRecord& record : directory) record.sectorCount = kCutSectors;
  return {eight, noTrackOne, blank, cut};
}

// A disk the image's end cuts short: where no file lies, so every file reads in full, after a
// disk that is whole; or alone, in its last file, which reads short.
Bytes cutImage(bool inAFile) {
  constexpr std::size_t kCutBytes = 100;
  std::vector<DirEntry> files = {{"README", 2, 1, 2, 2}};
  if (inAFile) files.push_back({"LAST", kSmallDiskTracks - 1, 4, kSmallDiskTracks - 1, 5});
  std::vector<Disk> disks = {toolDisk(files, kSmallDiskTracks)};
  if (!inAFile) disks.insert(disks.begin(), toolDisk({{"WHOLE", 2, 1, 2, 1}}, kSmallDiskTracks));
  Bytes bytes = buildImage(disks);
  bytes.resize(bytes.size() - kCutBytes);
  return bytes;
}

// A header that real writers give and that must still be read: write-protect on, a track table
// of 160 entries, a name of 17 bytes running into the reserved bytes.
Disk realVariantDisk() {
  constexpr int kShortTrackTable = 160;
  constexpr uint8_t kWriteProtectOn = 0x10;
  constexpr std::size_t kNameSpill = 16;
  Disk disk = toolDisk({{"KEPT", 2, 1, 2, 1}}, kSmallDiskTracks);
  disk.name = "SEVENTEEN-BYTES-";
  disk.headerBytes[kNameSpill] = 'X';
  disk.writeProtect = kWriteProtectOn;
  disk.trackTableEntries = kShortTrackTable;
  return disk;
}

// A header no D88 writer gives: its write-protect byte is neither 0x00 nor 0x10.
Disk badWriteProtectDisk() {
  constexpr uint8_t kNoSuchWriteProtect = 0x01;
  Disk disk = toolDisk({{"HIDDEN", 2, 1, 2, 1}}, kSmallDiskTracks);
  disk.writeProtect = kNoSuchWriteProtect;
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
  writeFile((dir / "marks.d88").string(), buildImage({marksDisk()}));
  writeFile((dir / "other-layout.d88").string(), buildImage({otherLayoutDisk(kOtherLayoutTracks)}));
  writeFile((dir / "layouts.d88").string(), buildImage(layoutDisks()));
  writeFile((dir / "cut.d88").string(), cutImage(false));
  writeFile((dir / "cut-in-a-file.d88").string(), cutImage(true));
  writeFile((dir / "real-variant.d88").string(), buildImage({realVariantDisk()}));
  writeFile((dir / "bad-write-protect.d88").string(), buildImage({badWriteProtectDisk()}));
  writeFile((dir / "not-an-image.gz").string(), notAnImage());
  writeFile((dir / "empty.d88").string(), Bytes());
  writeFile((dir / "fuzzed.d88").string(), fuzzedImage());
  writeFile((dir / "chain-shared.d88").string(), sharedStartChain(kChainOf1MiB).bytes);
  writeFile((dir / "chain-disks.d88").string(),
            disksSharingAChain(kChainDisks, kChainOf64KiB).bytes);
  writeFile((dir / "scattered.d88").string(),
            repeatedDisks(scatteredSectors(kScatterTracks, kScatterEntries), kScatterCopies).bytes);
  for (const SeedImage& seed : seedImages()) {
    writeFile((dir / ("seed-" + seed.name + ".d88")).string(), seed.bytes);
  }
  return 0;
}
