#ifndef D88EXTRACT_CORE_EXTENT_READS_H_
#define D88EXTRACT_CORE_EXTENT_READS_H_

#include <array>
#include <cstdint>

#include "core/extent.h"
#include "core/flat_map.h"
#include "core/sector_marks.h"
#include "image/d88_image.h"

// What reading the files of one disk gives, without keeping their bytes: each sector is read
// once however many files run over it, and files of one extent are read once. A directory may
// name the same sectors in every entry, so that reading each file in turn would read the disk
// once for each.
namespace d88extract {

class ExtentReads {
 public:
  // Reads through reader, whose disk and sector range must stay as they are while this is used,
  // into scratch, which must hold kFileBufferSize bytes.
  ExtentReads(D88Image& reader, uint8_t* scratch) : reader(reader), scratch(scratch) {}

  struct Result {
    int32_t readable = 0;    // what readFileBytes(reader, extent, ...) returns
    SectorMarkCounts marks;  // countSectorMarks(reader, extent, readable)
  };
  // The bytes readFileBytes reads of extent and the marks of their sectors, as those give them.
  Result read(const FileExtent& extent);

 private:
  // What readSector gives for one sector ID, read with room for one step.
  struct Sector {
    int32_t bytes;  // the bytes readSector copies, with maxLen one step
    D88Image::SectorMarks marks;
    bool found;  // readSectorMarks found it
  };
  Sector sector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, int32_t step);

  using ExtentKey = std::array<int32_t, 6>;  // track, c, h, r, n and the bytes wanted
  struct SectorHash {
    uint64_t operator()(uint64_t key) const { return mixHash(key); }
  };
  struct ExtentHash {
    uint64_t operator()(const ExtentKey& key) const;
  };

  D88Image& reader;
  uint8_t* scratch;
  FlatMap<uint64_t, Sector, SectorHash> sectors;
  FlatMap<ExtentKey, Result, ExtentHash> results;
};

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_EXTENT_READS_H_
