#ifndef D88EXTRACT_TESTS_SUPPORT_REFERENCE_READER_H_
#define D88EXTRACT_TESTS_SUPPORT_REFERENCE_READER_H_

// A second D88 reader, written apart from image/ to check it: the container and the sector
// reads done again straight on the image's bytes in memory, a record at a time with no
// buffering, so that every result of D88Image, whose stream buffers and slides over the file,
// can be compared with it byte for byte. The tests run it over the seed images; fuzz_reader runs
// it over every input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/d88_image.h"

namespace d88extract::test {

class ReferenceReader {
 public:
  // A reader of the size bytes at data, which must outlive it; its disks are found as
  // D88Image::open finds them.
  ReferenceReader(const uint8_t* data, std::size_t size);

  int diskCount() const { return static_cast<int>(disks.size()); }
  // Selects disk `disk`. Requires 0 <= disk < diskCount().
  void select(int32_t disk);
  void setSectorRange(int32_t first, int32_t last);

  // Each returns what the D88Image operation of the same name returns, and stores the bytes
  // it would deliver in *out.
  int readSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, int32_t maxLen,
                 std::vector<uint8_t>* out) const;
  int readSectors(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, int32_t len,
                  std::vector<uint8_t>* out) const;
  int readTrackIds(int32_t track, int32_t len, std::vector<uint8_t>* out) const;
  // As D88Image's: the marks of the record readSector would read, false when none.
  bool readSectorMarks(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                       D88Image::SectorMarks* out) const;
  int readTrackRecords(int32_t track, int32_t maxRecords,
                       std::vector<D88Image::TrackRecord>* out) const;

  int getMediaType() const { return mediaType; }
  const std::string& getDiskName() const { return name; }

 private:
  bool fits(uint64_t at, uint64_t length) const { return at <= size && length <= size - at; }
  bool trackStart(int32_t track, uint64_t* at) const;
  // The offset of the header of the record readSector(track, c, h, r, n) reads; false if none.
  bool findRecord(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, uint64_t* at) const;

  const uint8_t* data;
  std::size_t size;
  std::vector<uint32_t> disks;
  uint32_t start = 0;
  uint32_t diskSize = 0;
  uint32_t trackOffsets[kTrackCount] = {};
  int32_t firstSector = D88Image::kDefaultFirstSector;
  int32_t lastSector = D88Image::kDefaultLastSector;
  int mediaType = -1;
  std::string name;
};

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_REFERENCE_READER_H_
