/*
 * Loads a disk's directory track and turns its slots into entries. readDirectory fills and inverts
 * the caller's buffer, and must run before forEachEntry, which decodes slots from that buffer
 * until an end marker. The other functions work on a single decoded entry.
 */
#include "core/directory.h"

#include <cstring>

namespace d88extract {
namespace {

constexpr std::size_t kStartTrackOffset = 8;
constexpr std::size_t kStartSectorOffset = 9;
constexpr std::size_t kEndTrackOffset = 10;
constexpr std::size_t kEndSectorOffset = 11;

// Counts sectors across tracks: track 2, sector 3 gives 13. Sectors numbered from 1 shift both
// ends alike, so differences stay right.
int32_t sectorPosition(uint8_t track, uint8_t sector) {
  return static_cast<int32_t>(track) * kSectorsPerTrack + static_cast<int32_t>(sector);
}

}  // namespace

DirectoryEntry decodeEntry(const uint8_t* slot) {
  DirectoryEntry entry;
  std::size_t length = 0;
  // The length test comes first so that a full 8-character name stops before the track bytes; name
  // has a ninth byte for the terminator.
  while (length < kNameFieldSize && slot[length] != ' ' && slot[length] != '\0') {
    entry.name[length] = static_cast<char>(slot[length]);
    ++length;
  }
  entry.name[length] = '\0';
  entry.startTrack = slot[kStartTrackOffset];
  entry.startSector = slot[kStartSectorOffset];
  entry.endTrack = slot[kEndTrackOffset];
  entry.endSector = slot[kEndSectorOffset];
  return entry;
}

// From track 2 sector 1 to track 3 sector 2, the positions are 11 and 17, giving 7 sectors or 7168
// bytes.
int32_t entrySize(const DirectoryEntry& entry) {
  // At most (255 * 5 + 255 + 1) * 1024 in magnitude: no overflow.
  return (sectorPosition(entry.endTrack, entry.endSector) -
          sectorPosition(entry.startTrack, entry.startSector) + 1) *
         kSectorSize;
}

// A negative size prints as its unsigned 32-bit pattern, so -1024 shows as fffffc00.
void printListingLine(std::FILE* out, const DirectoryEntry& entry, int32_t size) {
  std::fprintf(out, "%-8s   START:%02x %02x    END:%02x %02x   SIZE:%04x\n", entry.name,
               static_cast<unsigned>(entry.startTrack), static_cast<unsigned>(entry.startSector),
               static_cast<unsigned>(entry.endTrack), static_cast<unsigned>(entry.endSector),
               static_cast<unsigned>(static_cast<uint32_t>(size)));
}

int32_t readDirectory(D88Image& reader, int32_t disk, uint8_t (&directory)[kDirectorySize]) {
  // A disk that cannot be selected leaves every read failing and so the directory empty.
  reader.selectDisk(disk);
  reader.setSectorRange(kFirstSector, kLastSector);
  // Must precede the read: bytes left at zero become 0xFF in the inversion below.
  std::memset(directory, 0, kDirectorySize);
  const int32_t read =
      reader.readSectors(kDirectoryTrack, kDirectoryCylinder, kDirectoryHead, kFirstSector,
                         kSizeCode, directory, static_cast<int32_t>(kDirectorySize));
  for (uint8_t& byte : directory) byte = static_cast<uint8_t>(~byte);
  return read;
}

void forEachEntry(const uint8_t (&directory)[kDirectorySize], const EntryVisitor& visit) {
  for (std::size_t slot = 1; slot < kSlotCount; ++slot) {  // slot 0 holds no entry
    const uint8_t* bytes = directory + slot * kSlotSize;
    // Slots after the first end marker are not visited, even if they hold data.
    if (bytes[0] == kEndMarker) break;
    visit(slot, decodeEntry(bytes));
  }
}

}  // namespace d88extract
