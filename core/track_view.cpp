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

TrackRecords readAllTrackRecords(D88Image& reader, int32_t track) {
  TrackRecords walk;
  // One record more than is kept tells a walk that goes on from one that ends at the limit.
  walk.records.resize(static_cast<std::size_t>(kMaxTrackRecords) + 1);
  const int32_t got = reader.readTrackRecords(track, walk.records.data(),
                                              static_cast<int32_t>(walk.records.size()));
  walk.cut = got > kMaxTrackRecords;
  walk.records.resize(static_cast<std::size_t>(walk.cut ? kMaxTrackRecords : got));
  return walk;
}

std::vector<TrackView> viewTracks(D88Image& reader, const DiskHeader* header) {
  std::vector<TrackView> views;
  for (int32_t t = 0; t < kTrackCount; ++t) {
    if (header != nullptr && !trackIsUsable(*header, t)) continue;
    TrackView view;
    view.track = t;
    view.walk = readAllTrackRecords(reader, t);
    if (header != nullptr) {
      view.offsetKnown = true;
      view.offset = header->trackOffsets[t];
    } else if (view.walk.records.empty()) {
      continue;
    }
    view.marks = countRecordMarks(view.walk.records);
    views.push_back(std::move(view));
  }
  return views;
}

}  // namespace d88extract
