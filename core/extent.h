#ifndef D88EXTRACT_CORE_EXTENT_H_
#define D88EXTRACT_CORE_EXTENT_H_

#include <cstdint>

#include "core/directory.h"

namespace d88extract {

// Where one file is read from: skip + size bytes of consecutive sectors from sector
// (c, h, r, n) of track index `track`; the first skip bytes are read but not written.
struct FileExtent {
  int32_t track;
  int32_t c;
  int32_t h;
  int32_t r;
  int32_t n;
  int32_t skip;
  int32_t size;
};

// Returns the extent every front end reads an entry's file from: its first sector's track
// index (cylinder track / 2, head track % 2) and sector, size code 3, no skip, entrySize bytes.
FileExtent entryExtent(const DirectoryEntry& entry);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_EXTENT_H_
