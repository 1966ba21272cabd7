#ifndef D88EXTRACT_CORE_SECTOR_MAP_H_
#define D88EXTRACT_CORE_SECTOR_MAP_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/disk_check.h"
#include "image/d88_image.h"

// A picture of a disk of this layout: one cell for each sector of each track, 164 x 5, telling
// what it holds and whose file it is part of.
namespace d88extract {

// A cell's kind, its letter in SectorMap::kinds.
constexpr char kCellDirectory = 'D';  // a sector of the directory track
constexpr char kCellFile = 'F';       // a sector a file's extent goes through
constexpr char kCellFree = '.';       // a sector no file's extent goes through
constexpr char kCellMissing = 'M';    // no sector of this ID on the track (as reads find them)
constexpr char kCellError = 'E';      // the sector's status is an error (sectorHasError)
constexpr char kCellDeleted = 'X';    // the sector carries the deleted-data mark

constexpr int32_t kNoSlot = -1;

struct SectorMap {
  // kTrackCount * kSectorsPerTrack cells, track-major: track 0 sectors 1 to 5, track 1, ...
  std::string kinds;
  std::vector<int32_t> slots;  // by cell: the slot of the first entry whose extent holds it
};

// Returns the map of the selected disk of reader, whose check is check: each cell (track t,
// sector r) looked up as a read finds it (ID t / 2, t % 2, r, size code 3; readSectorMarks),
// missing over error over deleted over directory over file over free; a file's cells the steps
// of readSectors over its extent's listed size (entryExtent) while they stay on cells.
SectorMap mapSectors(D88Image& reader, const DiskCheck& check);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_SECTOR_MAP_H_
