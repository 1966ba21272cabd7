#include "image/d88_image.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

#include "image/little_endian.h"
#include "image/walk_index.h"

namespace d88extract {
namespace {

constexpr int32_t kByteLimit = 256;
constexpr uint32_t kNoPlace = UINT32_MAX;
// Lookup tables are found by a multiplicative hash of their 64-bit key.
constexpr uint64_t kHashMultiplier = 0x9E3779B97F4A7C15ULL;
constexpr unsigned kKeyBits = 64;

bool isByte(int32_t value) { return value >= 0 && value < kByteLimit; }

// A lookup table's key: the track's file offset and the C, H and N it holds the places of.
uint64_t tableKey(uint32_t start, uint8_t c, uint8_t h, uint8_t n) {
  return (static_cast<uint64_t>(start) << 24) | (static_cast<uint64_t>(c) << 16) |
         (static_cast<uint64_t>(h) << 8) | n;
}

}  // namespace

// Where readSector finds sector r of a track and (C, H, N): the file offset of its data and
// its size, or nothing (found false).
struct D88Image::SectorPlace {
  uint64_t dataStart;
  uint16_t dataSize;
  uint8_t r;
  bool found;
  SectorMarks marks;
  uint32_t next;  // the table's next place, or kNoPlace
};

// What reads have looked up, so that the reads of a track's sectors one after another cost a
// few comparisons each: a table for each track start and (C, H, N), listing the sector numbers
// asked for. They hold only what the index gives, so dropping them loses nothing but time.
struct D88Image::Lookups {
  struct Table {
    uint64_t key;
    uint32_t firstPlace;
    // Whether the places hold every sector the walk finds: the walk ended within the records
    // looked through when the table was made, so a number not among them is in no record.
    bool complete;
  };
  // Where the tables are found by key: an open-addressed table of their indexes plus one (0:
  // free), never more than half full.
  static constexpr unsigned kSlotBits = 9;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
  static_assert(kSlots >= 2 * kMaxTrackTables, "the slots must stay at most half full");

  std::vector<Table> tables;
  std::vector<SectorPlace> places;
  uint16_t slots[kSlots] = {};
  // The table each track index was read through last: tried first, good only if its key fits.
  std::size_t lastTableOfTrack[kTrackCount] = {};

  static std::size_t slotOf(uint64_t key) {
    return static_cast<std::size_t>((key * kHashMultiplier) >> (kKeyBits - kSlotBits));
  }
  // The index of the table of `key`, or tables.size() when there is none.
  std::size_t find(uint64_t key) const {
    for (std::size_t i = slotOf(key); slots[i] != 0; i = (i + 1) % kSlots) {
      const std::size_t table = slots[i] - 1u;
      if (table < tables.size() && tables[table].key == key) return table;
    }
    return tables.size();
  }
  // Adds a table for key, dropping all when kMaxTrackTables are kept. Returns its index.
  std::size_t add(uint64_t key) {
    if (tables.size() == kMaxTrackTables) clear();
    tables.push_back({key, kNoPlace, false});
    std::size_t i = slotOf(key);
    while (slots[i] != 0) i = (i + 1) % kSlots;
    slots[i] = static_cast<uint16_t>(tables.size());
    return tables.size() - 1;
  }
  void clear() {
    tables.clear();
    places.clear();
    std::fill(std::begin(slots), std::end(slots), uint16_t{0});
  }
};

static_assert(D88Image::kIndexBytesPerTrack == WalkIndex::kBytesPerTrack &&
                  D88Image::kIndexBlockBytes == WalkIndex::kBlockSize,
              "the reader states the index's own bound");
D88Image::~D88Image() = default;

void D88Image::IndexDeleter::operator()(WalkIndex* index) const { delete index; }
void D88Image::LookupsDeleter::operator()(Lookups* lookups) const { delete lookups; }

void D88Image::clearSelection() {
  currentDisk = -1;
  selected = DiskHeader();
  diskName[0] = '\0';
}

void D88Image::close() {
  clearSelection();
  diskCount = 0;
  if (index) index->clear();
  indexScope = IndexScope::kOneWalk;
  everyDisk = false;
  if (lookups) lookups->clear();
  headersRead = 0;
  placesAsked = 0;
  source.reset();
}

bool D88Image::open(const char* path) {
  close();
  if (path == nullptr) return true;
  return open(openFileSource(path));
}

bool D88Image::open(std::unique_ptr<ByteSource> newSource) {
  close();
  if (!newSource) return false;
  source = std::move(newSource);
  // What the tables take at most, kMaxTableBytes.
  static_assert(kMaxTrackTables * kByteLimit * 2 * sizeof(SectorPlace) +
                        2 * kMaxTrackTables * sizeof(Lookups::Table) + sizeof(Lookups) <=
                    kMaxTableBytes,
                "each table holds a place for each sector number at most, in vectors at most "
                "twice as large");
  // Made at the first open, so that a reader that is made costs nothing until then.
  if (!lookups) {
    lookups.reset(new Lookups());
    lookups->tables.reserve(kMaxTrackTables);
  }

  uint8_t header[kDiskHeaderSize];
  uint32_t offset = 0;  // wraps modulo 2^32, as the disk sizes that make it do
  while (diskCount < kMaxDisks) {
    diskOffsets[diskCount] = offset;
    if (source->readOnce(offset, header, kDiskHeaderSize) < kDiskHeaderSize) break;
    offset += decodeLe32(header + kDiskSizeOffset);
    ++diskCount;
  }
  return true;
}

bool D88Image::selectDisk(int32_t index) {
  if (!source) return false;
  clearSelection();
  if (index < 0 || index >= diskCount) return false;

  diskStart = diskOffsets[index];
  if (!readDiskHeader(index, &selected)) return false;  // the image has changed since open
  const uint8_t* nameEnd = std::find(std::begin(selected.name), std::end(selected.name), 0);
  const std::size_t nameLength = static_cast<std::size_t>(nameEnd - selected.name);
  std::memcpy(diskName, selected.name, nameLength);
  diskName[nameLength] = '\0';
  currentDisk = index;
  return true;
}

bool D88Image::readDiskHeader(int32_t index, DiskHeader* out) const {
  if (!source || index < 0 || index >= diskCount) return false;
  uint8_t bytes[kDiskHeaderSize];
  if (source->readOnce(diskOffsets[index], bytes, kDiskHeaderSize) < kDiskHeaderSize) {
    return false;
  }
  *out = decodeDiskHeader(bytes);
  return true;
}

bool D88Image::getFileIdentity(FileIdentity* out) const {
  return source && source->getIdentity(out);
}

void D88Image::setSectorRange(int32_t first, int32_t last) {
  firstSector = first;
  lastSector = last;
}

bool D88Image::findTrack(int32_t track, uint32_t* start) const {
  if (!source || track < 0 || track >= kTrackCount) return false;
  const uint32_t offset = selected.trackOffsets[track];
  // While no disk is selected its size is 0, so no offset passes.
  if (offset == 0 || offset > selected.diskSize) return false;
  *start = static_cast<uint32_t>(diskStart + offset);
  return true;
}

const D88Image::SectorPlace* D88Image::findSector(int32_t track, int32_t c, int32_t h, int32_t r,
                                                  int32_t n) {
  uint32_t start = 0;
  if (!findTrack(track, &start)) return nullptr;
  // A record's ID fields are bytes: an ID outside them matches none.
  if (!isByte(c) || !isByte(h) || !isByte(r) || !isByte(n)) return nullptr;
  const uint64_t key =
      tableKey(start, static_cast<uint8_t>(c), static_cast<uint8_t>(h), static_cast<uint8_t>(n));
  std::vector<Lookups::Table>& tables = lookups->tables;
  std::vector<SectorPlace>& places = lookups->places;
  std::size_t& last = lookups->lastTableOfTrack[track];
  if (last >= tables.size() || tables[last].key != key) {
    last = lookups->find(key);
    if (last == tables.size()) {
      last = lookups->add(key);
      // Once the index is made, a walk it holds needs no looking through: its table is filled
      // from the index as reads ask.
      if (!index || !index->holds(start, static_cast<uint8_t>(c), static_cast<uint8_t>(h),
                                  static_cast<uint8_t>(n))) {
        fillTable(start, static_cast<uint8_t>(c), static_cast<uint8_t>(h), static_cast<uint8_t>(n),
                  last);
      }
    }
  }
  Lookups::Table& table = tables[last];
  for (uint32_t i = table.firstPlace; i != kNoPlace; i = places[i].next) {
    if (places[i].r == r) return places[i].found ? &places[i] : nullptr;
  }
  if (table.complete) return nullptr;
  // The walk goes on past the records looked through: look further.
  SectorPlace place{};
  place.r = static_cast<uint8_t>(r);
  place.found = findFar(start, static_cast<uint8_t>(c), static_cast<uint8_t>(h),
                        static_cast<uint8_t>(r), static_cast<uint8_t>(n), &place);
  place.next = table.firstPlace;
  places.push_back(place);
  table.firstPlace = static_cast<uint32_t>(places.size() - 1);
  return place.found ? &places.back() : nullptr;
}

bool D88Image::readHeader(uint64_t offset, uint8_t* header) {
  ++headersRead;
  return source->readAt(offset, header, kSectorHeaderSize) == kSectorHeaderSize;
}

void D88Image::placeOf(uint64_t offset, const uint8_t* header, SectorPlace* place) {
  place->dataStart = offset + kSectorHeaderSize;
  place->dataSize = decodeLe16(header + kDataSizeOffset);
  place->marks = {header[kDeletedMarkOffset], header[kStatusOffset]};
}

bool D88Image::askIndex(uint32_t start, uint8_t c, uint8_t h, uint8_t r, uint8_t n,
                        SectorPlace* place, bool* answered) {
  *answered = false;
  if (!index || !index->isBuilt() || index->getSizeCode() != n) return false;
  uint64_t offset = 0;
  const WalkIndex::Answer answer = index->find(start, c, h, r, &offset);
  if (answer == WalkIndex::Answer::kNotIndexed) return false;
  *answered = true;
  uint8_t header[kSectorHeaderSize];
  // The index read the header of what it found, so it can be read again.
  if (answer == WalkIndex::Answer::kAbsent || !readHeader(offset, header)) return false;
  placeOf(offset, header, place);
  place->r = r;
  place->found = true;
  return true;
}

template <typename Visit>
D88Image::WalkEnd D88Image::followWalk(uint64_t start, int64_t maxRecords, Visit visit) {
  uint64_t offset = start;
  uint8_t header[kSectorHeaderSize];
  for (int64_t i = 0; i < maxRecords; ++i) {
    if (!readHeader(offset, header)) return WalkEnd::kWalkEnded;
    const int64_t count = decodeLe16(header + kSectorCountOffset);
    if (count == 0) return WalkEnd::kWalkEnded;
    if (visit(offset, header)) return WalkEnd::kVisitDone;
    if (i == count - 1) return WalkEnd::kWalkEnded;
    offset += kSectorHeaderSize + decodeLe16(header + kDataSizeOffset);
  }
  return WalkEnd::kRecordsPassed;
}

bool D88Image::findFar(uint32_t start, uint8_t c, uint8_t h, uint8_t r, uint8_t n,
                       SectorPlace* place) {
  if (!index) index.reset(new WalkIndex());
  // First for the walk asked alone (with every track of the selected disk, when the walk goes
  // past any that a count ends: the others will want it too); once another walk needs it, for
  // every track of the selected disk; once another disk's does, for every disk's, since walks from
  // the tracks of many disks may meet. At most three passes, whatever the reads; one when reads
  // will come from every disk.
  if (!index->isBuilt()) {
    const IndexScope scope = everyDisk                            ? IndexScope::kAllDisks
                             : walksPast(start, kLongWalkRecords) ? IndexScope::kSelectedDisk
                                                                  : IndexScope::kOneWalk;
    buildIndex(n, scope, start, c, h);
  }
  bool answered = false;
  bool found = askIndex(start, c, h, r, n, place, &answered);
  while (!answered && indexScope != IndexScope::kAllDisks && index->getSizeCode() == n) {
    buildIndex(
        n, indexScope == IndexScope::kOneWalk ? IndexScope::kSelectedDisk : IndexScope::kAllDisks,
        start, c, h);
    found = askIndex(start, c, h, r, n, place, &answered);
  }
  if (answered) return found;
  // Not a walk the index answers for: walk it here, to its end.
  const auto isIt = [&](uint64_t offset, const uint8_t* header) {
    if (header[kCylinderOffset] != c || header[kHeadOffset] != h || header[kRecordOffset] != r ||
        header[kSizeCodeOffset] != n) {
      return false;
    }
    placeOf(offset, header, place);
    return true;
  };
  return followWalk(start, INT64_MAX, isIt) == WalkEnd::kVisitDone;
}

bool D88Image::walksPast(uint32_t start, int64_t records) {
  const auto none = [](uint64_t, const uint8_t*) { return false; };
  return followWalk(start, records, none) == WalkEnd::kRecordsPassed;
}

void D88Image::buildIndex(uint8_t n, IndexScope scope, uint32_t start, uint8_t c, uint8_t h) {
  std::vector<WalkIndex::Start> starts{{start, c, h}};
  DiskHeader header;
  for (int32_t d = 0; d < diskCount && scope != IndexScope::kOneWalk; ++d) {
    if (scope == IndexScope::kSelectedDisk && d != currentDisk) continue;
    if (!readDiskHeader(d, &header)) continue;
    for (int t = 0; t < kTrackCount; ++t) {
      const uint32_t offset = header.trackOffsets[t];
      if (offset == 0 || offset > header.diskSize) continue;
      starts.push_back({static_cast<uint32_t>(diskOffsets[d] + offset), static_cast<uint8_t>(t / 2),
                        static_cast<uint8_t>(t % 2)});
    }
  }
  index->build(source.get(), starts, n);
  indexScope = scope;
  headersRead += index->getRecordsRead();
}

void D88Image::fillTable(uint32_t start, uint8_t c, uint8_t h, uint8_t n, std::size_t tableIndex) {
  std::vector<SectorPlace>& places = lookups->places;
  Lookups::Table* table = &lookups->tables[tableIndex];
  std::bitset<kByteLimit> seen;
  const auto keep = [&](uint64_t offset, const uint8_t* header) {
    const uint8_t r = header[kRecordOffset];
    if (header[kCylinderOffset] == c && header[kHeadOffset] == h && header[kSizeCodeOffset] == n &&
        !seen[r]) {
      seen.set(r);
      SectorPlace place{};
      placeOf(offset, header, &place);
      place.r = r;
      place.found = true;
      place.next = table->firstPlace;
      places.push_back(place);
      table->firstPlace = static_cast<uint32_t>(places.size() - 1);
    }
    return false;
  };
  table->complete = followWalk(start, scannedRecords, keep) == WalkEnd::kWalkEnded;
}

int D88Image::readSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, uint8_t* dest,
                         int32_t maxLen) {
  if (maxLen < 0) return 0;
  const SectorPlace* place = findSector(track, c, h, r, n);
  if (place == nullptr) return 0;
  const std::size_t length =
      std::min<std::size_t>(place->dataSize, static_cast<std::size_t>(maxLen));
  return static_cast<int>(source->readAt(place->dataStart, dest, length));
}

bool D88Image::readSectorMarks(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                               SectorMarks* out) {
  const SectorPlace* place = findSector(track, c, h, r, n);
  if (place == nullptr) return false;
  *out = place->marks;
  return true;
}

bool D88Image::readSectorPlace(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                               uint64_t* dataStart) {
  ++placesAsked;
  const SectorPlace* place = findSector(track, c, h, r, n);
  if (place == nullptr) return false;
  *dataStart = place->dataStart;
  return true;
}

int D88Image::readSectors(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, uint8_t* dest,
                          int32_t len) {
  if (len <= 0 || n < 0 || n > kMaxSizeCode) return 0;
  const int32_t step = kBaseSectorLength << n;
  int32_t total = 0;
  while (total < len) {
    const int32_t thisStep = std::min(step, len - total);
    if (readSector(track, c, h, r, n, dest + total, thisStep) < thisStep) return total;
    total += thisStep;
    // A sector was found, so c, h and r are byte values and track is below 164.
    nextSector(&track, &c, &h, &r);
  }
  return total;
}

void D88Image::nextSector(int32_t* track, int32_t* c, int32_t* h, int32_t* r) const {
  if (*r != lastSector) {
    ++*r;
    return;
  }
  ++*track;
  if (*h == 0) {
    *h = 1;
  } else {
    *h = 0;
    ++*c;
  }
  *r = firstSector;
}

template <typename Visit>
int D88Image::walkTrack(int32_t track, int32_t max, Visit visit) {
  uint32_t start = 0;
  if (max < 1 || !findTrack(track, &start)) return 0;
  // Unlike readSector's, this walk is not ended by a count of 0: only by a record whose count
  // makes it the last, a full buffer or the end of the image. Records that follow close on one
  // another (little or no data) are read a window at a time, others header by header.
  uint64_t offset = start;
  uint8_t header[kSectorHeaderSize];
  uint8_t window[kWalkWindowBytes];
  std::size_t at = 0;      // the record's place in the window: offset less the window's start
  std::size_t length = 0;  // the window's bytes
  bool lastStepShort = false;
  int visited = 0;
  for (int64_t i = 0; visited < max; ++i) {
    const uint8_t* record = header;
    if (lastStepShort && at < length && length - at >= kSectorHeaderSize) {
      record = window + at;
      ++headersRead;
    } else if (lastStepShort) {
      length = source->readAt(offset, window, kWalkWindowBytes);
      if (length < kSectorHeaderSize) break;
      at = 0;
      record = window;
      ++headersRead;
    } else if (!readHeader(offset, header)) {
      break;
    }
    visit(record);
    ++visited;
    if (i == static_cast<int64_t>(decodeLe16(record + kSectorCountOffset)) - 1) break;
    const std::size_t step = kSectorHeaderSize + decodeLe16(record + kDataSizeOffset);
    lastStepShort = step <= kWalkWindowBytes / kCloseStepsPerWindow;
    at += step;
    offset += step;
  }
  return visited;
}

int D88Image::readTrackIds(int32_t track, uint8_t* dest, int32_t len) {
  const int32_t max = len / static_cast<int32_t>(kTrackIdSize);
  const int visited = walkTrack(track, max, [&dest](const uint8_t* header) {
    std::memcpy(dest, header, kTrackIdSize);
    dest += kTrackIdSize;
  });
  return visited * static_cast<int>(kTrackIdSize);
}

int D88Image::readTrackRecords(int32_t track, TrackRecord* dest, int32_t maxRecords) {
  return walkTrack(track, maxRecords, [&dest](const uint8_t* header) {
    *dest++ = {header[kCylinderOffset],
               header[kHeadOffset],
               header[kRecordOffset],
               header[kSizeCodeOffset],
               {header[kDeletedMarkOffset], header[kStatusOffset]}};
  });
}

}  // namespace d88extract
