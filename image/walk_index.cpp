#include "image/walk_index.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "image/d88_format.h"
#include "image/little_endian.h"

namespace d88extract {
namespace {

// A track index t stands for cylinder t / 2 and head t % 2; a record's (C, H) is a track's
// when H is 0 or 1 and 2C + H is below kTrackCount.
constexpr unsigned kTrackIndexes = kTrackCount;
constexpr unsigned kHeads = 2;
constexpr unsigned kBitsPerWord = 64;
constexpr unsigned kPlaceShift = 56;  // where R lies in a place while building
constexpr uint64_t kOffsetMask = (uint64_t{1} << kPlaceShift) - 1;
constexpr uint32_t kNoWalk = UINT32_MAX;
constexpr uint32_t kNoGroup = UINT32_MAX;
// A group of more than kFilterFrom walks keeps a bit for each position difference modulo
// kFilterBits that one of its walks has, so that most records' counts are turned away without
// a lookup: a walk ends by its count only at a position below 65,535, so the differences that
// can end one are fewer than kFilterBits apart.
constexpr std::size_t kFilterFrom = 32;
constexpr std::size_t kFilterBits = std::size_t{1} << 16;
constexpr std::size_t kNodeBytes = 32;  // a hash map node with its key and value, about

unsigned filterBit(int64_t delta) {
  return static_cast<unsigned>(static_cast<uint64_t>(delta) & (kFilterBits - 1));
}

bool hasBit(const uint64_t* bits, unsigned i) {
  return (bits[i / kBitsPerWord] >> (i % kBitsPerWord) & 1) != 0;
}
void setBit(uint64_t* bits, unsigned i) {
  bits[i / kBitsPerWord] |= uint64_t{1} << (i % kBitsPerWord);
}
void clearBit(uint64_t* bits, unsigned i) {
  bits[i / kBitsPerWord] &= ~(uint64_t{1} << (i % kBitsPerWord));
}

// The track index of a record's (C, H), or -1 when no track has them.
int trackIndexOf(uint8_t c, uint8_t h) {
  if (h >= kHeads) return -1;
  const unsigned t = kHeads * c + h;
  return t < kTrackIndexes ? static_cast<int>(t) : -1;
}

}  // namespace

// One start's walk while the pass goes: its position in the walk is delta + its group's base.
struct WalkIndex::Walk {
  int64_t delta = 0;
  uint32_t track = 0;              // its entry in tracks
  uint32_t nextAtDelta = kNoWalk;  // the next walk of its group at the same delta
  uint8_t trackIndex = 0;          // of its (C, H)
  bool going = true;               // readSector's walk has not ended
};

// Walks that have met: from here on they read the same records. The group's base is the
// position, in a walk whose delta is 0, of the record it reads next.
struct WalkIndex::Group {
  struct Seekers {
    std::vector<uint32_t> walks;     // of this (C, H); some perhaps ended
    uint64_t seeking[kRWords] = {};  // the R that one of them may not have found
  };
  int64_t base = 0;
  uint32_t going = 0;                             // walks not ended
  std::vector<uint32_t> walks;                    // some perhaps ended
  std::unordered_map<int64_t, uint32_t> atDelta;  // the first walk of each delta
  int64_t leastDelta = INT64_MAX;                 // of those in atDelta, or fewer
  int64_t mostDelta = INT64_MIN;
  std::unique_ptr<uint64_t[]> deltaBits;         // kFilterBits, or none
  std::unordered_map<uint8_t, Seekers> seekers;  // by track index of (C, H)
  uint64_t hasSeekers[(kTrackIndexes + kBitsPerWord - 1) / kBitsPerWord] = {};
};

// The pass: groups waiting for the record at an offset, the lowest first, and the starts to
// come.
struct WalkIndex::Builder {
  ByteSource* source = nullptr;
  uint8_t n = 0;
  std::vector<Track>* tracks = nullptr;
  std::vector<Walk> walks;
  std::vector<Group> groups;
  using Waiting = std::pair<uint64_t, uint32_t>;  // offset, group
  std::vector<Waiting> heap;
  // The groups of the starts the pass has not reached, in offset order: kept out of the heap,
  // which holds only the groups under way.
  std::vector<Waiting> starts;
  std::size_t nextStart = 0;
  // The image's bytes from blockStart on, read a block at a time: the pass goes up the image.
  std::unique_ptr<uint8_t[]> block{new uint8_t[kBlockSize]};
  uint64_t blockStart = 0;
  std::size_t blockLength = 0;
  uint64_t recordsRead = 0;
  uint64_t walkSteps = 0;

  void push(uint64_t offset, uint32_t group) {
    heap.emplace_back(offset, group);
    std::push_heap(heap.begin(), heap.end(), std::greater<Waiting>());
  }
  Waiting pop() {
    std::pop_heap(heap.begin(), heap.end(), std::greater<Waiting>());
    const Waiting top = heap.back();
    heap.pop_back();
    return top;
  }

  void addWalk(Group* group, uint32_t w) {
    Walk& walk = walks[w];
    const auto at = group->atDelta.find(walk.delta);
    walk.nextAtDelta = at == group->atDelta.end() ? kNoWalk : at->second;
    group->atDelta[walk.delta] = w;
    group->leastDelta = std::min(group->leastDelta, walk.delta);
    group->mostDelta = std::max(group->mostDelta, walk.delta);
    if (!group->deltaBits && group->atDelta.size() > kFilterFrom) {
      group->deltaBits.reset(new uint64_t[kFilterBits / kBitsPerWord]());
      for (const auto& entry : group->atDelta)
        setBit(group->deltaBits.get(), filterBit(entry.first));
    }
    if (group->deltaBits) setBit(group->deltaBits.get(), filterBit(walk.delta));
    group->walks.push_back(w);
    ++group->going;
  }
  void addSeekers(Group* group, uint8_t trackIndex, const Group::Seekers& from) {
    Group::Seekers& to = group->seekers[trackIndex];
    to.walks.insert(to.walks.end(), from.walks.begin(), from.walks.end());
    for (int i = 0; i < kRWords; ++i) to.seeking[i] |= from.seeking[i];
    setBit(group->hasSeekers, trackIndex);
  }

  // Moves the walks of the smaller group into the larger; returns the one kept.
  uint32_t merge(uint32_t a, uint32_t b) {
    if (groups[a].walks.size() < groups[b].walks.size()) std::swap(a, b);
    Group& kept = groups[a];
    Group& gone = groups[b];
    for (const uint32_t w : gone.walks) {
      ++walkSteps;
      Walk& walk = walks[w];
      if (!walk.going) continue;
      walk.delta += gone.base - kept.base;
      addWalk(&kept, w);
    }
    for (const auto& entry : gone.seekers) addSeekers(&kept, entry.first, entry.second);
    gone = Group();
    return a;
  }

  // The walks of the group that have not found R find it at `offset`.
  void find(Group* group, int trackIndex, uint8_t r, uint64_t offset) {
    if (trackIndex < 0 || !hasBit(group->hasSeekers, static_cast<unsigned>(trackIndex))) return;
    Group::Seekers& seekers = group->seekers[static_cast<uint8_t>(trackIndex)];
    if (!hasBit(seekers.seeking, r)) return;
    std::vector<uint32_t>& list = seekers.walks;
    for (std::size_t i = 0; i < list.size();) {
      ++walkSteps;
      const Walk& walk = walks[list[i]];
      if (!walk.going) {
        list[i] = list.back();
        list.pop_back();
        continue;
      }
      Track& track = (*tracks)[walk.track];
      if (!hasBit(track.found, r)) {
        setBit(track.found, r);
        track.places.push_back(static_cast<uint64_t>(r) << kPlaceShift | offset);
      }
      ++i;
    }
    clearBit(seekers.seeking, r);
  }

  // Reads the record at `offset` for the group's walks. Returns false when they have all ended.
  bool step(uint32_t g, uint64_t offset, uint64_t* next) {
    Group& group = groups[g];
    if (offset < blockStart || offset - blockStart + kSectorHeaderSize > blockLength) {
      blockStart = offset;
      blockLength = source->readAt(offset, block.get(), kBlockSize);
    }
    // readSector's walk ends where a header is cut short, and before a record of count 0.
    if (blockLength < kSectorHeaderSize) return false;
    const uint8_t* header = block.get() + static_cast<std::size_t>(offset - blockStart);
    ++recordsRead;
    const uint16_t count = decodeLe16(header + kSectorCountOffset);
    if (count == 0) return false;
    if (header[kSizeCodeOffset] == n) {
      find(&group, trackIndexOf(header[kCylinderOffset], header[kHeadOffset]),
           header[kRecordOffset], offset);
    }
    // It ends after the record at position count - 1.
    const int64_t delta = static_cast<int64_t>(count) - 1 - group.base;
    const bool may = delta >= group.leastDelta && delta <= group.mostDelta &&
                     (!group.deltaBits || hasBit(group.deltaBits.get(), filterBit(delta)));
    const auto ending = may ? group.atDelta.find(delta) : group.atDelta.end();
    if (ending != group.atDelta.end()) {
      for (uint32_t w = ending->second; w != kNoWalk; w = walks[w].nextAtDelta) {
        walks[w].going = false;
        --group.going;
      }
      group.atDelta.erase(ending);
    }
    if (group.going == 0) return false;
    ++group.base;
    *next = offset + kSectorHeaderSize + decodeLe16(header + kDataSizeOffset);
    return true;
  }

  void end(uint32_t g) {
    for (const uint32_t w : groups[g].walks) walks[w].going = false;
    groups[g] = Group();
  }

  // Whether a group waits for a record at or before `offset`, or a start lies there.
  bool waitsBy(uint64_t offset) const {
    return (!heap.empty() && heap.front().first <= offset) ||
           (nextStart < starts.size() && starts[nextStart].first <= offset);
  }

  void run() {
    for (;;) {
      const bool started = nextStart < starts.size();
      if (heap.empty() && !started) return;
      const uint64_t at = !started       ? heap.front().first
                          : heap.empty() ? starts[nextStart].first
                                         : std::min(heap.front().first, starts[nextStart].first);
      uint32_t g = kNoGroup;
      while (!heap.empty() && heap.front().first == at) {
        const uint32_t other = pop().second;
        g = g == kNoGroup ? other : merge(g, other);
      }
      while (nextStart < starts.size() && starts[nextStart].first == at) {
        const uint32_t other = starts[nextStart++].second;
        g = g == kNoGroup ? other : merge(g, other);
      }
      // A group goes on by itself while no other waits for a record before its next.
      uint64_t offset = at;
      uint64_t next = 0;
      while (step(g, offset, &next)) {
        if (waitsBy(next)) {
          push(next, g);
          g = kNoGroup;
          break;
        }
        offset = next;
      }
      if (g != kNoGroup) end(g);
    }
  }

  std::size_t bytes() const {
    std::size_t total = kBlockSize + walks.capacity() * sizeof(Walk) +
                        groups.capacity() * sizeof(Group) +
                        (heap.capacity() + starts.capacity()) * sizeof(Waiting);
    for (const Group& group : groups) {
      total += (group.deltaBits ? kFilterBits / 8 : 0) + group.walks.capacity() * sizeof(uint32_t) +
               (group.atDelta.size() + group.seekers.size()) * kNodeBytes +
               (group.atDelta.bucket_count() + group.seekers.bucket_count()) * sizeof(void*);
      for (const auto& entry : group.seekers) {
        total += sizeof(Group::Seekers) + entry.second.walks.capacity() * sizeof(uint32_t);
      }
    }
    return total;
  }
};

void WalkIndex::clear() {
  built = false;
  trackOf.clear();
  std::vector<Track>().swap(tracks);
  recordsRead = 0;
  walkSteps = 0;
  peakBuildBytes = 0;
}

void WalkIndex::build(ByteSource* source, const std::vector<Start>& starts, uint8_t n) {
  clear();
  built = true;
  sizeCode = n;
  Builder builder;
  builder.source = source;
  builder.n = n;
  builder.tracks = &tracks;
  // One walk for each start and (C, H); a group for each start offset.
  std::vector<std::pair<uint64_t, uint32_t>> byOffset;
  for (const Start& start : starts) {
    const uint64_t key = trackKey(start.offset, start.c, start.h);
    if (trackOf.count(key) != 0) continue;
    const int trackIndex = trackIndexOf(start.c, start.h);
    if (trackIndex < 0) continue;
    const uint32_t w = static_cast<uint32_t>(builder.walks.size());
    trackOf.emplace(key, w);
    tracks.emplace_back();
    Walk walk;
    walk.track = w;
    walk.trackIndex = static_cast<uint8_t>(trackIndex);
    builder.walks.push_back(walk);
    byOffset.emplace_back(start.offset, w);
  }
  std::sort(byOffset.begin(), byOffset.end());
  Group::Seekers one;
  std::fill(std::begin(one.seeking), std::end(one.seeking), ~uint64_t{0});
  for (std::size_t i = 0; i < byOffset.size(); ++i) {
    if (i == 0 || byOffset[i].first != byOffset[i - 1].first) {
      builder.groups.emplace_back();
      builder.starts.emplace_back(byOffset[i].first,
                                  static_cast<uint32_t>(builder.groups.size() - 1));
    }
    Group* group = &builder.groups.back();
    const uint32_t w = byOffset[i].second;
    builder.addWalk(group, w);
    one.walks.assign(1, w);
    builder.addSeekers(group, builder.walks[w].trackIndex, one);
  }
  peakBuildBytes = builder.bytes() + getMemoryBytes();
  builder.run();
  recordsRead = builder.recordsRead;
  walkSteps = builder.walkSteps;
  peakBuildBytes = std::max(peakBuildBytes, builder.bytes() + getMemoryBytes());
  for (Track& track : tracks) {
    std::sort(track.places.begin(), track.places.end());
    for (uint64_t& place : track.places) place &= kOffsetMask;
    track.places.shrink_to_fit();
  }
}

WalkIndex::Answer WalkIndex::find(uint64_t start, uint8_t c, uint8_t h, uint8_t r,
                                  uint64_t* offset) const {
  const auto at = trackOf.find(trackKey(start, c, h));
  if (at == trackOf.end()) return Answer::kNotIndexed;
  const Track& track = tracks[at->second];
  if (!hasBit(track.found, r)) return Answer::kAbsent;
  std::size_t rank = 0;
  const unsigned word = r / kBitsPerWord;
  for (unsigned i = 0; i < word; ++i)
    rank += static_cast<std::size_t>(__builtin_popcountll(track.found[i]));
  const uint64_t below = (uint64_t{1} << (r % kBitsPerWord)) - 1;
  rank += static_cast<std::size_t>(__builtin_popcountll(track.found[word] & below));
  *offset = track.places[rank];
  return Answer::kFound;
}

std::size_t WalkIndex::getMemoryBytes() const {
  std::size_t total = tracks.capacity() * sizeof(Track) + trackOf.size() * kNodeBytes +
                      trackOf.bucket_count() * sizeof(void*);
  for (const Track& track : tracks) total += track.places.capacity() * sizeof(uint64_t);
  return total;
}

}  // namespace d88extract
