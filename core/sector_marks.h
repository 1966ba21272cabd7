#ifndef D88EXTRACT_CORE_SECTOR_MARKS_H_
#define D88EXTRACT_CORE_SECTOR_MARKS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/extent.h"
#include "image/d88_image.h"

// The marks a sector record carries beside its data: the status the controller reported when
// the disk was imaged, and the deleted-data mark. Counted over what a file's read goes through,
// and over a track's records, the same way for every front end.
namespace d88extract {

// The status bytes that mean the sector read without error: 0x00, and 0x10, which a
// controller reports for a sector written with the deleted-data mark.
constexpr uint8_t kStatusNormal = 0x00;
constexpr uint8_t kStatusDeletedData = 0x10;

// Whether a sector's status is an error: neither kStatusNormal nor kStatusDeletedData.
bool sectorHasError(const D88Image::SectorMarks& marks);
// Whether a sector carries the deleted-data mark: its mark byte is not 0.
bool sectorIsDeleted(const D88Image::SectorMarks& marks);

struct SectorMarkCounts {
  int32_t errors = 0;   // sectors for which sectorHasError
  int32_t deleted = 0;  // sectors for which sectorIsDeleted
};

// Counts the marks of the sectors behind the first readBytes bytes of extent's read: the steps
// D88Image::readSectors takes from extent's first sector (128 << n bytes each, the last one
// partial when readBytes is not a multiple; this layout's sector range 1 to 5, which
// readDirectory sets on the reader), each looked up with readSectorMarks. readBytes is what
// readFileBytes returned for extent (its skip included): every step counted there is a step
// of the read, so each sector is the one whose bytes were read. Returns zeros when readBytes
// is 0 or less or n is outside 0 to 23.
SectorMarkCounts countSectorMarks(D88Image& reader, const FileExtent& extent, int32_t readBytes);

// Counts the marks of records, as D88Image::readTrackRecords gives them.
SectorMarkCounts countRecordMarks(const std::vector<D88Image::TrackRecord>& records);

// "1 sector with errors", "2 sectors with errors".
std::string sectorErrorsText(int32_t errors);
// "1 deleted-data sector", "2 deleted-data sectors".
std::string deletedSectorsText(int32_t deleted);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_SECTOR_MARKS_H_
