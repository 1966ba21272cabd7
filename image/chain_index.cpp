#include "image/chain_index.h"

#include <algorithm>

#include "image/d88_format.h"
#include "image/d88_image.h"
#include "image/little_endian.h"

namespace d88extract {
namespace {

// A record ends the walks that reach it at position count - 1: at most this many positions
// after their start, for a count of 65,535.
constexpr int64_t kMaxReach = 65534;
constexpr uint16_t kNoClaim = 0xFFFF;

// The offsets read are kept by page of 2^kPageShift image bytes: the chains with a record in
// the page, whose records are in offset order, and a bit a byte once many chains meet there.
constexpr unsigned kPageShift = 13;
constexpr std::size_t kPageBytes = std::size_t{1} << kPageShift;
constexpr std::size_t kBitsPerWord = 64;
constexpr std::size_t kPageWords = kPageBytes / kBitsPerWord;
// Past this many chains listed in a page, whether an offset was read is kept as a bit of it.
constexpr std::size_t kSparsePageChains = 4;

constexpr unsigned kBitsPerByte = 8;
constexpr uint32_t kNoList = UINT32_MAX;
constexpr std::size_t kFirstIdSlots = 64;  // a power of two
// The ID table grows before more than kIdLoadTenths tenths of its slots are taken.
constexpr std::size_t kIdLoadTenths = 7;

constexpr int64_t kAnyNumber = INT64_MAX;

uint64_t addSaturating(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

uint64_t mixKey(uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return key;
}

uint64_t idKey(uint32_t chain, uint32_t id) {
  return (static_cast<uint64_t>(chain) + 1) << 32 | id;
}

}  // namespace

// What follows a chain's last record.
enum class ChainEnd : uint8_t {
  kUnread,  // its successor has not been read
  kEnd,     // no header follows: the image ends
  kLink,    // a record of another chain, not its first (two records lead to it)
};

// Records one after another that are alike (ID, count, data size, marks), as filler is: kept
// once, with their number.
struct ChainIndex::Run {
  uint64_t offset;  // of the first record's header
  int64_t coord;    // of the first record
  uint32_t id;
  uint32_t length;  // records
  uint16_t count;
  uint16_t dataSize;
  uint16_t marks;  // the deleted-data mark, and the status above it

  uint64_t stride() const { return kSectorHeaderSize + dataSize; }
  int64_t end() const { return coord + static_cast<int64_t>(length); }
  uint64_t offsetAt(int64_t k) const {
    return offset + static_cast<uint64_t>(k - coord) * stride();
  }
  IndexedRecord recordAt(int64_t k) const {
    return {offsetAt(k),
            id,
            count,
            dataSize,
            static_cast<uint8_t>(marks),
            static_cast<uint8_t>(marks >> kBitsPerByte)};
  }
};

// Records read one after another from some start: each record's successor is the next. Records
// are placed by a coordinate that grows by one a record, so that a walk's position is a
// difference of coordinates. Chains that come to follow one another are joined into one.
struct ChainIndex::Chain {
  TwoEnded<Run> runs;  // in order, the first at coordinate lo
  int64_t size = 0;    // records
  // For each coordinate k, how many records after k lies the first record that ends a walk
  // started at k (kNoClaim: none has been read).
  TwoEnded<uint16_t> claims;
  // The same for walks that would start before lo, whose first records are not in the chain.
  std::vector<Claim> pending;
  bool pendingSorted = true;
  TwoEnded<CoordRange> zeros;  // coordinates of the records whose count is 0, in order
  int64_t lo = 0;
  ChainEnd end = ChainEnd::kUnread;
  uint64_t linkOffset = 0;  // for kLink
  bool alive = true;
  bool ids = false;  // whether its records are in the sector ID index

  int64_t hi() const { return lo + size - 1; }
  // The run that holds coordinate k, which must be in the chain.
  std::size_t runOf(int64_t k) const {
    const auto after =
        std::upper_bound(runs.begin(), runs.end(), k,
                         [](int64_t value, const Run& run) { return value < run.coord; });
    return static_cast<std::size_t>(after - runs.begin()) - 1;
  }
  IndexedRecord recordAt(int64_t k) const { return runs[runOf(k)].recordAt(k); }
  uint64_t lastOffset() const { return runs.back().offsetAt(runs.back().end() - 1); }
  // Stores in *coord the coordinate of the record at `offset`. Returns false when none is.
  bool coordOf(uint64_t offset, int64_t* coord) const {
    if (runs.empty() || runs.front().offset > offset || lastOffset() < offset) return false;
    auto run = std::upper_bound(runs.begin(), runs.end(), offset,
                                [](uint64_t value, const Run& r) { return value < r.offset; });
    --run;
    const uint64_t delta = offset - run->offset;
    const uint64_t n = delta / run->stride();
    if (delta % run->stride() != 0 || n >= run->length) return false;
    *coord = run->coord + static_cast<int64_t>(n);
    return true;
  }
};

struct ChainIndex::Page {
  std::unique_ptr<uint64_t[]> bits;  // a bit for each byte of the page, once many chains meet
  std::vector<uint32_t> chains;      // chains with a record here, some perhaps absorbed since

  bool holds(std::size_t at) const {
    return (bits[at / kBitsPerWord] >> (at % kBitsPerWord) & 1) != 0;
  }
  void add(std::size_t at) { bits[at / kBitsPerWord] |= uint64_t{1} << (at % kBitsPerWord); }
};

struct ChainIndex::IdSlot {
  uint64_t key = 0;         // idKey; 0 when the slot is free
  CoordRange only{0, 0};    // the coordinates, while they are one range and list is kNoList
  uint32_t list = kNoList;  // else their ranges in order, in idLists
};

ChainIndex::ChainIndex() = default;
ChainIndex::~ChainIndex() = default;

void ChainIndex::reset(ByteSource* newSource) {
  source = newSource;
  chains.clear();
  parent.clear();
  pages.clear();
  lastPage = nullptr;
  unreadSuccessors.clear();
  hasLatestUnread = false;
  walkEnds.clear();
  std::vector<IdSlot>().swap(idSlots);
  lastIdSlot = nullptr;
  idCount = 0;
  idLists.clear();
  freeIdLists.clear();
  recordsRead = 0;
}

uint32_t ChainIndex::find(uint32_t chain) {
  uint32_t root = chain;
  while (parent[root] != root) root = parent[root];
  while (parent[chain] != root) {
    const uint32_t next = parent[chain];
    parent[chain] = root;
    chain = next;
  }
  return root;
}

ChainIndex::Page* ChainIndex::pageOf(uint64_t offset) {
  const uint64_t key = offset >> kPageShift;
  if (lastPage == nullptr || key != lastPageKey) {
    if (key >= pages.size() || pages[key].chains.empty()) return nullptr;
    lastPage = &pages[key];
    lastPageKey = key;
  }
  return lastPage;
}

bool ChainIndex::findInPage(Page* page, uint64_t offset, Place* out) {
  if (page->bits && !page->holds(static_cast<std::size_t>(offset & (kPageBytes - 1)))) {
    return false;
  }
  for (const uint32_t listed : page->chains) {
    const uint32_t chain = find(listed);
    int64_t coord = 0;
    // Records are mostly read in the order they lie: most offsets asked for come after all, which
    // coordOf turns away at once.
    if (chains[chain]->coordOf(offset, &coord)) {
      *out = {chain, coord};
      return true;
    }
  }
  return false;
}

bool ChainIndex::isRead(uint64_t offset) {
  Page* page = pageOf(offset);
  if (page == nullptr) return false;
  if (page->bits) return page->holds(static_cast<std::size_t>(offset & (kPageBytes - 1)));
  Place place;
  return findInPage(page, offset, &place);
}

bool ChainIndex::locate(uint64_t offset, Place* out) {
  Page* page = pageOf(offset);
  return page != nullptr && findInPage(page, offset, out);
}

void ChainIndex::markRead(uint64_t offset, uint32_t chain) {
  const uint64_t key = offset >> kPageShift;
  if (lastPage == nullptr || key != lastPageKey) {
    // Only offsets of headers read in full are marked, so the table stays within the image.
    if (key >= pages.size()) pages.resize(key + 1);
    lastPage = &pages[key];
    lastPageKey = key;
  }
  Page& page = *lastPage;
  if (page.bits) page.add(static_cast<std::size_t>(offset & (kPageBytes - 1)));
  if (!page.chains.empty() && page.chains.back() == chain) return;
  page.chains.push_back(chain);
  if (page.bits || page.chains.size() <= kSparsePageChains) return;
  // Many chains meet here: a search through each would cost too much, so mark every offset
  // read in the page, this one (already in its chain) included.
  page.bits.reset(new uint64_t[kPageWords]());
  const uint64_t first = key << kPageShift;
  for (const uint32_t listed : page.chains) {
    const Chain& c = *chains[find(listed)];
    if (c.runs.empty()) continue;
    auto run = std::upper_bound(c.runs.begin(), c.runs.end(), first,
                                [](uint64_t value, const Run& r) { return value < r.offset; });
    if (run != c.runs.begin()) --run;
    for (; run != c.runs.end() && run->offset >> kPageShift <= key; ++run) {
      int64_t k = run->coord;
      if (run->offset < first) {
        k += static_cast<int64_t>((first - run->offset + run->stride() - 1) / run->stride());
      }
      for (; k < run->end() && run->offsetAt(k) >> kPageShift == key; ++k) {
        page.add(static_cast<std::size_t>(run->offsetAt(k) & (kPageBytes - 1)));
      }
    }
  }
}

uint64_t ChainIndex::successor(const Chain& chain) const {
  return addSaturating(chain.lastOffset(), chain.runs.back().stride());
}

void ChainIndex::setUnread(uint32_t chain) {
  Chain& c = *chains[chain];
  c.end = ChainEnd::kUnread;
  // The latest is kept apart: a disk's next track mostly starts where the last walk stopped.
  if (hasLatestUnread) unreadSuccessors[latestUnread.offset] = latestUnread.chain;
  latestUnread = {successor(c), chain};
  hasLatestUnread = true;
}

void ChainIndex::clearUnread(uint32_t chain) {
  const Chain& c = *chains[chain];
  if (c.end != ChainEnd::kUnread || c.size == 0) return;
  const uint64_t next = successor(c);
  if (hasLatestUnread && latestUnread.offset == next && find(latestUnread.chain) == chain) {
    hasLatestUnread = false;
    return;
  }
  const auto found = unreadSuccessors.find(next);
  if (found != unreadSuccessors.end() && find(found->second) == chain) {
    unreadSuccessors.erase(found);
  }
}

bool ChainIndex::findUnread(uint64_t offset, uint32_t* chain) {
  if (hasLatestUnread && latestUnread.offset == offset) {
    *chain = find(latestUnread.chain);
    return true;
  }
  const auto found = unreadSuccessors.find(offset);
  if (found == unreadSuccessors.end()) return false;
  *chain = find(found->second);
  return true;
}

bool ChainIndex::locateOrRead(uint64_t start, const Goal& goal, Place* out) {
  if (isRead(start)) return locate(start, out);
  // A start that follows on from a chain's last record extends that chain.
  uint32_t waiting = 0;
  if (findUnread(start, &waiting)) {
    const Chain& c = *chains[waiting];
    if (c.end == ChainEnd::kUnread && successor(c) == start)
      return readFrom(waiting, start, 0, goal, out);
  }
  const uint32_t chain = static_cast<uint32_t>(chains.size());
  chains.push_back(std::make_unique<Chain>());
  parent.push_back(chain);
  const bool found = readFrom(chain, start, 0, goal, out);
  if (chains[chain]->alive && chains[chain]->size == 0) {
    // Not even the first header can be read.
    chains.pop_back();
    parent.pop_back();
    return false;
  }
  return found;
}

bool ChainIndex::readFrom(uint32_t chain, uint64_t at, int64_t position, const Goal& goal,
                          Place* out) {
  const Chain& c = *chains[chain];
  const int64_t before = c.size;
  const int64_t coord = c.lo + before;
  readRun(chain, at, position, goal);
  // Unless the chain was moved into another (which leaves it empty), the first record read keeps
  // its coordinate.
  if (c.size > before) {
    *out = {chain, coord};
    return true;
  }
  return locate(at, out);
}

void ChainIndex::readRun(uint32_t chain, uint64_t at, int64_t position, Goal goal) {
  clearUnread(chain);
  uint8_t header[kSectorHeaderSize];
  for (;;) {
    if (isRead(at)) {
      join(chain, at);
      return;
    }
    if (source == nullptr || source->readAt(at, header, kSectorHeaderSize) < kSectorHeaderSize) {
      chains[chain]->end = ChainEnd::kEnd;
      return;
    }
    append(chain, at, header);
    const uint16_t count = decodeLe16(header + kSectorCountOffset);
    const bool last =
        count == position + 1 || (goal.stopAtZero && count == 0) || --goal.budget <= 0;
    at = addSaturating(at, kSectorHeaderSize + decodeLe16(header + kDataSizeOffset));
    ++position;
    if (last) {
      setUnread(chain);
      return;
    }
  }
}

void ChainIndex::append(uint32_t chain, uint64_t at, const uint8_t* header) {
  Chain& c = *chains[chain];
  const int64_t coord = c.lo + c.size;
  const Run record{
      at,
      coord,
      packSectorId(header[kCylinderOffset], header[kHeadOffset], header[kRecordOffset],
                   header[kSizeCodeOffset]),
      1,
      decodeLe16(header + kSectorCountOffset),
      decodeLe16(header + kDataSizeOffset),
      static_cast<uint16_t>(header[kDeletedMarkOffset] | header[kStatusOffset] << kBitsPerByte)};
  Run* last = c.runs.empty() ? nullptr : &c.runs.back();
  if (last != nullptr && last->id == record.id && last->count == record.count &&
      last->dataSize == record.dataSize && last->marks == record.marks &&
      last->length < UINT32_MAX && last->offsetAt(last->end()) == at) {
    ++last->length;
  } else {
    c.runs.push_back(record);
  }
  ++c.size;
  c.claims.push_back(kNoClaim);
  if (record.count == 0) {
    if (!c.zeros.empty() && c.zeros.back().first + c.zeros.back().count == coord) {
      ++c.zeros.back().count;
    } else {
      c.zeros.push_back({coord, 1});
    }
  } else {
    const int64_t target = coord - record.count + 1;
    if (target >= c.lo) {
      uint16_t& claim = c.claims[static_cast<std::size_t>(target - c.lo)];
      claim = std::min(claim, static_cast<uint16_t>(coord - target));
    } else {
      if (!c.pending.empty() && c.pending.back().target > target) c.pendingSorted = false;
      c.pending.push_back({target, coord});
    }
  }
  if (c.ids) addIdBack(chain, record.id, coord, 1);
  markRead(at, chain);
  ++recordsRead;
}

void ChainIndex::join(uint32_t chain, uint64_t next) {
  Place place;
  if (!locate(next, &place)) {  // cannot happen: next was read
    chains[chain]->end = ChainEnd::kEnd;
    return;
  }
  const Chain& following = *chains[place.chain];
  if (place.chain != chain && place.coord == following.lo) {
    // No record led to `following` yet: the two are one chain now, held by the larger.
    if (chains[chain]->size >= following.size) {
      absorbBack(chain, place.chain);
    } else {
      absorbFront(place.chain, chain);
    }
    return;
  }
  chains[chain]->end = ChainEnd::kLink;
  chains[chain]->linkOffset = next;
}

void ChainIndex::absorbBack(uint32_t kept, uint32_t gone) {
  Chain& a = *chains[kept];
  Chain& b = *chains[gone];
  clearUnread(gone);
  if (a.ids || b.ids) {
    indexIds(kept);
    indexIds(gone);
  }
  const int64_t shift = a.hi() + 1 - b.lo;
  // b's walks that start before it start in a now.
  for (const Claim& claim : b.pending) {
    const int64_t target = claim.target + shift;
    const int64_t claimer = claim.claimer + shift;
    if (target >= a.lo) {
      uint16_t& slot = a.claims[static_cast<std::size_t>(target - a.lo)];
      slot = std::min(slot, static_cast<uint16_t>(claimer - target));
    } else {
      a.pending.push_back({target, claimer});
      a.pendingSorted = false;
    }
  }
  for (Run run : b.runs) {
    run.coord += shift;
    a.runs.push_back(run);
  }
  a.size += b.size;
  a.claims.append(b.claims.begin(), b.claims.end());
  for (const CoordRange& zero : b.zeros) a.zeros.push_back({zero.first + shift, zero.count});
  if (a.ids) moveIds(gone, kept, shift, false);
  a.end = b.end;
  a.linkOffset = b.linkOffset;
  b = Chain();
  b.alive = false;
  parent[gone] = kept;
  if (a.end == ChainEnd::kUnread) setUnread(kept);
}

void ChainIndex::absorbFront(uint32_t kept, uint32_t gone) {
  Chain& b = *chains[kept];
  Chain& a = *chains[gone];
  if (a.ids || b.ids) {
    indexIds(kept);
    indexIds(gone);
  }
  const int64_t size = a.size;
  const int64_t shift = b.lo - 1 - a.hi();
  const int64_t lo = b.lo - size;
  // The walks that start in a: ended by its own records first, then by b's.
  std::vector<uint16_t> front(a.claims.begin(), a.claims.end());
  if (!b.pendingSorted) {
    std::sort(b.pending.begin(), b.pending.end(),
              [](const Claim& x, const Claim& y) { return x.target < y.target; });
    b.pendingSorted = true;
  }
  while (!b.pending.empty() && b.pending.back().target >= lo) {
    const Claim claim = b.pending.back();
    b.pending.pop_back();
    uint16_t& slot = front[static_cast<std::size_t>(claim.target - lo)];
    slot = std::min(slot, static_cast<uint16_t>(claim.claimer - claim.target));
  }
  b.claims.prepend(front.begin(), front.end());
  for (const Claim& claim : a.pending) {
    b.pending.push_back({claim.target + shift, claim.claimer + shift});
    b.pendingSorted = false;
  }
  std::vector<Run> runs(a.runs.begin(), a.runs.end());
  for (Run& run : runs) run.coord += shift;
  b.runs.prepend(runs.begin(), runs.end());
  b.size += size;
  std::vector<CoordRange> zeros;
  zeros.reserve(a.zeros.size());
  for (const CoordRange& zero : a.zeros) zeros.push_back({zero.first + shift, zero.count});
  b.zeros.prepend(zeros.begin(), zeros.end());
  if (b.ids) moveIds(gone, kept, shift, true);
  b.lo = lo;
  a = Chain();
  a.alive = false;
  parent[gone] = kept;
}

int64_t ChainIndex::firstClaimer(const Chain& chain, int64_t target, int64_t from) const {
  if (target >= chain.lo) {
    const uint16_t claim = chain.claims[static_cast<std::size_t>(target - chain.lo)];
    if (claim == kNoClaim) return kNone;
    if (target + claim >= from) return target + claim;
  }
  // The walk came into this chain after its start (`from` > target), past the record that
  // ends the walks started in the chain at `target`: look for the next one.
  if (from - target > kMaxReach) return kNone;
  const int64_t last = std::min(chain.hi(), target + kMaxReach);
  if (from > last) return kNone;
  // A run holds at most one record that ends the walk: the one at target + count - 1.
  for (std::size_t i = chain.runOf(from); i < chain.runs.size() && chain.runs[i].coord <= last;
       ++i) {
    const Run& run = chain.runs[i];
    if (run.count == 0) continue;
    const int64_t k = target + run.count - 1;
    if (k >= std::max(from, run.coord) && k < run.end() && k <= last) return k;
  }
  return kNone;
}

int64_t ChainIndex::firstZero(const Chain& chain, int64_t from) const {
  const auto at = std::lower_bound(
      chain.zeros.begin(), chain.zeros.end(), from,
      [](const CoordRange& range, int64_t value) { return range.first + range.count <= value; });
  return at == chain.zeros.end() ? kNone : std::max(at->first, from);
}

int64_t ChainIndex::sectorWalkEnd(uint64_t start) {
  const auto known = walkEnds.find(start);
  if (known != walkEnds.end()) return known->second;
  const Goal goal{true, kAnyNumber};
  Place place;
  int64_t result = -1;
  if (locateOrRead(start, goal, &place)) {
    uint64_t anchor = start;  // the record at which the walk entered the chain it is in
    int64_t position = 0;     // the anchor's position in the walk
    for (;;) {
      const uint32_t chain = place.chain;
      const Chain& c = *chains[chain];
      const int64_t stop = firstClaimer(c, place.coord - position, place.coord);
      const int64_t zero = firstZero(c, place.coord);
      if (zero != kNone && (stop == kNone || zero <= stop)) {
        result = position + (zero - place.coord) - 1;
        break;
      }
      if (stop != kNone) {
        result = position + (stop - place.coord);
        break;
      }
      const int64_t last = position + (c.hi() - place.coord);
      if (c.end == ChainEnd::kEnd) {
        result = last;
        break;
      }
      if (c.end == ChainEnd::kLink) {
        anchor = c.linkOffset;
        position = last + 1;
      } else {
        readRun(chain, successor(c), last + 1, goal);
      }
      if (!locate(anchor, &place)) break;  // cannot happen
    }
  }
  walkEnds.emplace(start, result);
  return result;
}

bool ChainIndex::findFirst(uint64_t start, uint32_t id, int64_t walkEnd, IndexedRecord* out) {
  Place place;
  if (walkEnd < 0 || !locate(start, &place)) return false;
  int64_t position = 0;
  for (;;) {
    indexIds(place.chain);
    const Chain& c = *chains[place.chain];
    const int64_t found = firstId(place.chain, id, place.coord);
    if (found != kNone) {
      if (position + (found - place.coord) > walkEnd) return false;
      *out = c.recordAt(found);
      return true;
    }
    const int64_t last = position + (c.hi() - place.coord);
    // Within the walk every record has been read, so only a link can lead on.
    if (last >= walkEnd || c.end != ChainEnd::kLink) return false;
    position = last + 1;
    if (!locate(c.linkOffset, &place)) return false;
  }
}

template <typename Visit>
int64_t ChainIndex::forEachRecord(uint64_t start, int64_t max, bool stopAtZero, bool* ended,
                                  Visit visit) {
  *ended = true;
  Place place;
  if (max <= 0) {
    *ended = false;
    return 0;
  }
  if (!locateOrRead(start, Goal{stopAtZero, max}, &place)) return 0;
  int64_t visited = 0;
  int64_t position = 0;
  for (;;) {
    const Chain& c = *chains[place.chain];
    std::size_t run = c.runOf(place.coord);
    for (int64_t k = place.coord; k <= c.hi(); ++k, ++position) {
      if (k >= c.runs[run].end()) ++run;
      const IndexedRecord record = c.runs[run].recordAt(k);
      if (stopAtZero && record.count == 0) return visited;
      visit(record);
      ++visited;
      if (record.count == position + 1) return visited;
      if (visited == max) {
        *ended = false;
        return visited;
      }
    }
    if (c.end == ChainEnd::kEnd) return visited;
    uint64_t next = c.linkOffset;
    if (c.end == ChainEnd::kUnread) {
      next = successor(c);
      if (!readFrom(place.chain, next, position, Goal{stopAtZero, max - visited}, &place)) {
        return visited;  // the image ends before it
      }
    } else if (!locate(next, &place)) {
      return visited;  // cannot happen: a link leads to a record read
    }
  }
}

int64_t ChainIndex::forEachTrackRecord(uint64_t start, int64_t max,
                                       const std::function<void(const IndexedRecord&)>& visit) {
  bool ended = false;
  return forEachRecord(start, max, false, &ended, visit);
}

int64_t ChainIndex::readSectorWalk(uint64_t start, IndexedRecord* out, int64_t max, bool* ended) {
  int64_t stored = 0;
  return forEachRecord(start, max, true, ended,
                       [out, &stored](const IndexedRecord& record) { out[stored++] = record; });
}

// --- The sector ID index --------------------------------------------------------------------

ChainIndex::IdSlot* ChainIndex::findId(uint32_t chain, uint32_t id) {
  if (idSlots.empty()) return nullptr;
  const uint64_t key = idKey(chain, id);
  const std::size_t mask = idSlots.size() - 1;
  for (std::size_t i = mixKey(key) & mask;; i = (i + 1) & mask) {
    if (idSlots[i].key == key) return &idSlots[i];
    if (idSlots[i].key == 0) return nullptr;
  }
}

ChainIndex::IdSlot* ChainIndex::insertId(uint32_t chain, uint32_t id) {
  lastIdSlot = nullptr;
  if ((idCount + 1) * 10 > idSlots.size() * kIdLoadTenths) growIds();
  const uint64_t key = idKey(chain, id);
  const std::size_t mask = idSlots.size() - 1;
  std::size_t i = mixKey(key) & mask;
  while (idSlots[i].key != 0) i = (i + 1) & mask;
  idSlots[i].key = key;
  idSlots[i].list = kNoList;
  ++idCount;
  return &idSlots[i];
}

void ChainIndex::growIds() {
  std::vector<IdSlot> old;
  old.swap(idSlots);
  idSlots.assign(old.empty() ? kFirstIdSlots : old.size() * 2, IdSlot());
  const std::size_t mask = idSlots.size() - 1;
  for (const IdSlot& slot : old) {
    if (slot.key == 0) continue;
    std::size_t i = mixKey(slot.key) & mask;
    while (idSlots[i].key != 0) i = (i + 1) & mask;
    idSlots[i] = slot;
  }
}

void ChainIndex::eraseId(IdSlot* slot) {
  lastIdSlot = nullptr;
  // Linear probing: move later entries of the cluster back into the hole.
  const std::size_t mask = idSlots.size() - 1;
  std::size_t hole = static_cast<std::size_t>(slot - idSlots.data());
  for (std::size_t j = (hole + 1) & mask; idSlots[j].key != 0; j = (j + 1) & mask) {
    const std::size_t ideal = mixKey(idSlots[j].key) & mask;
    if (((j - ideal) & mask) >= ((j - hole) & mask)) {
      idSlots[hole] = idSlots[j];
      hole = j;
    }
  }
  idSlots[hole] = IdSlot();
  --idCount;
}

uint32_t ChainIndex::newIdList() {
  if (!freeIdLists.empty()) {
    const uint32_t list = freeIdLists.back();
    freeIdLists.pop_back();
    return list;
  }
  idLists.emplace_back();
  return static_cast<uint32_t>(idLists.size() - 1);
}

void ChainIndex::freeIdList(uint32_t list) {
  idLists[list].clear();
  freeIdLists.push_back(list);
}

void ChainIndex::addIdBack(uint32_t chain, uint32_t id, int64_t coord, int64_t count) {
  // Runs of one ID (filler) find the slot the last record took.
  IdSlot* slot =
      lastIdSlot != nullptr && lastIdSlot->key == idKey(chain, id) ? lastIdSlot : findId(chain, id);
  if (slot == nullptr) {
    slot = insertId(chain, id);
    slot->only = {coord, count};
    lastIdSlot = slot;
    return;
  }
  lastIdSlot = slot;
  if (slot->list == kNoList) {
    if (slot->only.first + slot->only.count == coord) {
      slot->only.count += count;  // a run of records of one ID, as filler is
      return;
    }
    const uint32_t list = newIdList();
    idLists[list].push_back(slot->only);
    slot->list = list;
  }
  TwoEnded<CoordRange>& ranges = idLists[slot->list];
  CoordRange& last = ranges.back();
  if (last.first + last.count == coord) {
    last.count += count;
  } else {
    ranges.push_back({coord, count});
  }
}

void ChainIndex::indexIds(uint32_t chain) {
  Chain& c = *chains[chain];
  if (c.ids) return;
  c.ids = true;
  for (const Run& run : c.runs) addIdBack(chain, run.id, run.coord, run.length);
}

int64_t ChainIndex::firstId(uint32_t chain, uint32_t id, int64_t from) {
  const IdSlot* slot = findId(chain, id);
  if (slot == nullptr) return kNone;
  const CoordRange* range = &slot->only;
  if (slot->list != kNoList) {
    const TwoEnded<CoordRange>& ranges = idLists[slot->list];
    const auto at = std::lower_bound(
        ranges.begin(), ranges.end(), from,
        [](const CoordRange& r, int64_t value) { return r.first + r.count <= value; });
    if (at == ranges.end()) return kNone;
    range = &*at;
  }
  if (range->first + range->count <= from) return kNone;
  return std::max(range->first, from);
}

void ChainIndex::moveIds(uint32_t from, uint32_t to, int64_t shift, bool toFront) {
  const Chain& donor = *chains[from];
  const std::size_t size = donor.runs.size();
  for (std::size_t n = 0; n < size; ++n) {
    const uint32_t id = donor.runs[n].id;
    IdSlot* slot = findId(from, id);
    if (slot == nullptr) continue;  // moved with an earlier record of the same ID
    const uint32_t list = slot->list;
    const CoordRange only{slot->only.first + shift, slot->only.count};
    eraseId(slot);
    if (list != kNoList) {
      TwoEnded<CoordRange>& ranges = idLists[list];
      for (std::size_t i = 0; i < ranges.size(); ++i) ranges[i].first += shift;
    }
    IdSlot* into = findId(to, id);
    if (into == nullptr) {
      into = insertId(to, id);
      into->only = only;
      into->list = list;
      continue;
    }
    if (into->list == kNoList) {
      const uint32_t joined = newIdList();
      idLists[joined].push_back(into->only);
      into->list = joined;
    }
    TwoEnded<CoordRange>& target = idLists[into->list];
    if (list == kNoList) {
      if (toFront) {
        target.prepend(&only, &only + 1);
      } else {
        target.push_back(only);
      }
    } else {
      const TwoEnded<CoordRange>& moved = idLists[list];
      if (toFront) {
        target.prepend(moved.begin(), moved.end());
      } else {
        target.append(moved.begin(), moved.end());
      }
      freeIdList(list);
    }
  }
}

std::size_t ChainIndex::getMemoryBytes() const {
  // The most the index can take for each record it holds, as getMemoryBytes counts: a record is at
  // an offset of its own, so this is also the most for each byte of the image. A record may begin
  // a chain (the chain, its place in the lists of chains, its walk end and its wait for a next
  // record); it takes a run, a claim and a range of zeros or a claim pending, its chain's entry in
  // a page and a wait for its successor; once its chain is in the ID index, a slot of a table at
  // least kIdLoadTenths / 2 tenths full, or a list of ranges and the range it adds. Sequences hold
  // at most 5 / 2 of what they keep, vectors twice, plus a few values of room in front.
  constexpr std::size_t kNodeBytes = 32;  // a hash map node, as getMemoryBytes counts it
  constexpr std::size_t kRoomValues = 8;
  constexpr std::size_t kChainBytes = sizeof(Chain) + 2 * sizeof(void*) + 2 * sizeof(uint32_t) +
                                      2 * kNodeBytes +
                                      kRoomValues * (sizeof(Run) + sizeof(uint16_t));
  constexpr std::size_t kIdBytes =
      std::max(sizeof(IdSlot) * 20 / kIdLoadTenths + 1,
               2 * sizeof(TwoEnded<CoordRange>) + 2 * sizeof(uint32_t) + 5 * sizeof(CoordRange));
  constexpr std::size_t kRecordBytes =
      5 * (sizeof(Run) + sizeof(uint16_t) + std::max(sizeof(CoordRange), sizeof(Claim))) / 2 +
      2 * sizeof(uint32_t) + kNodeBytes + kIdBytes;
  // Pages: a bit for each byte, and an entry of the table of pages for each page.
  constexpr std::size_t kPageShareBytes = 1;
  static_assert(kChainBytes + kRecordBytes + kPageShareBytes <= D88Image::kIndexBytesPerImageByte,
                "the index's stated bound is below what it may take");

  std::size_t bytes = chains.capacity() * sizeof(chains[0]) + parent.capacity() * sizeof(uint32_t);
  for (const std::unique_ptr<Chain>& chain : chains) {
    bytes += sizeof(Chain) + chain->runs.bytes() + chain->claims.bytes() + chain->zeros.bytes() +
             chain->pending.capacity() * sizeof(Claim);
  }
  bytes += pages.capacity() * sizeof(Page);
  for (const Page& page : pages) {
    bytes +=
        page.chains.capacity() * sizeof(uint32_t) + (page.bits ? kPageWords * sizeof(uint64_t) : 0);
  }
  bytes += idSlots.capacity() * sizeof(IdSlot) + idLists.capacity() * sizeof(idLists[0]);
  for (const TwoEnded<CoordRange>& list : idLists) bytes += list.bytes();
  bytes += (unreadSuccessors.size() + walkEnds.size()) * kNodeBytes;
  return bytes;
}

}  // namespace d88extract
