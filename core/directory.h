#ifndef D88EXTRACT_CORE_DIRECTORY_H_
#define D88EXTRACT_CORE_DIRECTORY_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "core/layout.h"
#include "image/d88_image.h"

namespace d88extract {

constexpr std::size_t kNameFieldSize = 8;

// A 16-byte directory slot, after inversion: an 8-byte name padded with spaces, then the
// track index and sector number of the file's first and of its last sector.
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

// Selects disk `disk` of the image open in reader, sets the reader's sector range to this
// layout's 1 to 5 (which every file read of the disk relies on), reads the directory track into
// directory and inverts it. Returns the bytes read, kDirectorySize when all were; bytes that
// cannot be read (a disk that cannot be selected: all) invert to end markers.
int32_t readDirectory(D88Image& reader, int32_t disk, uint8_t (&directory)[kDirectorySize]);

// Called with each entry of a directory: its slot number (1 to 319) and the entry.
using EntryVisitor = std::function<void(std::size_t slot, const DirectoryEntry& entry)>;

// Hands visit each entry of an inverted directory, in slot order, from slot 1 up to the first
// end marker.
void forEachEntry(const uint8_t (&directory)[kDirectorySize], const EntryVisitor& visit);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_DIRECTORY_H_
