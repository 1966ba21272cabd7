#include "tests/support/reference_reader.h"

#include <algorithm>
#include <climits>

namespace d88extract::test {
namespace {

constexpr uint64_t kMediaTypeOffset = 27;
constexpr uint64_t kDiskSizeOffset = 28;
constexpr uint64_t kTrackTableOffset = 32;
constexpr int kMaxSizeCode = 23;

}  // namespace

ReferenceReader::ReferenceReader(const uint8_t* data, std::size_t size) : data(data), size(size) {
  uint32_t offset = 0;
  while (disks.size() < static_cast<std::size_t>(kMaxDisks) && fits(offset, kDiskHeaderSize)) {
    disks.push_back(offset);
    offset += le32(offset + kDiskSizeOffset);
  }
}

void ReferenceReader::select(int32_t disk) {
  start = disks[static_cast<std::size_t>(disk)];
  diskSize = le32(start + kDiskSizeOffset);
  for (int t = 0; t < kTrackCount; ++t) {
    trackOffsets[t] = le32(start + kTrackTableOffset + 4 * static_cast<uint64_t>(t));
  }
  mediaType = data[start + kMediaTypeOffset];
  name.clear();
  for (std::size_t i = 0; i < kDiskNameSize && data[start + i] != 0; ++i) {
    name.push_back(static_cast<char>(data[start + i]));
  }
}

void ReferenceReader::setSectorRange(int32_t first, int32_t last) {
  firstSector = first;
  lastSector = last;
}

bool ReferenceReader::findRecord(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                                 uint64_t* found) const {
  uint64_t at = 0;
  if (!trackStart(track, &at)) return false;
  for (int64_t i = 0;; ++i) {
    if (!fits(at, kSectorHeaderSize)) return false;
    const uint8_t* header = data + at;
    const int sectorCount = header[4] | header[5] << 8;
    if (sectorCount == 0) return false;
    if (header[0] == c && header[1] == h && header[2] == r && header[3] == n) {
      *found = at;
      return true;
    }
    at += kSectorHeaderSize + static_cast<uint64_t>(header[14] | header[15] << 8);
    if (i == sectorCount - 1) return false;
  }
}

int ReferenceReader::readSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                                int32_t maxLen, std::vector<uint8_t>* out) const {
  out->clear();
  uint64_t at = 0;
  if (maxLen < 0 || !findRecord(track, c, h, r, n, &at)) return 0;
  const int dataSize = data[at + 14] | data[at + 15] << 8;
  at += kSectorHeaderSize;
  const uint64_t wanted = static_cast<uint64_t>(std::min(dataSize, maxLen));
  const uint64_t available = at < size ? std::min<uint64_t>(wanted, size - at) : 0;
  out->assign(data + at, data + at + available);
  return static_cast<int>(available);
}

bool ReferenceReader::readSectorMarks(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                                      D88Image::SectorMarks* out) const {
  uint64_t at = 0;
  if (!findRecord(track, c, h, r, n, &at)) return false;
  *out = {data[at + 7], data[at + 8]};
  return true;
}

int ReferenceReader::readSectors(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                                 int32_t len, std::vector<uint8_t>* out) const {
  out->clear();
  if (len <= 0 || n < 0 || n > kMaxSizeCode) return 0;
  const int32_t step = 128 << n;
  std::vector<uint8_t> sector;
  while (static_cast<int32_t>(out->size()) < len) {
    const int32_t thisStep = std::min(step, len - static_cast<int32_t>(out->size()));
    if (readSector(track, c, h, r, n, thisStep, &sector) < thisStep) break;
    out->insert(out->end(), sector.begin(), sector.end());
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
  return static_cast<int>(out->size());
}

int ReferenceReader::readTrackIds(int32_t track, int32_t len, std::vector<uint8_t>* out) const {
  out->clear();
  uint64_t at = 0;
  if (!trackStart(track, &at)) return 0;
  for (int64_t i = 0; static_cast<int64_t>(out->size()) + 4 <= len; ++i) {
    if (!fits(at, kSectorHeaderSize)) break;
    const uint8_t* header = data + at;
    out->insert(out->end(), header, header + 4);
    at += kSectorHeaderSize + static_cast<uint64_t>(header[14] | header[15] << 8);
    if (i == (header[4] | header[5] << 8) - 1) break;
  }
  return static_cast<int>(out->size());
}

int ReferenceReader::readTrackRecords(int32_t track, int32_t maxRecords,
                                      std::vector<D88Image::TrackRecord>* out) const {
  out->clear();
  std::vector<uint8_t> ids;
  if (maxRecords < 1) return 0;
  const int64_t len = std::min<int64_t>(int64_t{4} * maxRecords, INT32_MAX);
  readTrackIds(track, static_cast<int32_t>(len), &ids);
  // The marks of the records those IDs came from, found by walking the track once more.
  uint64_t at = 0;
  trackStart(track, &at);
  for (std::size_t i = 0; i < ids.size(); i += 4) {
    out->push_back({ids[i], ids[i + 1], ids[i + 2], ids[i + 3], {data[at + 7], data[at + 8]}});
    at += kSectorHeaderSize + static_cast<uint64_t>(data[at + 14] | data[at + 15] << 8);
  }
  return static_cast<int>(out->size());
}

uint32_t ReferenceReader::le32(uint64_t at) const {
  return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
         static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

bool ReferenceReader::trackStart(int32_t track, uint64_t* at) const {
  if (track < 0 || track >= kTrackCount) return false;
  const uint32_t offset = trackOffsets[track];
  if (offset == 0 || offset > diskSize) return false;
  *at = static_cast<uint32_t>(start + offset);
  return true;
}

}  // namespace d88extract::test
