/*
 * Derives a file's read position from its entry: track 5 becomes cylinder 2, head 1.
 */
#include "core/extent.h"

#include "core/layout.h"

namespace d88extract {

FileExtent entryExtent(const DirectoryEntry& entry) {
  return {
      entry.startTrack, entry.startTrack / 2, entry.startTrack % 2, entry.startSector, kSizeCode, 0,
      entrySize(entry)};
}

}  // namespace d88extract
