#include "tests/support/reference_reader.h"

#include <algorithm>
#include <climits>

#include "image/d88_format.h"
#include "image/little_endian.h"

namespace d88extract::test {

ReferenceReader::ReferenceReader(const uint8_t* data, std::size_t size) : data(data), size(size) {
  uint32_t offset = 0;
  while (disks.size() < static_cast<std::size_t>(kMaxDisks) && fits(offset, kDiskHeaderSize)) {
    disks.push_back(offset);
    offset += decodeLe32(data + offset + kDiskSizeOffset);
  }
}

void ReferenceReader::select(int32_t disk) {
  start = disks[static_cast<std::size_t>(disk)];
  diskSize = decodeLe32(data + start + kDiskSizeOffset);
  for (int t = 0; t < kTrackCount; ++t) {
    trackOffsets[t] = decodeLe32(data + start + kTrackOffsetsOffset +
                                 kTrackOffsetSize * static_cast<uint64_t>(t));
  }
  mediaType = data[start + kMediaTypeOffset];
  name.clear();
  for (std::size_t i = 0; i < kDiskNameSize && data[start + kDiskNameOffset + i] != 0; ++i) {
    name.push_back(static_cast<char>(data[start + kDiskNameOffset + i]));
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
    const int sectorCount = decodeLe16(header + kSectorCountOffset);
    if (sectorCount == 0) return false;
    if (header[kCylinderOffset] == c && header[kHeadOffset] == h && header[kRecordOffset] == r &&
        header[kSizeCodeOffset] == n) {
      *found = at;
      return true;
    }
    at += kSectorHeaderSize + decodeLe16(header + kDataSizeOffset);
    if (i == sectorCount - 1) return false;
  }
}

int ReferenceReader::readSector(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                                int32_t maxLen, std::vector<uint8_t>* out) const {
  out->clear();
  uint64_t at = 0;
  if (maxLen < 0 || !findRecord(track, c, h, r, n, &at)) return 0;
  const int dataSize = decodeLe16(data + at + kDataSizeOffset);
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
  *out = {data[at + kDeletedMarkOffset], data[at + kStatusOffset]};
  return true;
}

int ReferenceReader::readSectors(int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                                 int32_t len, std::vector<uint8_t>* out) const {
  out->clear();
  if (len <= 0 || n < 0 || n > kMaxSizeCode) return 0;
  const int32_t step = kBaseSectorLength << n;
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
  for (int64_t i = 0; static_cast<int64_t>(out->size() + D88Image::kTrackIdSize) <= len; ++i) {
    if (!fits(at, kSectorHeaderSize)) break;
    const uint8_t* header = data + at;
    out->insert(out->end(), header, header + D88Image::kTrackIdSize);
    at += kSectorHeaderSize + decodeLe16(header + kDataSizeOffset);
    if (i == decodeLe16(header + kSectorCountOffset) - 1) break;
  }
  return static_cast<int>(out->size());
}

int ReferenceReader::readTrackRecords(int32_t track, int32_t maxRecords,
                                      std::vector<D88Image::TrackRecord>* out) const {
  out->clear();
  std::vector<uint8_t> ids;
  if (maxRecords < 1) return 0;
  const int64_t len = std::min<int64_t>(int64_t{D88Image::kTrackIdSize} * maxRecords, INT32_MAX);
  readTrackIds(track, static_cast<int32_t>(len), &ids);
  // The marks of the records those IDs came from, found by walking the track once more.
  uint64_t at = 0;
  trackStart(track, &at);
  for (std::size_t i = 0; i < ids.size(); i += D88Image::kTrackIdSize) {
    out->push_back({ids[i],
                    ids[i + 1],
                    ids[i + 2],
                    ids[i + 3],
                    {data[at + kDeletedMarkOffset], data[at + kStatusOffset]}});
    at += kSectorHeaderSize + decodeLe16(data + at + kDataSizeOffset);
  }
  return static_cast<int>(out->size());
}

bool ReferenceReader::trackStart(int32_t track, uint64_t* at) const {
  if (track < 0 || track >= kTrackCount) return false;
  const uint32_t offset = trackOffsets[track];
  if (offset == 0 || offset > diskSize) return false;
  *at = static_cast<uint32_t>(start + offset);
  return true;
}

}  // namespace d88extract::test
