#include "core/sector_marks.h"

#include "core/layout.h"
#include "image/d88_format.h"

namespace d88extract {
namespace {

void addMarks(const D88Image::SectorMarks& marks, SectorMarkCounts* counts) {
  if (sectorHasError(marks)) ++counts->errors;
  if (sectorIsDeleted(marks)) ++counts->deleted;
}

std::string countText(int32_t count, const char* one, const char* many) {
  return std::to_string(count) + (count == 1 ? one : many);
}

}  // namespace

bool sectorHasError(const D88Image::SectorMarks& marks) {
  return marks.status != kStatusNormal && marks.status != kStatusDeletedData;
}

bool sectorIsDeleted(const D88Image::SectorMarks& marks) { return marks.deletedMark != 0; }

SectorMarkCounts countSectorMarks(D88Image& reader, const FileExtent& extent, int32_t readBytes) {
  SectorMarkCounts counts;
  if (readBytes <= 0 || extent.n < 0 || extent.n > kMaxSizeCode) return counts;
  const int32_t step = kBaseSectorLength << extent.n;
  int32_t track = extent.track;
  int32_t c = extent.c;
  int32_t h = extent.h;
  int32_t r = extent.r;
  // The steps of readSectors over readBytes, by the reader's own stepping, the last one possibly
  // partial; each of them found its sector, so the IDs stay bytes and the track below 164.
  for (int64_t done = 0; done < readBytes; done += step) {
    D88Image::SectorMarks marks{};
    if (reader.readSectorMarks(track, c, h, r, extent.n, &marks)) addMarks(marks, &counts);
    reader.nextSector(&track, &c, &h, &r);
  }
  return counts;
}

SectorMarkCounts countRecordMarks(const std::vector<D88Image::TrackRecord>& records) {
  SectorMarkCounts counts;
  for (const D88Image::TrackRecord& record : records) addMarks(record.marks, &counts);
  return counts;
}

std::string sectorErrorsText(int32_t errors) {
  return countText(errors, " sector with errors", " sectors with errors");
}

std::string deletedSectorsText(int32_t deleted) {
  return countText(deleted, " deleted-data sector", " deleted-data sectors");
}

}  // namespace d88extract
