#include "core/extent_reads.h"

#include <algorithm>

#include "core/extract.h"
#include "core/layout.h"
#include "image/d88_format.h"

namespace d88extract {
namespace {

constexpr int32_t kByteLimit = 256;
constexpr unsigned kByteBits = 8;

bool isByte(int32_t value) { return value >= 0 && value < kByteLimit; }

}  // namespace

uint64_t ExtentReads::ExtentHash::operator()(const ExtentKey& key) const {
  uint64_t hash = 0;
  for (const int32_t part : key) {
    hash = mixHash(hash ^ static_cast<uint32_t>(part));
  }
  return hash;
}

ExtentReads::Sector ExtentReads::sector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                                        int32_t step) {
  const auto readNow = [&]() {
    Sector read{};
    read.found = reader.readSectorMarks(track, c, h, r, n, &read.marks);
    read.bytes = read.found ? reader.readSector(track, c, h, r, n, scratch, step) : 0;
    return read;
  };
  // IDs outside bytes find no sector, and are not kept.
  if (!isByte(track) || !isByte(c) || !isByte(h) || !isByte(r) || !isByte(n)) return readNow();
  uint64_t key = 0;
  for (const int32_t part : {track, c, h, r, n}) {
    key = (key << kByteBits) | static_cast<uint64_t>(part);
  }
  if (const Sector* kept = sectors.find(key)) return *kept;
  const Sector read = readNow();
  sectors.insert(key, read);
  return read;
}

ExtentReads::Result ExtentReads::read(const FileExtent& extent) {
  Result result;
  const int32_t wanted = fileReadLength(extent);
  if (wanted <= 0 || extent.n < 0 || extent.n > kMaxSizeCode) return result;
  const int32_t step = kBaseSectorLength << extent.n;
  if (static_cast<uint64_t>(step) > kFileBufferSize) {
    // A step larger than the scratch: read as the file's read would, once.
    std::vector<uint8_t> largeBuffer;
    const uint8_t* data = nullptr;
    result.readable = readFileBytes(reader, extent, scratch, &largeBuffer, &data);
    result.marks = countSectorMarks(reader, extent, result.readable);
    return result;
  }
  const ExtentKey key{extent.track, extent.c, extent.h, extent.r, extent.n, wanted};
  if (const Result* kept = results.find(key)) return *kept;
  // readSectors' steps: each reads one sector of `step` bytes, the last only what is left, and
  // the read ends at the first step that reads less; the marks are those of the steps read.
  int32_t track = extent.track;
  int32_t c = extent.c;
  int32_t h = extent.h;
  int32_t r = extent.r;
  while (result.readable < wanted) {
    const int32_t thisStep = std::min(step, wanted - result.readable);
    const Sector read = sector(track, c, h, r, extent.n, step);
    if (read.bytes < thisStep) break;
    result.readable += thisStep;
    if (sectorHasError(read.marks)) ++result.marks.errors;
    if (sectorIsDeleted(read.marks)) ++result.marks.deleted;
    reader.nextSector(&track, &c, &h, &r);
  }
  results.insert(key, result);
  return result;
}

}  // namespace d88extract
