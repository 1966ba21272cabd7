#ifndef D88EXTRACT_IMAGE_D88_IMAGE_H_
#define D88EXTRACT_IMAGE_D88_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <memory>

#include "image/byte_source.h"
#include "image/d88_format.h"

namespace d88extract {

class WalkIndex;

// Reads a D88 image (image/d88_format.h): one or more disks one after another, each a
// DiskHeader (name, media type, size, a table of 164 track offsets) followed by its tracks,
// each track a chain of sector records (a SectorHeader, then the sector's data).
//
// Offsets and their sums wrap modulo 2^32. A track index t stands for cylinder t / 2 and head t
// % 2. Failures are results: no operation throws or prints. Calling order: open, selectDisk, then
// the sector reads.
//
// Every result is that of walking a track's records from its first; the image must not change
// while it is open. A sector read looks through the first kScannedRecords records of its
// track's walk, once for each track, cylinder, head and size code, kept in a table. A walk that
// goes on past them is answered by an index, made in one pass over the records its walks reach,
// each header read once but for at most 64 records a track start (WalkIndex): first of that walk
// (of every track of the selected disk when the walk goes past kLongWalkRecords), then, when
// another walk needs it, of every track of the selected disk, then of every track of every disk (or
// at once, when told that reads will come from every disk); at most three passes, so time in
// proportion to the records, whatever their shape. The index keeps nothing for the
// records passed, only at most kIndexBytesPerTrack bytes for each track start and
// kIndexBlockBytes (kMaxIndexBytes for 64 disks, 30.8 MiB), and the tables at most
// kMaxTableBytes; both are dropped at close or the next open. Beside the byte source's own (a
// file's windows, 192 KiB; a file that cannot seek held whole, up to twice its size while it is
// read), that is all the reader takes, whatever the image: 35 MiB at most and nothing a record,
// within the programs' bound of 2 bytes a byte of image plus 64 MiB (through a pipe, plus the
// image). A read of a sector whose cylinder and head are not its track's, or of a size code
// other than the one the index was made for, walks its track to its end each time.
class D88Image {
 public:
  static constexpr std::size_t kTrackIdSize = 4;  // C, H, R, N per sector in readTrackIds
  static constexpr int kDefaultFirstSector = 1;
  static constexpr int kDefaultLastSector = 16;
  // The most lookups of one track and (C, H, N) kept for reads to come; when all are taken
  // they are dropped, and later reads look up again.
  static constexpr std::size_t kMaxTrackTables = 256;
  // The records of a track's walk looked through when a read first asks for one of its (C, H,
  // N): a walk that ends within them answers for every sector number at once, a longer one is
  // answered by the index.
  static constexpr int64_t kScannedRecords = 64;
  // A walk past this many records (past any that a count can end) is made into an index with
  // every track of the selected disk at once, since the reads of the others will want it.
  static constexpr int64_t kLongWalkRecords = 65536;
  // After a step of at most kWalkWindowBytes / kCloseStepsPerWindow bytes (a record of little
  // or no data), readTrackIds and readTrackRecords read the headers a window of
  // kWalkWindowBytes at a time; after a longer one, the next header alone.
  static constexpr std::size_t kWalkWindowBytes = 1024;
  static constexpr std::size_t kCloseStepsPerWindow = 8;
  // What the index and the tables keep at most (the index: while it is made, too).
  static constexpr std::size_t kIndexBytesPerTrack = 3 * 1024;
  static constexpr std::size_t kIndexBlockBytes = 64 * 1024;  // read through while it is made
  static constexpr std::size_t kMaxIndexBytes =
      kIndexBlockBytes + kIndexBytesPerTrack * static_cast<std::size_t>(kMaxDisks) * kTrackCount;
  static constexpr std::size_t kMaxTableBytes = 4u << 20;

  // A reader with no image, no disk selected and the sector range 1 to 16. It allocates nothing
  // before the first open.
  D88Image() = default;
  // Closes the image, if one is open.
  ~D88Image();
  D88Image(const D88Image&) = delete;
  D88Image& operator=(const D88Image&) = delete;

  // Closes any image held and clears the selection. With a path (passed to the host as it
  // is): opens that file and finds its disks (below); returns false, holding no image, when the
  // file cannot be opened or is a directory. With a null path: holds no image, returns true.
  bool open(const char* path);
  // As open(path), for the image `source` gives; the reader owns the source until close or the
  // next open. Finds the disks, at most 64, by following each complete header's disk size, and
  // returns true even when not one complete header is found; false, holding none, when null.
  bool open(std::unique_ptr<ByteSource> source);
  // Closes the image, if one is held: no image, 0 disks, no disk selected.
  void close();

  // Makes disk `index` (from 0) the selected disk and loads its header. Returns false and
  // changes nothing when no image is open; returns false with no disk selected when index is
  // outside 0 to getDiskCount() - 1 or the header can no longer be read in full.
  bool selectDisk(int32_t index);

  // Stores in *out disk `index`'s header, decoded, whether or not that disk is selected.
  // Returns false, *out unchanged, when no image is open, index is outside 0 to
  // getDiskCount() - 1, or the header can no longer be read in full.
  bool readDiskHeader(int32_t index, DiskHeader* out) const;

  // The number of disks found by the last open.
  int getDiskCount() const { return diskCount; }
  // Where disk `index`'s header starts in the image; 0 when index is outside 0 to
  // getDiskCount() - 1.
  uint32_t getDiskOffset(int32_t index) const {
    return index >= 0 && index < diskCount ? diskOffsets[index] : 0;
  }
  // Stores the open image's length in bytes in *out. Returns false when no image is open or its
  // source cannot tell.
  bool getImageSize(uint64_t* out) const { return source && source->getSize(out); }
  // The selected disk's index, -1 when none is selected.
  int getCurrentDisk() const { return currentDisk; }
  // The selected disk's name: its header's first bytes up to the first zero byte, at most 16,
  // zero-terminated; empty when none is selected. The text is the reader's own and changes with
  // the next selectDisk or open.
  const char* getDiskName() const { return diskName; }
  // The selected disk's media type byte (0 to 255), -1 when none is selected.
  int getMediaType() const { return currentDisk >= 0 ? selected.mediaType : -1; }
  // The selected disk's header, decoded as selectDisk read it; null when none is selected. The
  // header is the reader's own and changes with the next selectDisk or open.
  const DiskHeader* getDiskHeader() const { return currentDisk >= 0 ? &selected : nullptr; }

  // Tells the reader that reads will come from the tracks of every disk: the index, once a walk
  // needs it, is made at once for every track of every disk, not for the walk first and the
  // selected disk next. Changes no result, only the passes made; holds until close or open.
  void expectReadsOfEveryDisk() { everyDisk = true; }

  // Sets the numbers of a track's first and last sector, which readSectors steps by.
  void setSectorRange(int32_t first, int32_t last);

  // Moves (track, c, h, r) on to the sector readSectors reads after it: the next sector number,
  // or after the range's last the range's first on the next track index, whose head and
  // cylinder follow from it. Requires c, h and r to be byte values and track below 164.
  void nextSector(int32_t* track, int32_t* c, int32_t* h, int32_t* r) const;

  // Copies into dest at most maxLen bytes of the data of the first sector of track index
  // `track` whose ID is (c, h, r, n). Requires dest to hold maxLen bytes. Returns the bytes
  // copied; 0 when the track is not usable, the sector is not found before the track's records
  // end, or maxLen is below 0.
  int readSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, uint8_t* dest,
                 int32_t maxLen);

  // Reads len bytes of consecutive sectors into dest, starting with sector (c, h, r, n) of
  // track index `track`; after the last sector of a track comes the first of the next track
  // index, whose head and cylinder follow from it. Each step reads one sector of 128 << n bytes
  // (the last step only what is left of len). Requires dest to hold len bytes. Returns the
  // bytes of the steps that were read in full: less than len when a step fails, 0 when len is
  // 0 or less or n is outside 0 to 23.
  int readSectors(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, uint8_t* dest,
                  int32_t len);

  // Writes the ID (C, H, R, N) of each sector of track index `track` into dest, 4 bytes a
  // sector, in stored order, as many as fit into len bytes. Requires dest to hold len bytes.
  // Returns the bytes written, a multiple of 4; 0 when the track is not usable.
  int readTrackIds(int32_t track, uint8_t* dest, int32_t len);

  // What a sector record's header says of the sector beside its ID: the deleted-data mark
  // (kDeletedMarkOffset) and the status the controller reported when the disk was read
  // (kStatusOffset).
  struct SectorMarks {
    uint8_t deletedMark;
    uint8_t status;
  };
  // Stores in *out the marks of the sector readSector(track, c, h, r, n, ...) would read.
  // Returns false, leaving *out as it was, when readSector would find no such sector.
  bool readSectorMarks(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, SectorMarks* out);

  // Stores in *dataStart the offset in the image of the first byte readSector(track, c, h, r,
  // n, ...) would copy. Returns false, leaving *dataStart as it was, when readSector would find
  // no such sector.
  bool readSectorPlace(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                       uint64_t* dataStart);

  // Stores in *start the offset in the image of the first record of track index `track` of the
  // selected disk. Returns false when the track is not usable (no disk selected, an index
  // outside 0 to 163, an offset of 0 or past the disk's size).
  bool readTrackStart(int32_t track, uint32_t* start) const { return findTrack(track, start); }

  // One record of a track as readTrackIds walks it: its ID and its marks.
  struct TrackRecord {
    uint8_t c;
    uint8_t h;
    uint8_t r;
    uint8_t n;
    SectorMarks marks;
  };
  // Stores the records of track index `track` into dest, in stored order, exactly those whose
  // IDs readTrackIds(track, ..., 4 * maxRecords) would write. Requires dest to hold maxRecords.
  // Returns the records stored; 0 when the track is not usable or maxRecords is below 1.
  int readTrackRecords(int32_t track, TrackRecord* dest, int32_t maxRecords);

  // Stores the identity of the open image's file in *out, so that a caller can tell whether a
  // file it is about to write is the image itself. Returns false when no image is open or its
  // source has no identity.
  bool getFileIdentity(FileIdentity* out) const;

 private:
  friend class D88ImageProbe;  // tests: what the reader has read of its image
  struct SectorPlace;
  struct Lookups;
  // Deleters defined where the types are complete, so that the reader's default constructor
  // can be inline and a static reader needs no code run to be made.
  struct IndexDeleter {
    void operator()(WalkIndex* index) const;
  };
  struct LookupsDeleter {
    void operator()(Lookups* lookups) const;
  };

  void clearSelection();
  // Stores in *start the file offset of the first record of track index `track`. Returns false
  // when the track is not usable.
  bool findTrack(int32_t track, uint32_t* start) const;
  // What readSector(track, c, h, r, n) reads, or null when it finds nothing.
  const SectorPlace* findSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n);
  // Puts in a new table the place of each sector (c, h, any R, n) that the walk from `start` finds
  // within its first scannedRecords records, and whether the walk ends within them.
  // The table is lookups' table `table`.
  void fillTable(uint32_t start, uint8_t c, uint8_t h, uint8_t n, std::size_t table);
  // Stores in *place where readSector's walk from `start` finds sector (c, h, r, n), for a walk
  // longer than the table's. Returns false when it finds none.
  bool findFar(uint32_t start, uint8_t c, uint8_t h, uint8_t r, uint8_t n, SectorPlace* place);
  // Stores in *place where the index says readSector's walk from `start` finds sector (c, h, r,
  // n), and sets *answered, when the index is made and holds that walk. Returns whether it finds
  // one.
  bool askIndex(uint32_t start, uint8_t c, uint8_t h, uint8_t r, uint8_t n, SectorPlace* place,
                bool* answered);
  // The walks the index is made for, beside the one asked.
  enum class IndexScope { kOneWalk, kSelectedDisk, kAllDisks };
  // Makes the index, for size code n, of the walk from `start` for (c, h) and those of `scope`.
  void buildIndex(uint8_t n, IndexScope scope, uint32_t start, uint8_t c, uint8_t h);
  // Whether readSector's walk from `start` goes on past `records` records, whatever it looks
  // for: no count of 0, count, or end of the image ends it within them.
  bool walksPast(uint32_t start, int64_t records);
  // How followWalk stopped.
  enum class WalkEnd { kVisitDone, kWalkEnded, kRecordsPassed };
  // Follows readSector's walk from `start`: a header cut short by the end of the image ends it,
  // a count of 0 before the record is looked at, the record at position i whose count is i + 1
  // after. Calls visit(offset, header) for each record looked at, at most maxRecords, and stops
  // when it returns true.
  template <typename Visit>
  WalkEnd followWalk(uint64_t start, int64_t maxRecords, Visit visit);
  // Reads the sector header at offset; false when the image cuts it short.
  bool readHeader(uint64_t offset, uint8_t* header);
  static void placeOf(uint64_t offset, const uint8_t* header, SectorPlace* place);
  // Calls visit(header) for each record of readTrackIds' walk of track index `track`, at most
  // max of them. Returns the number visited; 0 when the track is not usable.
  template <typename Visit>
  int walkTrack(int32_t track, int32_t max, Visit visit);

  std::unique_ptr<ByteSource> source;
  std::unique_ptr<WalkIndex, IndexDeleter> index;
  std::unique_ptr<Lookups, LookupsDeleter> lookups;
  int64_t scannedRecords = kScannedRecords;  // tests may lower it
  IndexScope indexScope = IndexScope::kOneWalk;
  bool everyDisk = false;    // expectReadsOfEveryDisk
  uint64_t headersRead = 0;  // since open
  uint64_t placesAsked = 0;  // readSectorPlace calls since open
  int32_t currentDisk = -1;
  int32_t diskCount = 0;
  int32_t firstSector = kDefaultFirstSector;
  int32_t lastSector = kDefaultLastSector;
  uint32_t diskOffsets[kMaxDisks] = {};
  uint32_t diskStart = 0;
  DiskHeader selected;  // all zero while no disk is selected
  char diskName[kDiskNameSize + 1] = {};
};

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_D88_IMAGE_H_
