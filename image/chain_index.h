#ifndef D88EXTRACT_IMAGE_CHAIN_INDEX_H_
#define D88EXTRACT_IMAGE_CHAIN_INDEX_H_

// Part of D88Image: what the reader knows of the sector records of its image, read once each.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "image/byte_source.h"
#include "image/two_ended.h"

namespace d88extract {

// A sector record's header as the index keeps it.
struct IndexedRecord {
  uint64_t offset;    // of the header in the image
  uint32_t id;        // C | H << 8 | R << 16 | N << 24
  uint16_t count;     // the sector count the record gives its track
  uint16_t dataSize;  // data bytes after the header
  uint8_t deletedMark;
  uint8_t status;
};

// Packs a sector ID as IndexedRecord::id does.
inline uint32_t packSectorId(uint8_t c, uint8_t h, uint8_t r, uint8_t n) {
  return static_cast<uint32_t>(c) | static_cast<uint32_t>(h) << 8 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(n) << 24;
}

// The records of an image that walks have reached, each read from the image once, and the
// answers to what a walk from a track's first record finds. A walk's results depend on the
// offset it starts from, not on the disk, so one index serves every disk of the image.
class ChainIndex {
 public:
  ChainIndex();
  ~ChainIndex();
  ChainIndex(const ChainIndex&) = delete;
  ChainIndex& operator=(const ChainIndex&) = delete;

  // Forgets every record; later reads go through source (null: none).
  void reset(ByteSource* source);

  // The last position (from 0) that readSector's walk from the record at `start` examines: it
  // ends after the record at position i whose count is i + 1, before a record whose count is
  // 0, or at the last record whose header is in the image. -1 when it examines none.
  int64_t sectorWalkEnd(uint64_t start);
  // Stores in *out the first record of ID `id` at positions 0 to walkEnd of the walk from
  // `start`. Returns false when there is none. Requires walkEnd from sectorWalkEnd(start).
  bool findFirst(uint64_t start, uint32_t id, int64_t walkEnd, IndexedRecord* out);
  // Calls visit for each record of readTrackIds' walk from `start` (which ends after the record
  // at position i whose count is i + 1, or at the end of the image), at most max of them.
  // Returns the number visited.
  int64_t forEachTrackRecord(uint64_t start, int64_t max,
                             const std::function<void(const IndexedRecord&)>& visit);
  // Stores in out the records readSector's walk from `start` examines (the walk of
  // sectorWalkEnd), at most max of them, in walk order. Returns the number stored; sets *ended
  // to whether the walk ends within them. Requires out to hold max records.
  int64_t readSectorWalk(uint64_t start, IndexedRecord* out, int64_t max, bool* ended);

  // Record headers read from the image since the last reset.
  uint64_t getRecordsRead() const { return recordsRead; }
  // The bytes the index holds.
  std::size_t getMemoryBytes() const;

 private:
  struct Run;
  struct Chain;
  struct Page;
  struct IdSlot;
  // Coordinates first to first + count - 1.
  struct CoordRange {
    int64_t first;
    int64_t count;
  };
  struct Claim {
    int64_t target;   // the position coordinate of a walk's start that a record ends
    int64_t claimer;  // the record's coordinate
  };
  struct Place {
    uint32_t chain;
    int64_t coord;
  };
  struct Goal {
    bool stopAtZero;  // readSector's walk, which a count of 0 ends
    int64_t budget;   // the most records to read
  };
  static constexpr int64_t kNone = INT64_MIN;

  uint32_t find(uint32_t chain);
  Page* pageOf(uint64_t offset);
  bool findInPage(Page* page, uint64_t offset, Place* out);
  bool isRead(uint64_t offset);
  void markRead(uint64_t offset, uint32_t chain);
  bool locate(uint64_t offset, Place* out);
  bool locateOrRead(uint64_t start, const Goal& goal, Place* out);
  void readRun(uint32_t chain, uint64_t at, int64_t position, Goal goal);
  // readRun, then stores in *out the place of the record at `at`. Returns false when its header
  // cannot be read.
  bool readFrom(uint32_t chain, uint64_t at, int64_t position, const Goal& goal, Place* out);
  void append(uint32_t chain, uint64_t at, const uint8_t* header);
  void join(uint32_t chain, uint64_t next);
  void absorbBack(uint32_t kept, uint32_t gone);
  void absorbFront(uint32_t kept, uint32_t gone);
  void setUnread(uint32_t chain);
  void clearUnread(uint32_t chain);
  // Stores in *chain the chain waiting for the record at offset, if one is.
  bool findUnread(uint64_t offset, uint32_t* chain);
  uint32_t newIdList();
  void freeIdList(uint32_t list);
  // The walk of readTrackIds (stopAtZero false) or readSector (true): calls visit(record) for
  // each of its records, at most max, and sets *ended to whether the walk ends within them.
  template <typename Visit>
  int64_t forEachRecord(uint64_t start, int64_t max, bool stopAtZero, bool* ended, Visit visit);
  uint64_t successor(const Chain& chain) const;
  int64_t firstClaimer(const Chain& chain, int64_t target, int64_t from) const;
  int64_t firstZero(const Chain& chain, int64_t from) const;

  // The sector ID index: for each chain and ID, the coordinates of its records in order.
  IdSlot* findId(uint32_t chain, uint32_t id);
  IdSlot* insertId(uint32_t chain, uint32_t id);
  void eraseId(IdSlot* slot);
  // Adds the count coordinates from coord on, after all the chain's others of that ID.
  void addIdBack(uint32_t chain, uint32_t id, int64_t coord, int64_t count);
  // Indexes the IDs of the chain's records, unless they are already: only the chains that a
  // long walk looks for a sector in are, so that short walks cost no ID lookups.
  void indexIds(uint32_t chain);
  int64_t firstId(uint32_t chain, uint32_t id, int64_t from);
  void moveIds(uint32_t from, uint32_t to, int64_t shift, bool toFront);
  void growIds();

  ByteSource* source = nullptr;
  std::vector<std::unique_ptr<Chain>> chains;
  std::vector<uint32_t> parent;  // a chain absorbed into another leads to it
  std::vector<Page> pages;       // by offset >> page shift; a page no chain is listed in holds none
  Page* lastPage = nullptr;
  uint64_t lastPageKey = 0;
  // The chains whose last record's successor has not been read, by its offset: the one made
  // so last, and the others.
  struct Unread {
    uint64_t offset;
    uint32_t chain;
  };
  Unread latestUnread{0, 0};
  bool hasLatestUnread = false;
  std::unordered_map<uint64_t, uint32_t> unreadSuccessors;
  std::unordered_map<uint64_t, int64_t> walkEnds;  // sectorWalkEnd by start
  std::vector<IdSlot> idSlots;
  IdSlot* lastIdSlot = nullptr;  // the slot addIdBack used last, until slots move
  std::size_t idCount = 0;
  std::vector<TwoEnded<CoordRange>> idLists;
  std::vector<uint32_t> freeIdLists;
  uint64_t recordsRead = 0;
};

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_CHAIN_INDEX_H_
