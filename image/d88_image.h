#ifndef D88EXTRACT_IMAGE_D88_IMAGE_H_
#define D88EXTRACT_IMAGE_D88_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/buffered_file_reader.h"
#include "host/file_identity.h"

namespace d88extract {

// Reads a D88 image file: one or more disks one after another, each a 688-byte header (name,
// media type, size, a table of 164 track offsets) followed by its tracks, each track a chain
// of sector records (a 16-byte header, then the sector's data).
//
// Every 16- and 32-bit field is unsigned little-endian; offsets and their sums wrap modulo
// 2^32. A track index t stands for cylinder t / 2 and head t % 2. Failures are results: no
// operation throws or prints. Calling order: open, selectDisk, then the sector reads.
//
// The image must not change while it is open: the reader keeps what it has read of it, in its
// read buffer and in tables of where a track's sectors lie, and a change would not be seen.
// Every result is that of walking a track's records from its first, but a walk over one track
// for one (C, H, N) is done once while the disk stays selected, so the time a disk takes stays
// in proportion to its image, whatever its records.
class D88Image {
 public:
  static constexpr int kMaxDisks = 64;
  static constexpr int kTrackCount = 164;
  static constexpr std::size_t kDiskHeaderSize = 688;
  static constexpr std::size_t kSectorHeaderSize = 16;
  static constexpr std::size_t kDiskNameSize = 16;
  static constexpr std::size_t kTrackIdSize = 4;  // C, H, R, N per sector in readTrackIds
  static constexpr int kDefaultFirstSector = 1;
  static constexpr int kDefaultLastSector = 16;
  // The image is read through a buffer of this size. A walk over a track's records returns to
  // the track's start with the next operation, so a fill keeps the last kReadBackBytes: the
  // records of a track of up to seven 1,024-byte or thirty 256-byte sectors.
  static constexpr std::size_t kReadBufferSize = 128 * 1024;
  static constexpr std::size_t kReadBackBytes = 8 * 1024;
  // The most track tables kept at once: more than the 164 tracks of a disk. When all are
  // taken, they are all dropped, and later reads walk their tracks again.
  static constexpr std::size_t kMaxTrackTables = 256;

  // A reader with no file, no disk selected and the sector range 1 to 16.
  D88Image();
  // Closes the image file, if one is open.
  ~D88Image();
  D88Image(const D88Image&) = delete;
  D88Image& operator=(const D88Image&) = delete;

  // Closes any file held and clears the selection. With a path (passed to the host as it is):
  // opens that file for binary reading and finds the disks in it, at most 64, by following
  // each complete header's disk size; returns false, holding no file and 0 disks, when the
  // file cannot be opened or is a directory, and true otherwise, even when not one complete
  // header is found. With a null path: holds no file and 0 disks, and returns true.
  bool open(const char* path);

  // Closes any file held: no file, 0 disks, no disk selected (as open(nullptr)).
  void close();

  // Makes disk `index` (from 0) the selected disk and loads its header. Returns false and
  // changes nothing when no file is open; returns false with no disk selected when index is
  // outside 0 to getDiskCount() - 1 or the header can no longer be read in full.
  bool selectDisk(int32_t index);

  // The number of disks found by the last open.
  int getDiskCount() const { return diskCount; }
  // The selected disk's index, -1 when none is selected.
  int getCurrentDisk() const { return currentDisk; }
  // The selected disk's name: its header's first bytes up to the first zero byte, at most 16,
  // zero-terminated; empty when none is selected. The text is the reader's own and changes with
  // the next selectDisk or open.
  const char* getDiskName() const { return diskName; }
  // The selected disk's media type byte (0 to 255), -1 when none is selected.
  int getMediaType() const { return mediaType; }

  // Sets the numbers of a track's first and last sector, which readSectors steps by.
  void setSectorRange(int32_t first, int32_t last);

  // Copies into dest at most maxLen bytes of the data of the first sector of track index
  // `track` whose ID is (c, h, r, n). Requires dest to hold maxLen bytes. Returns the bytes
  // copied; 0 when the track is not usable, the sector is not found before the track's records
  // end, or maxLen is below 0. The first read of a (c, h, n) on a track walks all its records
  // and notes each sector number's first place; later reads of the same look it up.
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
  // (byte 7) and the status the controller reported when the disk was read (byte 8).
  struct SectorMarks {
    uint8_t deletedMark;
    uint8_t status;
  };
  // Stores in *out the marks of the sector readSector(track, c, h, r, n, ...) would read.
  // Returns false, leaving *out as it was, when readSector would find no such sector.
  bool readSectorMarks(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, SectorMarks* out);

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

  // Stores the identity of the open image file in *out, so that a caller can tell whether a
  // file it is about to write is the image itself. Returns false when no file is open or the
  // host gives files no identity.
  bool getFileIdentity(FileIdentity* out) const { return file.getIdentity(out); }

 private:
  // Where a walk over a track found the first record of sector number r: the file offset of
  // its data and its data size.
  struct SectorPlace {
    uint64_t dataStart;
    uint16_t dataSize;
    uint8_t r;
    SectorMarks marks;
  };
  // What one walk found on the track that starts at one file offset, for one C, H and N: the
  // first place of each sector number it met, places[first] to places[first + count - 1], in
  // the order of the records. key packs the offset and the three IDs.
  struct TrackTable {
    uint64_t key;
    uint32_t first;
    uint32_t count;
  };

  void clearSelection();
  // Stores in *start the file offset of the first record of track index `track`. Returns false
  // when the track is not usable: no file, an index outside 0 to 163, an offset of 0 or one
  // above diskSize.
  bool findTrack(int32_t track, uint32_t* start) const;
  // The place of sector r of (c, h, n) on track index `track`, which starts at file offset
  // start, or null when the track holds none before its walk stops. The first read of a
  // (c, h, n) on a track walks the track's records and keeps what it finds in a table.
  const SectorPlace* findSector(int32_t track, uint32_t start, uint8_t c, uint8_t h, uint8_t r,
                                uint8_t n);
  // Walks the records from file offset start to the walk's stop and adds a table of what it
  // finds for (c, h, n); returns its index in tables.
  std::size_t walkTrack(uint32_t start, uint8_t c, uint8_t h, uint8_t n);

  BufferedFileReader file{kReadBufferSize, kReadBackBytes};
  int32_t currentDisk = -1;
  int32_t diskCount = 0;
  int32_t firstSector = kDefaultFirstSector;
  int32_t lastSector = kDefaultLastSector;
  uint32_t diskOffsets[kMaxDisks] = {};
  uint32_t diskSize = 0;
  uint32_t diskStart = 0;
  uint32_t trackOffsets[kTrackCount] = {};
  int32_t mediaType = -1;
  char diskName[kDiskNameSize + 1] = {};
  // The tables of the selected disk and the places they hold; cleared by open and selectDisk.
  std::vector<TrackTable> tables;
  std::vector<SectorPlace> places;
  // The table each track index was read through last: tried first, good only if its key fits.
  std::size_t lastTableOfTrack[kTrackCount] = {};
};

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_D88_IMAGE_H_
