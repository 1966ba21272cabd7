#include "core/shared_sectors.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "image/d88_format.h"

namespace d88extract {

SectorClaims::Claim SectorClaims::look(D88Image& reader, const FileExtent& extent,
                                       int32_t readBytes, ReadPlaces* places,
                                       FileOwner* holder) const {
  std::vector<std::pair<uint64_t, uint64_t>>& ranges = places->ranges;
  ranges.clear();
  if (readBytes <= 0 || extent.n < 0 || extent.n > kMaxSizeCode) return Claim::kFree;
  const int32_t step = kBaseSectorLength << extent.n;
  int32_t track = extent.track;
  int32_t c = extent.c;
  int32_t h = extent.h;
  int32_t r = extent.r;
  for (int64_t done = 0; done < readBytes; done += step) {
    const int64_t length = std::min<int64_t>(step, readBytes - done);
    uint64_t start = 0;
    // Every step counted was read, so its sector is found; the IDs stay bytes.
    if (reader.readSectorPlace(track, c, h, r, extent.n, &start)) {
      ranges.emplace_back(start, start + static_cast<uint64_t>(length));
    }
    reader.nextSector(&track, &c, &h, &r);
  }
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].first < ranges[i - 1].second) return Claim::kRepeated;
  }
  for (const auto& range : ranges) {
    // Claims do not overlap: the one that starts last before the range's end is the only one
    // that can reach into it.
    const auto after = claimed.lower_bound(range.second);
    if (after == claimed.begin()) continue;
    const auto before = std::prev(after);
    if (before->second.end > range.first) {
      *holder = owners[before->second.owner];
      return Claim::kShared;
    }
  }
  return Claim::kFree;
}

void SectorClaims::take(const ReadPlaces& places, const FileOwner& owner) {
  if (places.ranges.empty()) return;
  owners.push_back(owner);
  for (const auto& range : places.ranges) {
    claimed.emplace(range.first, Range{range.second, owners.size() - 1});
  }
}

bool SectorClaims::isSeenDisk(const D88Image& reader, int32_t disk, int32_t* earlier) {
  std::array<uint32_t, kTrackCount> starts{};
  bool any = false;
  for (int32_t t = 0; t < kTrackCount; ++t) {
    uint32_t start = 0;
    if (reader.readTrackStart(t, &start)) {
      starts[static_cast<std::size_t>(t)] = start;
      any = true;
    }
  }
  if (!any) return false;
  for (const auto& seen : disks) {
    if (seen.second == starts) {
      *earlier = seen.first;
      return true;
    }
  }
  disks.emplace_back(disk, starts);
  return false;
}

void SectorClaims::clear() {
  claimed.clear();
  owners.clear();
  disks.clear();
}

}  // namespace d88extract
