#ifndef D88EXTRACT_CORE_TRACK_VIEW_H_
#define D88EXTRACT_CORE_TRACK_VIEW_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/disk_header.h"
#include "core/sector_marks.h"
#include "image/d88_image.h"

// The records of a disk's tracks as D88Image::readTrackIds walks them, with their marks.
namespace d88extract {

// The most records taken from one walk. Real tracks hold a few dozen; a walk that goes on
// past this is a chain of records no drive wrote, and its rest is not looked at.
constexpr int32_t kMaxTrackRecords = 4096;

struct TrackRecords {
  std::vector<D88Image::TrackRecord> records;  // in stored order, at most kMaxTrackRecords
  bool cut = false;                            // the walk held more records than these
};

// A sector's nominal size, 128 << n, in decimal ("1024"); as "128 << n" when it is above 2^63.
std::string sectorSizeText(uint8_t n);

// The records of track index `track` of the selected disk, as readTrackRecords walks them;
// none when the track is not usable.
TrackRecords readAllTrackRecords(D88Image& reader, int32_t track);

struct TrackView {
  int32_t track = 0;
  bool offsetKnown = false;  // false when the disk's header could not be read on its own
  uint32_t offset = 0;       // the track table's entry
  TrackRecords walk;
  SectorMarkCounts marks;  // among walk.records
};

// One view per track of the selected disk, in index order. With the disk's header: every
// usable track (trackIsUsable), records or none. With header null (an image that cannot be
// read again, such as a pipe): every track whose walk finds a record, offsets unknown.
std::vector<TrackView> viewTracks(D88Image& reader, const DiskHeader* header);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_TRACK_VIEW_H_
