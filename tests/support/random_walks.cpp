#include "tests/support/random_walks.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "image/d88_format.h"
#include "image/d88_image.h"
#include "image/d88_image_probe.h"
#include "image/memory_source.h"
#include "tests/support/reference_reader.h"

namespace d88extract::test {
namespace {

constexpr uint16_t kMostSectors = 0xFFFF;
// Where no count ends a walk any more: the most a count can say.
constexpr uint32_t kLongWalkRecords = 65535;
// The tracks of a disk read in full, at most; the others only listed one record.
constexpr std::size_t kTracksReadInFull = 12;
constexpr int32_t kLongestRun = 20 * 1024;
// Where a long image's tracks start, half the time: its first cells of the grid.
constexpr std::size_t kFrontCells = 2000;

void put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t get32(const Bytes& bytes, std::size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
  return value;
}

// How often an image's records end walks or move them off the next record, chosen once an
// image: one in so many records.
struct Mix {
  uint32_t zeroIn;     // a count of 0
  uint32_t endIn;      // a count that ends a walk at some position
  uint32_t moveIn;     // data that skips records or lands between them
  uint32_t offGridIn;  // of those, data whose size is no multiple of 16
};

Mix chooseMix(Choices& choices, WalkScale scale) {
  if (scale == WalkScale::kLong) return {400000, 50, 64, 20000};
  static constexpr uint32_t kZeroIn[] = {20, 200, 3000};
  static constexpr uint32_t kEndIn[] = {2, 8, 60};
  static constexpr uint32_t kMoveIn[] = {2, 10};
  static constexpr uint32_t kOffGridIn[] = {5, 100, 2000};
  return {kZeroIn[choices.below(3)], kEndIn[choices.below(3)], kMoveIn[choices.below(2)],
          kOffGridIn[choices.below(3)]};
}

// A record header's bytes: IDs near the ones the tools ask for, counts that end walks at many
// positions (around the records a read looks through at once and the most a count says among
// them) or none, data sizes that skip records of the grid or land between them.
void chooseHeader(Choices& choices, const Mix& mix, uint8_t* h) {
  static constexpr uint8_t kCylinders[] = {0, 0, 0, 1, 1, 2};
  const uint32_t c = choices.below(8);
  h[0] = c < 6 ? kCylinders[c] : static_cast<uint8_t>(choices.below(c == 6 ? 82 : 256));
  const uint32_t head = choices.below(5);
  h[1] = head < 4 ? static_cast<uint8_t>(head / 2) : static_cast<uint8_t>(choices.below(256));
  const uint32_t r = choices.below(10);
  h[2] = r < 6    ? static_cast<uint8_t>(1 + choices.below(5))
         : r == 6 ? 0
         : r == 7 ? 6
         : r == 8 ? 255
                  : static_cast<uint8_t>(choices.below(256));
  const uint32_t n = choices.below(6);
  h[3] = n < 4 ? 3 : n == 4 ? 2 : static_cast<uint8_t>(choices.below(256));
  uint32_t count = kMostSectors;
  if (choices.oneIn(mix.zeroIn)) {
    count = 0;
  } else if (choices.oneIn(mix.endIn)) {
    const uint32_t kind = choices.below(7);
    const uint32_t scanned = static_cast<uint32_t>(D88Image::kScannedRecords);
    count = kind < 2    ? 1 + choices.below(8)
            : kind == 2 ? 1 + choices.below(300)
            : kind == 3 ? choices.below(65536)
            : kind == 4 ? kMostSectors - choices.below(3)
            : kind == 5 ? scanned - 1 + choices.below(3)
                        : 1 + choices.below(3000);
  }
  put16(h + kSectorCountOffset, count);
  h[kDeletedMarkOffset] = static_cast<uint8_t>(choices.oneIn(4) ? choices.below(256) : 0);
  h[kStatusOffset] = static_cast<uint8_t>(choices.oneIn(4) ? choices.below(256) : 0);
  uint32_t dataSize = 0;
  if (choices.oneIn(mix.moveIn)) {
    dataSize = choices.oneIn(mix.offGridIn) ? choices.below(64)
               : choices.oneIn(4)           ? kSectorHeaderSize * choices.below(40)
                                            : kSectorHeaderSize * (1 + choices.below(3));
  }
  put16(h + kDataSizeOffset, dataSize);
}

}  // namespace

uint32_t ByteChoices::below(uint32_t bound) {
  uint32_t value = 0;
  for (int i = 0; i < 2 && used < size; ++i) value = value << 8 | data[used++];
  return value % bound;
}

Bytes makeWalkImage(Choices& choices, WalkScale scale) {
  const bool isLong = scale == WalkScale::kLong;
  const Mix mix = chooseMix(choices, scale);
  // A long image's walks skip about one record in eight of the grid.
  uint32_t slots = isLong ? kLongWalkRecords + kLongWalkRecords / 8 + choices.below(6000)
                          : 20 + choices.below(choices.oneIn(4) ? 2000 : 300);
  const uint32_t pick = choices.below(10);
  const int disks = isLong     ? 1 + 2 * static_cast<int>(choices.below(2))
                    : pick < 5 ? 1
                    : pick < 8 ? 2 + static_cast<int>(choices.below(3))
                               : kMaxDisks;
  slots += static_cast<uint32_t>(disks) * (kDiskHeaderSize / kSectorHeaderSize + 4);
  Bytes bytes(std::size_t{slots} * kSectorHeaderSize, 0);

  // The grid: a record at every 16 bytes, now and then a run of alike records, or a run in
  // which every other record differs.
  for (std::size_t at = 0; at < bytes.size(); at += kSectorHeaderSize) {
    uint8_t* h = bytes.data() + at;
    const uint32_t kind = choices.below(8);
    if (kind == 0 && at >= kSectorHeaderSize) {
      std::copy(h - kSectorHeaderSize, h, h);
    } else if (kind == 1 && at >= 2 * kSectorHeaderSize) {
      std::copy(h - 2 * kSectorHeaderSize, h - kSectorHeaderSize, h);
    } else {
      chooseHeader(choices, mix, h);
    }
  }

  // The disks' headers over the grid, each disk's tracks starting between its header and the
  // next disk's (the last disk's, anywhere after its header).
  std::size_t start = 0;
  for (int d = 0; d < disks; ++d) {
    const std::size_t left = bytes.size() - start;
    const bool last = d == disks - 1;
    const std::size_t room = (left - kDiskHeaderSize) / static_cast<std::size_t>(disks - d) / 2;
    const std::size_t size =
        last ? left
             : kDiskHeaderSize +
                   kSectorHeaderSize * choices.below(static_cast<uint32_t>(
                                           disks == kMaxDisks ? 4 : room / kSectorHeaderSize + 1));
    uint8_t* header = bytes.data() + start;
    std::fill(header, header + kDiskHeaderSize, 0);
    if (choices.oneIn(2)) {
      // The name is a record leading past the header, or to the next disk.
      chooseHeader(choices, mix, header);
      put16(header + kDataSizeOffset,
            static_cast<uint32_t>((choices.oneIn(2) ? kDiskHeaderSize : size) - kSectorHeaderSize));
    } else {
      for (std::size_t i = 0; i < kDiskNameSize - 1; ++i) {
        header[i] = static_cast<uint8_t>('A' + choices.below(26));
      }
    }
    header[kMediaTypeOffset] = static_cast<uint8_t>(choices.below(256));
    put32(header + kDiskSizeOffset, static_cast<uint32_t>(size));
    const bool allTracks = choices.oneIn(4);
    const uint32_t tracks = allTracks ? kTrackCount : 1 + choices.below(12);
    for (uint32_t i = 0; i < tracks; ++i) {
      const uint32_t t = allTracks ? i : choices.below(kTrackCount);
      const uint32_t kind = choices.below(10);
      uint32_t offset = 0;
      if (kind == 1) offset = static_cast<uint32_t>(size + 1 + choices.below(100));  // unusable
      if (kind == 2) offset = static_cast<uint32_t>(size);
      if (kind >= 3) {
        // A long image's walks start near the front too, so as to go past every count.
        const std::size_t cells =
            std::min<std::size_t>((size - kDiskHeaderSize) / kSectorHeaderSize + 1,
                                  isLong && choices.oneIn(2) ? kFrontCells : SIZE_MAX);
        offset = static_cast<uint32_t>(
            kDiskHeaderSize + kSectorHeaderSize * choices.below(static_cast<uint32_t>(cells)));
        if (kind == 9) offset += 1 + choices.below(15);  // inside a record
      }
      if (i > 0 && choices.oneIn(4))
        offset = get32(bytes, start + kTrackOffsetsOffset + 4 * (t == 0 ? 1 : t - 1));
      put32(header + kTrackOffsetsOffset + 4 * t, offset);
    }
    start += size;
    if (start + kDiskHeaderSize > bytes.size()) break;
  }
  return bytes;
}

namespace {

// The two readers side by side, and the first difference between them.
class Comparison {
 public:
  Comparison(const Bytes& bytes, Choices& choices, uint64_t* reads)
      : bytes(bytes), reference(bytes.data(), bytes.size()), choices(choices), reads(reads) {}

  D88Image image;
  const Bytes& bytes;
  ReferenceReader reference;
  Choices& choices;
  uint64_t* reads;
  std::string fault;
  std::string where;

  bool differ(bool different, const std::string& what) {
    ++*reads;
    if (different && fault.empty()) fault = where + ": " + what;
    return different;
  }

  void sector(int32_t t, int32_t c, int32_t h, int32_t r, int32_t n, int32_t maxLen) {
    std::vector<uint8_t> want;
    std::vector<uint8_t> got(static_cast<std::size_t>(std::max(maxLen, 0)));
    const int expected = reference.readSector(t, c, h, r, n, maxLen, &want);
    const int count = image.readSector(t, c, h, r, n, got.data(), maxLen);
    const std::string id = "readSector(" + std::to_string(t) + ", " + std::to_string(c) + ", " +
                           std::to_string(h) + ", " + std::to_string(r) + ", " + std::to_string(n) +
                           ", " + std::to_string(maxLen) + ")";
    if (differ(count != expected, id + " gave " + std::to_string(count) + ", the reference " +
                                      std::to_string(expected))) {
      return;
    }
    got.resize(static_cast<std::size_t>(count));
    differ(got != want, id + ": other bytes");
    D88Image::SectorMarks marks{0xAA, 0xAA};
    D88Image::SectorMarks wantMarks{0xAA, 0xAA};
    const bool has = image.readSectorMarks(t, c, h, r, n, &marks);
    const bool wantHas = reference.readSectorMarks(t, c, h, r, n, &wantMarks);
    differ(has != wantHas || marks.deletedMark != wantMarks.deletedMark ||
               marks.status != wantMarks.status,
           id + ": other marks");
  }

  void sectors(int32_t t, int32_t c, int32_t h, int32_t r, int32_t n, int32_t len) {
    std::vector<uint8_t> want;
    std::vector<uint8_t> got(static_cast<std::size_t>(std::max(len, 0)));
    const int expected = reference.readSectors(t, c, h, r, n, len, &want);
    const int count = image.readSectors(t, c, h, r, n, got.data(), len);
    const std::string id = "readSectors(" + std::to_string(t) + ", " + std::to_string(c) + ", " +
                           std::to_string(h) + ", " + std::to_string(r) + ", " + std::to_string(n) +
                           ", " + std::to_string(len) + ")";
    if (differ(count != expected, id + " gave " + std::to_string(count) + ", the reference " +
                                      std::to_string(expected))) {
      return;
    }
    got.resize(static_cast<std::size_t>(count));
    differ(got != want, id + ": other bytes");
  }

  // Returns the number of records listed.
  int trackIds(int32_t t, int32_t len) {
    std::vector<uint8_t> want;
    std::vector<uint8_t> got(static_cast<std::size_t>(std::max(len, 0)));
    const int expected = reference.readTrackIds(t, len, &want);
    const int count = image.readTrackIds(t, got.data(), len);
    const std::string id = "readTrackIds(" + std::to_string(t) + ", " + std::to_string(len) + ")";
    if (differ(count != expected, id + " gave " + std::to_string(count) + ", the reference " +
                                      std::to_string(expected))) {
      return 0;
    }
    got.resize(static_cast<std::size_t>(count));
    differ(got != want, id + ": other IDs");
    return count / static_cast<int>(D88Image::kTrackIdSize);
  }

  void trackRecords(int32_t t, int32_t max) {
    std::vector<D88Image::TrackRecord> want;
    std::vector<D88Image::TrackRecord> got(static_cast<std::size_t>(std::max(max, 0)));
    const int expected = reference.readTrackRecords(t, max, &want);
    const int count = image.readTrackRecords(t, got.data(), max);
    const std::string id =
        "readTrackRecords(" + std::to_string(t) + ", " + std::to_string(max) + ")";
    if (differ(count != expected, id + " gave " + std::to_string(count) + ", the reference " +
                                      std::to_string(expected))) {
      return;
    }
    for (int i = 0; i < count; ++i) {
      const D88Image::TrackRecord& a = got[static_cast<std::size_t>(i)];
      const D88Image::TrackRecord& b = want[static_cast<std::size_t>(i)];
      if (differ(a.c != b.c || a.h != b.h || a.r != b.r || a.n != b.n ||
                     a.marks.deletedMark != b.marks.deletedMark || a.marks.status != b.marks.status,
                 id + ": record " + std::to_string(i) + " differs")) {
        return;
      }
    }
  }

  int32_t sectorNumber() {
    static constexpr int32_t kNumbers[] = {1, 2, 3, 4, 5, 0, 6, 255};
    const uint32_t i = choices.below(10);
    return i < 8 ? kNumbers[i] : static_cast<int32_t>(choices.below(256));
  }

  // The reads the tools make of track t, and some they do not.
  void readTrack(int32_t t) {
    const int32_t c = t / 2;
    const int32_t h = t % 2;
    for (int i = 0; i < 6; ++i) {
      static constexpr int32_t kLengths[] = {1024, 16, 0, 64};
      const uint32_t pick = choices.below(5);
      const int32_t maxLen = pick < 4 ? kLengths[pick] : static_cast<int32_t>(choices.below(2000));
      sector(t, c, h, sectorNumber(), 3, maxLen);
    }
    sector(t, static_cast<int32_t>(choices.below(3)), static_cast<int32_t>(choices.below(3)),
           sectorNumber(), static_cast<int32_t>(choices.below(5)), 1024);
    static constexpr int32_t kRuns[] = {1024, 5120, 1500, 2048};
    for (int i = 0; i < 2; ++i) {
      const uint32_t pick = choices.below(6);
      const int32_t len = pick < 4    ? kRuns[pick]
                          : pick == 4 ? 1 + static_cast<int32_t>(choices.below(kLongestRun))
                                      : -static_cast<int32_t>(choices.below(2));
      const int32_t n = choices.oneIn(8) ? static_cast<int32_t>(choices.below(4)) : 3;
      sectors(t, c, h, choices.oneIn(2) ? 1 : sectorNumber(), n, len);
    }
    const uint32_t pick = choices.below(8);
    const int32_t len = pick == 0   ? 6
                        : pick == 1 ? 4 * 5000
                                    : 4 * static_cast<int32_t>(choices.below(100));
    trackIds(t, len);
    trackRecords(t, static_cast<int32_t>(choices.below(80)));
  }

  void readDisk(int32_t d) {
    where = "disk " + std::to_string(d);
    if (differ(!image.selectDisk(d), "selectDisk failed")) return;
    reference.select(d);
    differ(image.getMediaType() != reference.getMediaType(), "media type");
    differ(reference.getDiskName() != image.getDiskName(), "name");
    static constexpr int32_t kRanges[][2] = {{1, 5}, {1, 16}, {5, 1}};
    const uint32_t range = choices.below(4);
    const int32_t first = range < 3 ? kRanges[range][0] : static_cast<int32_t>(choices.below(256));
    const int32_t last = range < 3 ? kRanges[range][1] : static_cast<int32_t>(choices.below(256));
    image.setSectorRange(first, last);
    reference.setSectorRange(first, last);
    // The tracks that list a record are read in full, up to kTracksReadInFull of them.
    std::vector<int32_t> tracks;
    for (int32_t t = -1; t <= kTrackCount; ++t) {
      where = "disk " + std::to_string(d) + " track " + std::to_string(t);
      if (trackIds(t, static_cast<int32_t>(D88Image::kTrackIdSize)) > 0) tracks.push_back(t);
    }
    // Any of them, or half the time those that start first, whose walks are the longest.
    const bool firstStarts = choices.oneIn(2);
    if (firstStarts) {
      std::stable_sort(tracks.begin(), tracks.end(), [this](int32_t a, int32_t b) {
        uint32_t startA = 0;
        uint32_t startB = 0;
        image.readTrackStart(a, &startA);
        image.readTrackStart(b, &startB);
        return startA < startB;
      });
    }
    for (std::size_t i = 0; i < tracks.size() && i < kTracksReadInFull; ++i) {
      if (!firstStarts) {
        std::swap(tracks[i], tracks[i + choices.below(static_cast<uint32_t>(tracks.size() - i))]);
      }
      where = "disk " + std::to_string(d) + " track " + std::to_string(tracks[i]);
      readTrack(tracks[i]);
      if (!fault.empty()) return;
    }
  }
};

}  // namespace

std::string compareWalkReads(const Bytes& bytes, Choices& choices, int64_t scannedRecords,
                             uint64_t* reads) {
  Comparison both(bytes, choices, reads);
  if (!both.image.open(std::make_unique<MemoryByteSource>(bytes))) return "open failed";
  if (scannedRecords >= 0) D88ImageProbe::setScannedRecords(&both.image, scannedRecords);
  if (both.image.getDiskCount() != both.reference.diskCount()) return "disk count";
  const int32_t disks = both.image.getDiskCount();
  // Every disk of a few, else some of them, disk 0 and the last among them; then the first
  // again, as a second program would.
  std::vector<int32_t> order;
  for (int32_t d = 0; d < disks; ++d) {
    if (disks <= 4 || d == 0 || d == disks - 1 || choices.oneIn(8)) order.push_back(d);
  }
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    std::swap(order[i], order[i + choices.below(static_cast<uint32_t>(order.size() - i))]);
  }
  if (!order.empty()) order.push_back(order.front());
  for (const int32_t d : order) {
    both.readDisk(d);
    if (!both.fault.empty()) break;
  }
  return both.fault;
}

}  // namespace d88extract::test
