#include "core/sector_map.h"

#include "core/extent.h"
#include "core/layout.h"
#include "core/sector_marks.h"
#include "image/d88_format.h"

namespace d88extract {
namespace {

constexpr std::size_t kCellCount = static_cast<std::size_t>(kTrackCount) * kSectorsPerTrack;

bool isCell(int32_t track, int32_t r) {
  return track >= 0 && track < kTrackCount && r >= kFirstSector && r <= kLastSector;
}

std::size_t cellIndex(int32_t track, int32_t r) {
  return static_cast<std::size_t>(track) * kSectorsPerTrack +
         static_cast<std::size_t>(r - kFirstSector);
}

}  // namespace

SectorMap mapSectors(D88Image& reader, const DiskCheck& check) {
  SectorMap map;
  map.kinds.assign(kCellCount, kCellFree);
  map.slots.assign(kCellCount, kNoSlot);
  reader.setSectorRange(kFirstSector, kLastSector);
  for (const CheckedEntry& checked : check.entries) {
    const FileExtent extent = entryExtent(checked.entry);
    if (extent.size <= 0) continue;
    int32_t track = extent.track;
    int32_t c = extent.c;
    int32_t h = extent.h;
    int32_t r = extent.r;
    // The steps readSectors would take over the listed size, as long as they are cells (a
    // read from a sector outside the range finds nothing); the range's five a track, so the
    // walk leaves the disk after at most 164 x 5 steps.
    for (int64_t done = 0; done < extent.size && isCell(track, r); done += kSectorSize) {
      const std::size_t cell = cellIndex(track, r);
      if (map.slots[cell] == kNoSlot) map.slots[cell] = static_cast<int32_t>(checked.slot);
      map.kinds[cell] = kCellFile;
      reader.nextSector(&track, &c, &h, &r);
    }
  }
  for (int32_t track = 0; track < kTrackCount; ++track) {
    for (int32_t r = kFirstSector; r <= kLastSector; ++r) {
      char& kind = map.kinds[cellIndex(track, r)];
      if (track == kDirectoryTrack) kind = kCellDirectory;
      D88Image::SectorMarks marks{};
      if (!reader.readSectorMarks(track, track / 2, track % 2, r, kSizeCode, &marks)) {
        kind = kCellMissing;
      } else if (sectorHasError(marks)) {
        kind = kCellError;
      } else if (sectorIsDeleted(marks)) {
        kind = kCellDeleted;
      }
    }
  }
  return map;
}

}  // namespace d88extract
