#include "core/track_view.h"

#include "image/d88_format.h"

namespace d88extract {
namespace {

// Up to this n, 128 << n fits in 64 bits.
constexpr int kLargestShownSizeCode = 56;

}  // namespace

std::string sectorSizeText(uint8_t n) {
  if (n > kLargestShownSizeCode) return "128 << " + std::to_string(n);
  return std::to_string(uint64_t{kBaseSectorLength} << n);
}

TrackRecords readAllTrackRecords(D88Image& reader, int32_t track, int32_t maxRecords) {
  TrackRecords walk;
  // Walked into a buffer of the most, and kept at the size found: most tracks hold a few.
  D88Image::TrackRecord found[kMaxTrackRecords + 1];
  const int32_t got = walkTrackRecords(reader, track, maxRecords, found, &walk.cut);
  walk.records.assign(found, found + got);
  return walk;
}

int32_t walkTrackRecords(D88Image& reader, int32_t track, int32_t maxRecords,
                         D88Image::TrackRecord* records, bool* cut) {
  if (maxRecords < 0) maxRecords = 0;
  if (maxRecords > kMaxTrackRecords) maxRecords = kMaxTrackRecords;
  // One record more than is kept tells a walk that goes on from one that ends at the limit.
  const int32_t got = reader.readTrackRecords(track, records, maxRecords + 1);
  *cut = got > maxRecords;
  return *cut ? maxRecords : got;
}

ListingBudget listingBudget(uint64_t imageSize) {
  ListingBudget budget;
  budget.left = static_cast<int64_t>(imageSize / kImageBytesPerListed);
  return budget;
}

std::string listingLimitText(int64_t items) {
  return "the limit of " + std::to_string(items) +
         " tracks and records listed for an image of this size is reached; the rest is not "
         "listed";
}

std::vector<TrackView> viewTracks(D88Image& reader, const DiskHeader* header,
                                  ListingBudget* budget) {
  std::vector<TrackView> views;
  for (int32_t t = 0; t < kTrackCount; ++t) {
    if (header != nullptr && !trackIsUsable(*header, t)) continue;
    if (budget != nullptr && budget->left <= 0) {
      budget->reached = true;
      break;
    }
    TrackView view;
    view.track = t;
    int32_t most = kMaxTrackRecords;
    if (budget != nullptr) {
      --budget->left;
      if (budget->left < most) most = static_cast<int32_t>(budget->left);
    }
    view.walk = readAllTrackRecords(reader, t, most);
    if (header != nullptr) {
      view.offsetKnown = true;
      view.offset = header->trackOffsets[t];
    } else if (view.walk.records.empty()) {
      if (budget != nullptr) ++budget->left;  // a view not listed costs nothing
      continue;
    }
    if (budget != nullptr) {
      budget->left -= static_cast<int64_t>(view.walk.records.size());
      if (view.walk.cut && most < kMaxTrackRecords) budget->reached = true;
    }
    view.marks = countRecordMarks(view.walk.records);
    views.push_back(std::move(view));
  }
  return views;
}

}  // namespace d88extract
