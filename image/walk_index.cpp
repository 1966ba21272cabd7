#include "image/walk_index.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include "image/d88_format.h"
#include "image/delta_table.h"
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
constexpr uint32_t kNoWalk = DeltaTable::kNone;
// A track key is its start's offset, then its cylinder and head, a byte each.
constexpr unsigned kByteBits = 8;
constexpr unsigned kStartShift = 2 * kByteBits;
constexpr uint32_t kNoGroup = UINT32_MAX;
// A group of more than kFilterFrom walks keeps a bit for each position difference modulo
// kFilterBits of its walks that a count can still end, so that most records' counts are turned
// away without a lookup. A count ends a walk only at a position up to kLastCountPosition, and
// those positions are fewer than kFilterBits: a bit is set for a walk below it, and cleared when
// the walk ends, or, once the walk has gone past, at the first record whose count finds no walk
// at that difference (each walk's bit turns at most one record in vain to a lookup).
constexpr std::size_t kFilterFrom = 32;
constexpr std::size_t kFilterBits = std::size_t{1} << 16;
constexpr int64_t kLastCountPosition = UINT16_MAX - 1;
static_assert(kLastCountPosition < static_cast<int64_t>(kFilterBits), "one walk a bit");
// A record's successor is at most this many bytes on: its header and the most data it says.
constexpr uint64_t kFarthestStep = kSectorHeaderSize + UINT16_MAX;
// The ring of the horizons to come: a successor lies in one of the next kRingBuckets - 1.
constexpr unsigned kRingBuckets = 128;
constexpr unsigned kRingWords = kRingBuckets / kBitsPerWord;
static_assert(kRingBuckets % kBitsPerWord == 0, "the ring's bits fill their words");
static_assert((WalkIndex::kHorizonBytes - 1 + kFarthestStep) / WalkIndex::kHorizonBytes <
                  kRingBuckets,
              "the ring holds every horizon a successor can lie in");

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
// Its group's lists run through it, so that a group of one walk allocates nothing for them.
struct WalkIndex::Walk {
  int64_t delta = 0;
  uint32_t track = 0;              // its entry in tracks
  uint32_t nextAtDelta = kNoWalk;  // the next walk of its group at the same delta
  uint32_t nextInGroup = kNoWalk;  // the next walk of its group
  uint32_t nextSeeker = kNoWalk;   // the next walk of its group and (C, H)
  uint8_t trackIndex = 0;          // of its (C, H)
  bool going = true;               // readSector's walk has not ended
};

// Walks that have met: from here on they read the same records. The group's base is the
// position, in a walk whose delta is 0, of the record it reads next.
struct WalkIndex::Group {
  // The walks of one (C, H), listed through Walk::nextSeeker, some perhaps ended.
  struct Seekers {
    uint32_t first = kNoWalk;
    uint32_t last = kNoWalk;
    uint64_t seeking[kRWords] = {};  // the R that one of them may not have found
  };
  static constexpr unsigned kSeekerWords = (kTrackIndexes + kBitsPerWord - 1) / kBitsPerWord;
  int64_t base = 0;
  uint64_t waitingAt = 0;           // in the ring: the offset of the record it reads next
  uint32_t nextWaiting = kNoGroup;  // in the ring: the next group of its bucket
  uint32_t going = 0;               // walks not ended
  uint32_t walkCount = 0;           // listed, some perhaps ended
  uint32_t firstWalk = kNoWalk;     // the list, through Walk::nextInGroup
  uint32_t lastWalk = kNoWalk;
  DeltaTable atDelta;
  int64_t leastDelta = INT64_MAX;  // of those in atDelta, or fewer
  int64_t mostDelta = INT64_MIN;
  std::unique_ptr<uint64_t[]> deltaBits;  // kFilterBits, or none
  // The seekers of each track index of (C, H) whose bit hasSeekers holds, in track index order.
  std::vector<Seekers> seekers;
  uint64_t hasSeekers[kSeekerWords] = {};

  // Makes it a new group, every value as Group() has it, but for the room of its seekers,
  // which the next group made here keeps.
  void reset() {
    base = 0;
    waitingAt = 0;
    nextWaiting = kNoGroup;
    going = 0;
    walkCount = 0;
    firstWalk = kNoWalk;
    lastWalk = kNoWalk;
    atDelta.clear();
    leastDelta = INT64_MAX;
    mostDelta = INT64_MIN;
    deltaBits.reset();
    seekers.clear();
    std::fill(std::begin(hasSeekers), std::end(hasSeekers), 0);
  }

  // Where the seekers of track index t lie in seekers, or would.
  std::size_t seekersAt(unsigned t) const {
    std::size_t rank = 0;
    for (unsigned i = 0; i < t / kBitsPerWord; ++i)
      rank += static_cast<std::size_t>(__builtin_popcountll(hasSeekers[i]));
    const uint64_t below = (uint64_t{1} << (t % kBitsPerWord)) - 1;
    return rank +
           static_cast<std::size_t>(__builtin_popcountll(hasSeekers[t / kBitsPerWord] & below));
  }
};

// The pass, horizon by horizon: the groups waiting for a record in each of the horizons to come,
// and the starts not reached yet.
struct WalkIndex::Builder {
  ByteSource* source = nullptr;
  uint8_t n = 0;
  std::vector<Track>* tracks = nullptr;
  std::vector<Walk> walks;
  std::vector<Group> groups;
  using Waiting = std::pair<uint64_t, uint32_t>;  // offset, group
  // The start offsets, in offset order, each with its first walk (walks are in offset order):
  // a start's group is made when the pass reaches it, and a group merged or ended is made
  // again for a later one, so that the groups held are those under way, not one a start.
  std::vector<Waiting> starts;
  const std::vector<uint64_t>* trackKeys = nullptr;  // the walks', in order
  std::vector<uint32_t> freeGroups;
  std::size_t nextStart = 0;
  // The ring: bucket h % kRingBuckets lists (through Group::nextWaiting) the groups waiting for
  // a record in horizon h, every one of them within kRingBuckets horizons of the current one.
  uint32_t ring[kRingBuckets];
  uint64_t busy[kRingWords] = {};  // a bit for each bucket that lists a group
  std::size_t waiting = 0;         // groups in the ring
  std::vector<Waiting> current;    // the groups of the horizon under way, by offset
  std::vector<Waiting> merged;     // room to put them in order
  // A byte for each offset of the horizon, not 0 where a group of current waits not yet run:
  // a record's successor is looked up in one load.
  uint8_t pending[kHorizonBytes] = {};
  uint64_t horizonStart = 0;
  // The image's bytes from blockStart on, read a block at a time from a horizon's start, which
  // holds every header of that horizon: the pass goes up the image.
  std::unique_ptr<uint8_t[]> block{new uint8_t[kBlockSize]};
  uint64_t blockStart = 0;
  std::size_t blockLength = 0;
  bool blockEndsImage = false;  // the source had no more bytes to give
  uint64_t recordsRead = 0;
  uint64_t walkSteps = 0;

  Builder() { std::fill(std::begin(ring), std::end(ring), kNoGroup); }

  // Puts group g in the bucket of the horizon of the record at `offset`.
  void wait(uint32_t g, uint64_t offset) {
    const unsigned bucket = static_cast<unsigned>(offset / kHorizonBytes % kRingBuckets);
    groups[g].waitingAt = offset;
    groups[g].nextWaiting = ring[bucket];
    ring[bucket] = g;
    setBit(busy, bucket);
    ++waiting;
  }

  // The number of horizons from `from` on to the first whose bucket lists a group: 0 to
  // kRingBuckets - 1. Requires waiting > 0.
  uint64_t toBusy(uint64_t from) const {
    const unsigned first = static_cast<unsigned>(from % kRingBuckets);
    for (unsigned i = 0; i <= kRingWords; ++i) {
      const unsigned word = (first / kBitsPerWord + i) % kRingWords;
      uint64_t bits = busy[word];
      if (i == 0) bits &= ~uint64_t{0} << (first % kBitsPerWord);
      if (bits != 0) {
        const unsigned bucket = word * kBitsPerWord + static_cast<unsigned>(__builtin_ctzll(bits));
        return (bucket + kRingBuckets - first) % kRingBuckets;
      }
    }
    return 0;
  }

  void addWalk(Group* group, uint32_t w) {
    Walk& walk = walks[w];
    walk.nextAtDelta = group->atDelta.replace(walk.delta, w);
    group->leastDelta = std::min(group->leastDelta, walk.delta);
    group->mostDelta = std::max(group->mostDelta, walk.delta);
    if (!group->deltaBits && group->atDelta.size() > kFilterFrom) {
      group->deltaBits.reset(new uint64_t[kFilterBits / kBitsPerWord]());
      group->atDelta.forEach([group](int64_t delta) {
        if (group->base + delta <= kLastCountPosition)
          setBit(group->deltaBits.get(), filterBit(delta));
      });
    } else if (group->deltaBits && group->base + walk.delta <= kLastCountPosition) {
      setBit(group->deltaBits.get(), filterBit(walk.delta));
    }
    walk.nextInGroup = kNoWalk;
    if (group->lastWalk == kNoWalk) {
      group->firstWalk = w;
    } else {
      walks[group->lastWalk].nextInGroup = w;
    }
    group->lastWalk = w;
    ++group->walkCount;
    ++group->going;
  }
  // Adds the seekers `from` (their list of walks, their R) to the group's of trackIndex.
  void addSeekers(Group* group, uint8_t trackIndex, const Group::Seekers& from) {
    const std::size_t at = group->seekersAt(trackIndex);
    if (!hasBit(group->hasSeekers, trackIndex)) {
      setBit(group->hasSeekers, trackIndex);
      group->seekers.insert(group->seekers.begin() + static_cast<std::ptrdiff_t>(at), from);
      return;
    }
    Group::Seekers& to = group->seekers[at];
    if (to.last == kNoWalk) {
      to.first = from.first;
    } else {
      walks[to.last].nextSeeker = from.first;
    }
    if (from.last != kNoWalk) to.last = from.last;
    for (int i = 0; i < kRWords; ++i) to.seeking[i] |= from.seeking[i];
  }

  // Moves the walks of the smaller group into the larger; returns the one kept.
  uint32_t merge(uint32_t a, uint32_t b) {
    if (groups[a].walkCount < groups[b].walkCount) std::swap(a, b);
    Group& kept = groups[a];
    Group& gone = groups[b];
    for (uint32_t w = gone.firstWalk; w != kNoWalk;) {
      ++walkSteps;
      Walk& walk = walks[w];
      const uint32_t next = walk.nextInGroup;
      if (walk.going) {
        walk.delta += gone.base - kept.base;
        addWalk(&kept, w);
      }
      w = next;
    }
    std::size_t i = 0;
    for (unsigned word = 0; word < Group::kSeekerWords; ++word) {
      for (uint64_t bits = gone.hasSeekers[word]; bits != 0; bits &= bits - 1) {
        const unsigned t = word * kBitsPerWord + static_cast<unsigned>(__builtin_ctzll(bits));
        addSeekers(&kept, static_cast<uint8_t>(t), gone.seekers[i++]);
      }
    }
    freeGroup(b);
    return a;
  }

  // The walks of the group that have not found R find it at `offset`.
  [[gnu::noinline]] void find(Group* group, int trackIndex, uint8_t r, uint64_t offset) {
    if (trackIndex < 0 || !hasBit(group->hasSeekers, static_cast<unsigned>(trackIndex))) return;
    Group::Seekers& seekers = group->seekers[group->seekersAt(static_cast<unsigned>(trackIndex))];
    if (!hasBit(seekers.seeking, r)) return;
    // The walks that have ended leave the list on the way.
    uint32_t before = kNoWalk;
    for (uint32_t w = seekers.first; w != kNoWalk;) {
      ++walkSteps;
      const Walk& walk = walks[w];
      const uint32_t next = walk.nextSeeker;
      if (!walk.going) {
        if (before == kNoWalk) {
          seekers.first = next;
        } else {
          walks[before].nextSeeker = next;
        }
        if (seekers.last == w) seekers.last = before;
        w = next;
        continue;
      }
      Track& track = (*tracks)[walk.track];
      if (!hasBit(track.found, r)) {
        setBit(track.found, r);
        track.places.push(static_cast<uint64_t>(r) << kPlaceShift | offset);
      }
      before = w;
      w = next;
    }
    clearBit(seekers.seeking, r);
  }

  // Ends the walks of the group at `delta`, if any. Returns false when none of its walks goes
  // on. Where none is at delta, its bit was that of a walk gone past the positions a count
  // ends, and no walk that a count can end has it.
  [[gnu::noinline]] bool endWalks(Group* group, int64_t delta) {
    if (group->deltaBits) clearBit(group->deltaBits.get(), filterBit(delta));
    const uint32_t ending = group->atDelta.find(delta);
    if (ending == kNoWalk) return true;
    for (uint32_t w = ending; w != kNoWalk; w = walks[w].nextAtDelta) {
      walks[w].going = false;
      --group->going;
    }
    group->atDelta.erase(delta);
    return group->going != 0;
  }

  // Makes the block hold every header of the horizon from horizonStart on, or as many of them
  // as the image holds.
  void readHorizon() {
    const uint64_t blockEnd = blockStart + blockLength;
    if (blockStart <= horizonStart &&
        (horizonStart + kHorizonBytes + kSectorHeaderSize <= blockEnd || blockEndsImage)) {
      return;
    }
    blockStart = horizonStart;
    blockLength = source->readAt(blockStart, block.get(), kBlockSize);
    blockEndsImage = blockLength < kBlockSize;
  }

  void end(uint32_t g) {
    for (uint32_t w = groups[g].firstWalk; w != kNoWalk; w = walks[w].nextInGroup) {
      walks[w].going = false;
    }
    freeGroup(g);
  }

  void freeGroup(uint32_t g) {
    groups[g].reset();
    freeGroups.push_back(g);
  }

  // Makes the group of the walks of start s, as they begin.
  uint32_t openStart(std::size_t s) {
    uint32_t g = 0;
    if (freeGroups.empty()) {
      g = static_cast<uint32_t>(groups.size());
      groups.emplace_back();
    } else {
      g = freeGroups.back();
      freeGroups.pop_back();
    }
    joinStart(g, s);
    return g;
  }

  // Adds the walks of start s, as they begin, to group g, whose next record is their first:
  // what merging a group of their own into g would do, without the group.
  void joinStart(uint32_t g, std::size_t s) {
    Group* group = &groups[g];
    Group::Seekers one;
    std::fill(std::begin(one.seeking), std::end(one.seeking), ~uint64_t{0});
    const uint64_t offset = starts[s].first;
    for (std::size_t i = starts[s].second;
         i < trackKeys->size() && ((*trackKeys)[i] >> kStartShift) == offset; ++i) {
      const uint32_t w = static_cast<uint32_t>(i);
      walks[w].delta = -group->base;  // at position 0
      addWalk(group, w);
      one.first = one.last = w;
      addSeekers(group, walks[w].trackIndex, one);
    }
  }

  // Runs the group of current[i] from its record on while its records lie below `end`, taking
  // in the groups waiting for a record it reaches, then puts it in the bucket of its next
  // record, or ends it with its walks.
  void runOn(std::size_t i, uint64_t end) {
    uint32_t g = current[i].second;
    Group* group = &groups[g];
    // The group's own values, kept here while it runs.
    int64_t base = group->base;
    // A walk's delta lies in [leastDelta, leastDelta + span]: one unsigned comparison turns
    // away most counts of a group without a filter, the bit of a filtered group's. (The group
    // has had a walk, so leastDelta <= mostDelta.)
    uint64_t leastDelta = static_cast<uint64_t>(group->leastDelta);
    uint64_t span = static_cast<uint64_t>(group->mostDelta) - leastDelta;
    uint64_t* bits = group->deltaBits.get();
    // And the pass's, which the stores to the group's bits might otherwise be taken to change;
    // the record is found by its place in the block, its offset less the block's.
    const uint8_t* const bytes = block.get();
    const uint64_t from = blockStart;
    // A header lies whole in the block when it starts below headersEnd.
    const std::size_t headersEnd =
        blockLength >= kSectorHeaderSize ? blockLength - kSectorHeaderSize + 1 : 0;
    const std::size_t horizonAt = static_cast<std::size_t>(horizonStart - from);
    const std::size_t endAt = static_cast<std::size_t>(end - from);
    const uint8_t sizeCode = n;
    std::size_t at = static_cast<std::size_t>(current[i].first - from);
    uint64_t records = 0;
    bool goes = false;
    for (;;) {
      // readSector's walk ends where a header is cut short, and before a record of count 0.
      if (at >= headersEnd) break;
      const uint8_t* header = bytes + at;
      ++records;
      const uint16_t count = decodeLe16(header + kSectorCountOffset);
      if (count == 0) break;
      if (header[kSizeCodeOffset] == sizeCode) {
        find(group, trackIndexOf(header[kCylinderOffset], header[kHeadOffset]),
             header[kRecordOffset], from + at);
      }
      // A walk ends after the record at position count - 1.
      const int64_t delta = static_cast<int64_t>(count) - 1 - base;
      const bool mayEnd = bits != nullptr ? hasBit(bits, filterBit(delta))
                                          : static_cast<uint64_t>(delta) - leastDelta <= span;
      if (mayEnd && !endWalks(group, delta)) {
        break;
      }
      ++base;
      const std::size_t next = at + kSectorHeaderSize + decodeLe16(header + kDataSizeOffset);
      if (next >= endAt) {
        group->base = base;
        wait(g, from + next);
        goes = true;
        break;
      }
      const std::size_t place = next - horizonAt;
      if (pending[place] != 0) {
        const auto there = std::lower_bound(current.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                            current.end(), Waiting(from + next, 0));
        group->base = base;
        g = merge(g, there->second);
        there->second = kNoGroup;
        pending[place] = 0;
        group = &groups[g];
        base = group->base;
        leastDelta = static_cast<uint64_t>(group->leastDelta);
        span = static_cast<uint64_t>(group->mostDelta) - leastDelta;
        bits = group->deltaBits.get();
      }
      at = next;
    }
    recordsRead += records;
    if (!goes) this->end(g);
  }

  // Horizon by horizon, each from the groups waiting in it and the starts in it, lowest first:
  // the groups waiting for the same record are merged (a start joins the group waiting for its
  // record), then each runs on by itself to the horizon's end, taking in those that wait for a
  // record it reaches. Two that meet at another record walk the same records to the horizon's
  // end and are merged at the next.
  void run() {
    uint64_t horizon = 0;
    for (;;) {
      const bool started = nextStart < starts.size();
      if (waiting == 0 && !started) return;
      const uint64_t startHorizon = started ? starts[nextStart].first / kHorizonBytes : UINT64_MAX;
      horizon = waiting == 0 ? startHorizon : std::min(startHorizon, horizon + toBusy(horizon));
      horizonStart = horizon * kHorizonBytes;
      const unsigned bucket = static_cast<unsigned>(horizon % kRingBuckets);
      for (uint32_t g = ring[bucket]; g != kNoGroup; g = groups[g].nextWaiting) {
        current.emplace_back(groups[g].waitingAt, g);
        --waiting;
      }
      ring[bucket] = kNoGroup;
      clearBit(busy, bucket);
      // The groups of the ring by offset; a start at a record that one of them waits for joins
      // it, the others have groups of their own, in offset order, merged in with them.
      const std::size_t fromRing = current.size();
      if (fromRing > 1) std::sort(current.begin(), current.end());
      for (std::size_t j = 0;
           nextStart < starts.size() && starts[nextStart].first / kHorizonBytes <= horizon;
           ++nextStart) {
        const uint64_t offset = starts[nextStart].first;
        while (j < fromRing && current[j].first < offset) ++j;
        if (j < fromRing && current[j].first == offset) {
          joinStart(current[j].second, nextStart);
        } else {
          current.emplace_back(offset, openStart(nextStart));
        }
      }
      if (fromRing > 0 && current.size() > fromRing) {
        const auto middle = current.begin() + static_cast<std::ptrdiff_t>(fromRing);
        merged.clear();
        std::merge(current.begin(), middle, middle, current.end(), std::back_inserter(merged));
        current.swap(merged);
      }
      std::size_t kept = 0;
      for (std::size_t i = 0; i < current.size(); ++i) {
        if (kept > 0 && current[kept - 1].first == current[i].first) {
          current[kept - 1].second = merge(current[kept - 1].second, current[i].second);
        } else {
          current[kept++] = current[i];
          pending[current[i].first - horizonStart] = 1;
        }
      }
      current.resize(kept);
      const uint64_t end = horizonStart + kHorizonBytes;
      readHorizon();
      for (std::size_t i = 0; i < current.size(); ++i) {
        if (current[i].second == kNoGroup) continue;  // taken in by a lower group
        pending[current[i].first - horizonStart] = 0;
        runOn(i, end);
      }
      current.clear();
      ++horizon;
    }
  }

  std::size_t bytes() const {
    std::size_t total =
        kBlockSize + walks.capacity() * sizeof(Walk) + groups.capacity() * sizeof(Group) +
        (current.capacity() + merged.capacity() + starts.capacity()) * sizeof(Waiting) +
        sizeof(ring) + sizeof(busy) + sizeof(pending);
    for (const Group& group : groups) {
      total += (group.deltaBits ? kFilterBits / 8 : 0) + group.atDelta.heapBytes() +
               group.seekers.capacity() * sizeof(Group::Seekers);
    }
    return total;
  }
};

void WalkIndex::clear() {
  built = false;
  std::vector<uint64_t>().swap(trackKeys);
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
  // One walk for each start and (C, H), in the order of their keys, that of their offsets; a
  // group for each start offset, when the pass reaches it.
  trackKeys.reserve(starts.size());
  for (const Start& start : starts) {
    if (trackIndexOf(start.c, start.h) >= 0) {
      trackKeys.push_back(trackKey(start.offset, start.c, start.h));
    }
  }
  std::sort(trackKeys.begin(), trackKeys.end());
  trackKeys.erase(std::unique(trackKeys.begin(), trackKeys.end()), trackKeys.end());
  builder.trackKeys = &trackKeys;
  tracks.resize(trackKeys.size());
  builder.walks.resize(trackKeys.size());
  std::size_t offsets = 0;
  for (std::size_t i = 0; i < trackKeys.size(); ++i) {
    const uint64_t key = trackKeys[i];
    Walk& walk = builder.walks[i];
    walk.track = static_cast<uint32_t>(i);
    walk.trackIndex = static_cast<uint8_t>(
        trackIndexOf(static_cast<uint8_t>(key >> kByteBits), static_cast<uint8_t>(key)));
    if (i == 0 || key >> kStartShift != trackKeys[i - 1] >> kStartShift) ++offsets;
  }
  builder.starts.reserve(offsets);
  for (std::size_t i = 0; i < trackKeys.size(); ++i) {
    const uint64_t offset = trackKeys[i] >> kStartShift;
    if (i == 0 || offset != trackKeys[i - 1] >> kStartShift) {
      builder.starts.emplace_back(offset, static_cast<uint32_t>(i));
    }
  }
  peakBuildBytes = builder.bytes() + getMemoryBytes();
  builder.run();
  recordsRead = builder.recordsRead;
  walkSteps = builder.walkSteps;
  peakBuildBytes = std::max(peakBuildBytes, builder.bytes() + getMemoryBytes());
  for (Track& track : tracks) track.places.sortAndFit(kOffsetMask);
}

void WalkIndex::Places::push(uint64_t place) {
  if (count == 0) {
    first = place;
  } else {
    if (count - 1 == capacity) {
      const uint32_t grown = capacity == 0 ? 1 : 2 * capacity;
      std::unique_ptr<uint64_t[]> moved(new uint64_t[grown]);
      std::copy(more.get(), more.get() + capacity, moved.get());
      more = std::move(moved);
      capacity = grown;
    }
    more[count - 1] = place;
  }
  ++count;
}

void WalkIndex::Places::sortAndFit(uint64_t mask) {
  if (count >= 2) {
    // The others sorted, the least of all becomes the first and the first goes in among them.
    uint64_t* const rest = more.get();
    const uint32_t others = count - 1;
    std::sort(rest, rest + others);
    const auto below = static_cast<uint32_t>(std::lower_bound(rest, rest + others, first) - rest);
    if (below > 0) {
      const uint64_t was = first;
      first = rest[0];
      std::copy(rest + 1, rest + below, rest);
      rest[below - 1] = was;
    }
    if (capacity != others) {
      std::unique_ptr<uint64_t[]> fitted(new uint64_t[others]);
      std::copy(rest, rest + others, fitted.get());
      more = std::move(fitted);
      capacity = others;
    }
    for (uint32_t i = 0; i < others; ++i) more[i] &= mask;
  }
  first &= mask;
}

bool WalkIndex::trackAt(uint64_t key, std::size_t* i) const {
  const std::size_t size = trackKeys.size();
  std::size_t low = 0;
  std::size_t high = size;
  if (lastTrack < size && trackKeys[lastTrack] <= key) {
    if (trackKeys[lastTrack] == key) {
      *i = lastTrack;
      return true;
    }
    // Steps of 1, 2, 4 and so on from there to an entry past key, or the end.
    low = lastTrack + 1;
    for (std::size_t step = 1; low + step - 1 < size; step *= 2) {
      if (trackKeys[low + step - 1] >= key) {
        high = low + step;
        break;
      }
      low += step;
    }
  }
  const auto at = std::lower_bound(trackKeys.begin() + static_cast<std::ptrdiff_t>(low),
                                   trackKeys.begin() + static_cast<std::ptrdiff_t>(high), key);
  if (at == trackKeys.end() || *at != key) return false;
  *i = lastTrack = static_cast<std::size_t>(at - trackKeys.begin());
  return true;
}

WalkIndex::Answer WalkIndex::find(uint64_t start, uint8_t c, uint8_t h, uint8_t r,
                                  uint64_t* offset) const {
  std::size_t at = 0;
  if (!trackAt(trackKey(start, c, h), &at)) return Answer::kNotIndexed;
  const Track& track = tracks[at];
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
  std::size_t total = tracks.capacity() * sizeof(Track) + trackKeys.capacity() * sizeof(uint64_t);
  for (const Track& track : tracks) total += track.places.heapBytes();
  return total;
}

}  // namespace d88extract
