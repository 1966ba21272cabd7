#ifndef D88EXTRACT_TOOL_DIRECTORY_H_
#define D88EXTRACT_TOOL_DIRECTORY_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A 16-byte directory slot, after inversion: an 8-byte name padded with spaces, then the
// track index and sector number of the file's first and of its last sector.
namespace d88extract {

constexpr std::size_t kNameFieldSize = 8;

struct DirectoryEntry {
  char name[kNameFieldSize + 1];  // the name field up to its first space or zero byte
  uint8_t startTrack;
  uint8_t startSector;
  uint8_t endTrack;
  uint8_t endSector;
};

// Decodes the 16 bytes at slot (already inverted).
DirectoryEntry decodeEntry(const uint8_t* slot);

// Returns the bytes from the entry's first sector to its last, both included, at five sectors
// a track: 0 or negative when the last lies before the first.
int32_t entrySize(const DirectoryEntry& entry);

// Writes the entry's listing line to out: name, first and last position, size in hex.
void printListingLine(std::FILE* out, const DirectoryEntry& entry, int32_t size);

}  // namespace d88extract

#endif  // D88EXTRACT_TOOL_DIRECTORY_H_
