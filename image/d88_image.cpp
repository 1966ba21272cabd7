#include "image/d88_image.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "image/little_endian.h"

namespace d88extract {
namespace {

// Disk header layout.
constexpr std::size_t kMediaTypeOffset = 27;
constexpr std::size_t kDiskSizeOffset = 28;
constexpr std::size_t kTrackTableOffset = 32;
constexpr std::size_t kTrackOffsetSize = 4;

// Sector header layout: the sector ID C, H, R, N in bytes 0 to 3.
constexpr std::size_t kCylinderOffset = 0;
constexpr std::size_t kHeadOffset = 1;
constexpr std::size_t kRecordOffset = 2;
constexpr std::size_t kSizeCodeOffset = 3;
constexpr std::size_t kSectorCountOffset = 4;
constexpr std::size_t kDeletedMarkOffset = 7;
constexpr std::size_t kStatusOffset = 8;
constexpr std::size_t kDataSizeOffset = 14;

// The nominal sector length is kBaseSectorLength << n; above kMaxSizeCode it no longer fits a
// positive 32-bit length.
constexpr int32_t kBaseSectorLength = 128;
constexpr int32_t kMaxSizeCode = 23;

constexpr int32_t kByteLimit = 256;

bool isByte(int32_t value) { return value >= 0 && value < kByteLimit; }

// A track table's key: the track's file offset and the C, H and N it holds the places of.
uint64_t tableKey(uint32_t start, uint8_t c, uint8_t h, uint8_t n) {
  return (static_cast<uint64_t>(start) << 24) | (static_cast<uint64_t>(c) << 16) |
         (static_cast<uint64_t>(h) << 8) | n;
}

}  // namespace

D88Image::D88Image() { tables.reserve(kMaxTrackTables); }

D88Image::~D88Image() = default;

void D88Image::clearSelection() {
  tables.clear();
  places.clear();
  currentDisk = -1;
  mediaType = -1;
  diskSize = 0;
  diskName[0] = '\0';
}

void D88Image::close() {
  clearSelection();
  diskCount = 0;
  file.close();
}

bool D88Image::open(const char* path) {
  if (path == nullptr) {
    close();
    return true;
  }
  clearSelection();
  diskCount = 0;
  if (!file.open(path)) return false;

  uint8_t header[kDiskHeaderSize];
  uint32_t offset = 0;  // wraps modulo 2^32, as the disk sizes that make it do
  while (diskCount < kMaxDisks) {
    diskOffsets[diskCount] = offset;
    if (!file.seek(offset) || file.readUnbuffered(header, kDiskHeaderSize) < kDiskHeaderSize) break;
    offset += decodeLe32(header + kDiskSizeOffset);
    ++diskCount;
  }
  return true;
}

bool D88Image::selectDisk(int32_t index) {
  if (!file.isOpen()) return false;
  clearSelection();
  if (index < 0 || index >= diskCount) return false;

  diskStart = diskOffsets[index];
  uint8_t header[kDiskHeaderSize];
  if (!file.seek(diskStart) || file.readUnbuffered(header, kDiskHeaderSize) < kDiskHeaderSize) {
    return false;  // the file has changed since open
  }
  for (int t = 0; t < kTrackCount; ++t) {
    trackOffsets[t] = decodeLe32(header + kTrackTableOffset + kTrackOffsetSize * t);
  }
  mediaType = header[kMediaTypeOffset];
  diskSize = decodeLe32(header + kDiskSizeOffset);
  const uint8_t* nameEnd = std::find(header, header + kDiskNameSize, 0);
  const std::size_t nameLength = static_cast<std::size_t>(nameEnd - header);
  std::memcpy(diskName, header, nameLength);
  diskName[nameLength] = '\0';
  currentDisk = index;
  return true;
}

void D88Image::setSectorRange(int32_t first, int32_t last) {
  firstSector = first;
  lastSector = last;
}

bool D88Image::findTrack(int32_t track, uint32_t* start) const {
  if (!file.isOpen() || track < 0 || track >= kTrackCount) return false;
  const uint32_t offset = trackOffsets[track];
  // While no disk is selected diskSize is 0, so no offset passes.
  if (offset == 0 || offset > diskSize) return false;
  *start = static_cast<uint32_t>(diskStart + offset);
  return true;
}

std::size_t D88Image::walkTrack(uint32_t start, uint8_t c, uint8_t h, uint8_t n) {
  if (tables.size() == kMaxTrackTables) {
    tables.clear();
    places.clear();
  }
  TrackTable table{tableKey(start, c, h, n), static_cast<uint32_t>(places.size()), 0};
  std::bitset<kByteLimit> seen;
  file.seek(start);
  uint8_t header[kSectorHeaderSize];
  // Each record carries the track's sector count; the walk ends after the record whose own
  // count says it is the last. A count of 0 ends it at once, before its ID is looked at. Once
  // every sector number has its first place, nothing further can change the table.
  for (int64_t i = 0; table.count < kByteLimit; ++i) {
    if (file.read(header, kSectorHeaderSize) < kSectorHeaderSize) break;
    const uint16_t sectorCount = decodeLe16(header + kSectorCountOffset);
    if (sectorCount == 0) break;
    const uint16_t dataSize = decodeLe16(header + kDataSizeOffset);
    const uint8_t r = header[kRecordOffset];
    if (header[kCylinderOffset] == c && header[kHeadOffset] == h && header[kSizeCodeOffset] == n &&
        !seen[r]) {
      seen.set(r);
      places.push_back(
          {file.tell(), dataSize, r, {header[kDeletedMarkOffset], header[kStatusOffset]}});
      ++table.count;
    }
    file.skip(dataSize);
    if (i == static_cast<int64_t>(sectorCount) - 1) break;
  }
  tables.push_back(table);
  return tables.size() - 1;
}

const D88Image::SectorPlace* D88Image::findSector(int32_t track, uint32_t start, uint8_t c,
                                                  uint8_t h, uint8_t r, uint8_t n) {
  const uint64_t key = tableKey(start, c, h, n);
  std::size_t& last = lastTableOfTrack[track];
  if (last >= tables.size() || tables[last].key != key) {
    const auto known = std::find_if(tables.begin(), tables.end(),
                                    [key](const TrackTable& table) { return table.key == key; });
    last = known != tables.end() ? static_cast<std::size_t>(known - tables.begin())
                                 : walkTrack(start, c, h, n);
  }
  const TrackTable& table = tables[last];
  for (uint32_t i = table.first; i < table.first + table.count; ++i) {
    if (places[i].r == r) return &places[i];
  }
  return nullptr;
}

int D88Image::readSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n, uint8_t* dest,
                         int32_t maxLen) {
  uint32_t start = 0;
  if (maxLen < 0 || !findTrack(track, &start)) return 0;
  // A record's ID fields are bytes: an ID outside them matches none.
  if (!isByte(c) || !isByte(h) || !isByte(r) || !isByte(n)) return 0;
  const SectorPlace* place =
      findSector(track, start, static_cast<uint8_t>(c), static_cast<uint8_t>(h),
                 static_cast<uint8_t>(r), static_cast<uint8_t>(n));
  if (place == nullptr) return 0;
  file.seek(place->dataStart);
  const std::size_t length =
      std::min<std::size_t>(place->dataSize, static_cast<std::size_t>(maxLen));
  return static_cast<int>(file.read(dest, length));
}

bool D88Image::readSectorMarks(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                               SectorMarks* out) {
  uint32_t start = 0;
  if (!findTrack(track, &start)) return false;
  if (!isByte(c) || !isByte(h) || !isByte(r) || !isByte(n)) return false;
  const SectorPlace* place =
      findSector(track, start, static_cast<uint8_t>(c), static_cast<uint8_t>(h),
                 static_cast<uint8_t>(r), static_cast<uint8_t>(n));
  if (place == nullptr) return false;
  *out = place->marks;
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
    // A sector was found, so c, h and r are byte values and track is below 164: none of the
    // increments below can overflow.
    if (r == lastSector) {
      ++track;
      if (h == 0) {
        h = 1;
      } else {
        h = 0;
        ++c;
      }
      r = firstSector;
    } else {
      ++r;
    }
  }
  return total;
}

int D88Image::readTrackIds(int32_t track, uint8_t* dest, int32_t len) {
  uint32_t start = 0;
  if (!findTrack(track, &start)) return 0;
  file.seek(start);
  uint8_t header[kSectorHeaderSize];
  int32_t result = 0;
  // Unlike readSector, a count of 0 does not end the listing by itself: only a record whose
  // count makes it the last, a full buffer or the end of the file does.
  for (int64_t i = 0; static_cast<int64_t>(result) + static_cast<int64_t>(kTrackIdSize) <= len;
       ++i) {
    if (file.read(header, kSectorHeaderSize) < kSectorHeaderSize) break;
    std::memcpy(dest + result, header, kTrackIdSize);
    result += static_cast<int32_t>(kTrackIdSize);
    file.skip(decodeLe16(header + kDataSizeOffset));
    if (i == static_cast<int64_t>(decodeLe16(header + kSectorCountOffset)) - 1) break;
  }
  return result;
}

int D88Image::readTrackRecords(int32_t track, TrackRecord* dest, int32_t maxRecords) {
  uint32_t start = 0;
  if (maxRecords < 1 || !findTrack(track, &start)) return 0;
  file.seek(start);
  uint8_t header[kSectorHeaderSize];
  int32_t count = 0;
  // The walk of readTrackIds, record for record.
  for (int64_t i = 0; count < maxRecords; ++i) {
    if (file.read(header, kSectorHeaderSize) < kSectorHeaderSize) break;
    dest[count++] = {header[kCylinderOffset],
                     header[kHeadOffset],
                     header[kRecordOffset],
                     header[kSizeCodeOffset],
                     {header[kDeletedMarkOffset], header[kStatusOffset]}};
    file.skip(decodeLe16(header + kDataSizeOffset));
    if (i == static_cast<int64_t>(decodeLe16(header + kSectorCountOffset)) - 1) break;
  }
  return count;
}

}  // namespace d88extract
