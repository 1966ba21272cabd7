#ifndef D88EXTRACT_IMAGE_WALK_INDEX_H_
#define D88EXTRACT_IMAGE_WALK_INDEX_H_

// Part of D88Image: where readSector's walks from every track start of an image find each
// sector, found for all of them in one pass over the records they reach.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/byte_source.h"
#include "image/d88_format.h"

namespace d88extract {

// The first record of each sector number R that readSector's walk from a track start finds
// among the records of the track's own cylinder and head (C = t / 2, H = t % 2) and one size
// code N. A walk goes from record to record, each one's successor right after its data, so two
// walks that meet go on together. One pass goes up the image a horizon of kHorizonBytes at a
// time: the groups of walks waiting for a record of the horizon (in a ring of buckets, one a
// horizon, a successor lying at most 16 + 65,535 bytes on) and the starts in it, lowest first,
// those at the same record merged, each run on by itself to the horizon's end, taking in the
// groups waiting for a record it reaches. Groups that meet at another record both read the
// records from there to the horizon's end and are merged at the next: the pass reads each
// record once and at most kRereadRecordsPerStart more for each start offset but the first (a
// group merged or ended for each meeting; 64 records for each of 64 x 164 starts, 671,744 at
// most), however many tracks and disks lead into a chain. What it keeps is a few values for
// each track start and the records found, none for the records passed: at most kBytesPerTrack
// bytes a track of the image's disks, whatever their records.
class WalkIndex {
 public:
  // The most bytes kept for one track start, and for the pass of one.
  static constexpr std::size_t kBytesPerTrack = 3 * 1024;
  // The pass reads the image in blocks of this many bytes, each from a horizon's start.
  static constexpr std::size_t kBlockSize = 64 * 1024;
  // The pass goes up the image a horizon of this many bytes at a time (a block holds several).
  static constexpr std::size_t kHorizonBytes = 1024;
  // It reads each record its walks reach once, and at most this many more for each start
  // offset but the first: where two groups of walks meet inside a horizon, at a record that
  // neither waited for, both read the records from there to the horizon's end.
  static constexpr uint64_t kRereadRecordsPerStart = kHorizonBytes / kSectorHeaderSize;

  // A walk to answer for: its first record's offset and its track's cylinder and head.
  struct Start {
    uint64_t offset;
    uint8_t c;
    uint8_t h;
  };

  WalkIndex() = default;
  WalkIndex(const WalkIndex&) = delete;
  WalkIndex& operator=(const WalkIndex&) = delete;

  // Forgets all; isBuilt() is false.
  void clear();
  // Walks from every start at once over source's records and keeps, for each start and R, the
  // offset of the header of the record readSector(track, C, H, R, n) reads. Replaces what was
  // kept.
  void build(ByteSource* source, const std::vector<Start>& starts, uint8_t n);
  bool isBuilt() const { return built; }
  // The size code build was given.
  uint8_t getSizeCode() const { return sizeCode; }

  enum class Answer {
    kNotIndexed,  // (start, c, h) is not among the starts built for
    kAbsent,      // the walk finds no such sector
    kFound,       // *offset: the header of the record it reads
  };
  Answer find(uint64_t start, uint8_t c, uint8_t h, uint8_t r, uint64_t* offset) const;
  // Whether the index is made for size code n and answers for (start, c, h).
  bool holds(uint64_t start, uint8_t c, uint8_t h, uint8_t n) const {
    std::size_t ignored = 0;
    return built && n == sizeCode && trackAt(trackKey(start, c, h), &ignored);
  }

  // Record headers read by the last build.
  uint64_t getRecordsRead() const { return recordsRead; }
  // The steps of the last build beside reading records: walks looked at when a record may be a
  // sector they look for, and walks moved from group to group.
  uint64_t getWalkSteps() const { return walkSteps; }
  // The bytes kept, and the most held at once during the last build.
  std::size_t getMemoryBytes() const;
  std::size_t getPeakBuildBytes() const { return peakBuildBytes; }

 private:
  static constexpr int kRWords = 4;  // a bit for each R, 64 a word
  // A track's places, while building R << 56 | offset, then offsets by R: the first held in
  // place, as most tracks indexed find one sector or a few, the others in an array that
  // doubles, fitted to them when sorted.
  class Places {
   public:
    std::size_t size() const { return count; }
    uint64_t operator[](std::size_t i) const { return i == 0 ? first : more[i - 1]; }
    void push(uint64_t place);
    // Sorts them, keeps of each the bits of mask, and frees the room beside them.
    void sortAndFit(uint64_t mask);
    // The bytes it takes beside its own.
    std::size_t heapBytes() const { return capacity * sizeof(uint64_t); }

   private:
    uint64_t first = 0;
    std::unique_ptr<uint64_t[]> more;
    uint32_t count = 0;
    uint32_t capacity = 0;  // of more
  };
  struct Track {
    uint64_t found[kRWords] = {};  // the R found
    Places places;
  };
  struct Walk;
  struct Group;
  struct Builder;
  static uint64_t trackKey(uint64_t start, uint8_t c, uint8_t h) {
    return start << 16 | static_cast<uint64_t>(c) << 8 | h;
  }
  // Stores in *i the entry of tracks for key; false when there is none. Looks from the entry
  // last found on first, as reads come track after track: at it, or a few on.
  bool trackAt(uint64_t key, std::size_t* i) const;

  bool built = false;
  uint8_t sizeCode = 0;
  std::vector<uint64_t> trackKeys;  // by key, which orders them by offset: tracks[i] is key i's
  std::vector<Track> tracks;
  mutable std::size_t lastTrack = 0;  // the entry trackAt last found (any value will do)
  uint64_t recordsRead = 0;
  uint64_t walkSteps = 0;
  std::size_t peakBuildBytes = 0;
};

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_WALK_INDEX_H_
