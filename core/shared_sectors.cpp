#include "core/shared_sectors.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "image/d88_format.h"

namespace d88extract {

const SectorClaims::Range* SectorClaims::overlapping(const Claimed& claims, uint64_t first,
                                                     uint64_t end) {
  // Claims do not overlap: the one that starts last before end is the only one that can reach
  // past first without starting inside [first, end), and one that starts inside is it or later.
  const auto after = claims.lower_bound(end);
  if (after == claims.begin()) return nullptr;
  const auto before = std::prev(after);
  return before->second.end > first ? &before->second : nullptr;
}

bool SectorClaims::isLastJudgement(const D88Image& reader, const FileExtent& extent,
                                   int32_t wanted) const {
  return last.valid && last.reader == &reader && last.disk == reader.getCurrentDisk() &&
         last.generation == generation && last.wanted == wanted &&
         last.extent.track == extent.track && last.extent.c == extent.c &&
         last.extent.h == extent.h && last.extent.r == extent.r && last.extent.n == extent.n;
}

SectorClaims::Claim SectorClaims::lookAhead(D88Image& reader, const FileExtent& extent,
                                            int32_t wanted, ReadPlaces* places, FileOwner* holder,
                                            int32_t* judged) {
  // Files of a bomb are often one entry over and over: judged once while nothing is taken.
  if (isLastJudgement(reader, extent, wanted)) {
    places->ranges = last.places.ranges;
    if (last.claim == Claim::kShared) *holder = last.holder;
    *judged = last.judged;
    return last.claim;
  }
  const Claim claim = walk(reader, extent, wanted, places, holder, judged);
  last.valid = true;
  last.reader = &reader;
  last.disk = reader.getCurrentDisk();
  last.generation = generation;
  last.extent = extent;
  last.wanted = wanted;
  last.claim = claim;
  if (claim == Claim::kShared) last.holder = *holder;
  last.judged = *judged;
  last.places.ranges = places->ranges;
  return claim;
}

SectorClaims::Claim SectorClaims::walk(D88Image& reader, const FileExtent& extent, int32_t wanted,
                                       ReadPlaces* places, FileOwner* holder,
                                       int32_t* judged) const {
  std::vector<std::pair<uint64_t, uint64_t>>& ranges = places->ranges;
  ranges.clear();
  *judged = wanted;
  if (wanted <= 0 || extent.n < 0 || extent.n > kMaxSizeCode) return Claim::kFree;
  const int32_t step = kBaseSectorLength << extent.n;
  int32_t track = extent.track;
  int32_t c = extent.c;
  int32_t h = extent.h;
  int32_t r = extent.r;
  Claimed own;  // the steps so far, as claims of no one
  for (int64_t done = 0; done < wanted; done += step) {
    const int64_t length = std::min<int64_t>(step, wanted - done);
    uint64_t start = 0;
    // Where no sector is found the read ends; a sector found keeps the IDs bytes.
    if (!reader.readSectorPlace(track, c, h, r, extent.n, &start)) break;
    const uint64_t end = start + static_cast<uint64_t>(length);
    ranges.emplace_back(start, end);
    const Range* claim = overlapping(claimed, start, end);
    if (claim != nullptr || overlapping(own, start, end) != nullptr) {
      *judged = static_cast<int32_t>(done + length);
      if (claim == nullptr) return Claim::kRepeated;
      *holder = owners[claim->owner];
      return Claim::kShared;
    }
    // Only a later step can take the bytes again: the last needs no claim of its own.
    if (done + length < wanted) own.emplace(start, Range{end, 0});
    reader.nextSector(&track, &c, &h, &r);
  }
  return Claim::kFree;
}

SectorClaims::Claim SectorClaims::look(D88Image& reader, const FileExtent& extent,
                                       int32_t readBytes, ReadPlaces* places, FileOwner* holder) {
  int32_t judged = 0;
  return lookAhead(reader, extent, readBytes, places, holder, &judged);
}

void SectorClaims::keepRead(ReadPlaces* places, int32_t readBytes) {
  std::vector<std::pair<uint64_t, uint64_t>>& ranges = places->ranges;
  uint64_t left = readBytes > 0 ? static_cast<uint64_t>(readBytes) : 0;
  std::size_t kept = 0;
  for (; kept < ranges.size() && left > 0; ++kept) {
    std::pair<uint64_t, uint64_t>& range = ranges[kept];
    const uint64_t length = std::min(range.second - range.first, left);
    range.second = range.first + length;
    left -= length;
  }
  ranges.resize(kept);
}

void SectorClaims::take(const ReadPlaces& places, const FileOwner& owner) {
  if (places.ranges.empty()) return;
  ++generation;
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
  const auto seen = disks.emplace(starts, disk);
  if (seen.second) return false;
  *earlier = seen.first->second;
  return true;
}

void SectorClaims::clear() {
  claimed.clear();
  owners.clear();
  disks.clear();
  ++generation;
  last = Judgement();
}

}  // namespace d88extract
