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

// The records of track index `track` of the selected disk, as readTrackRecords walks them, at
// most maxRecords (up to kMaxTrackRecords); none when the track is not usable.
TrackRecords readAllTrackRecords(D88Image& reader, int32_t track,
                                 int32_t maxRecords = kMaxTrackRecords);
// The same walk into records, which must hold kMaxTrackRecords + 1: returns how many of them
// are taken, and stores in *cut whether the walk held more.
int32_t walkTrackRecords(D88Image& reader, int32_t track, int32_t maxRecords,
                         D88Image::TrackRecord* records, bool* cut);

// What one image's views may list in all, over all its disks: one track or record for every
// kImageBytesPerListed bytes of the image, the least a record takes (its header), so that a
// listing of the views stays within a fixed multiple of the image's size however its tracks
// share their records. reached tells that views were cut short for it.
constexpr int64_t kImageBytesPerListed = 16;
struct ListingBudget {
  int64_t left = 0;
  bool reached = false;
};
// The budget of an image of imageSize bytes.
ListingBudget listingBudget(uint64_t imageSize);
// "the limit of N tracks and records listed for an image of this size is reached; the rest is
// not listed", N a budget's whole.
std::string listingLimitText(int64_t items);

struct TrackView {
  int32_t track = 0;
  bool offsetKnown = false;  // false when the disk's header could not be read on its own
  uint32_t offset = 0;       // the track table's entry
  TrackRecords walk;
  SectorMarkCounts marks;  // among walk.records
};

// One view per track of the selected disk, in index order. With the disk's header: every
// usable track (trackIsUsable), records or none. With header null (an image that cannot be
// read again, such as a pipe): every track whose walk finds a record, offsets unknown. With a
// budget, each view and each record taken spends one of it: a walk is cut (walk.cut) where it
// runs out, and no view follows once it is spent; either sets budget->reached.
std::vector<TrackView> viewTracks(D88Image& reader, const DiskHeader* header,
                                  ListingBudget* budget = nullptr);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_TRACK_VIEW_H_
