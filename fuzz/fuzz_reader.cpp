// Fuzzes the D88 reader: the input bytes are an image, read from memory. The target opens it,
// selects every disk found and reads from every track, in an order the input picks, with IDs,
// lengths and sector ranges taken from what the track lists and from the input itself,
// out-of-range values included, and aborts when a result breaks the reader's contract or
// differs from the reference reader's, which walks every track record by record.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "image/d88_format.h"
#include "image/d88_image.h"
#include "image/memory_source.h"
#include "tests/support/reference_reader.h"

namespace {

using d88extract::D88Image;
using d88extract::kDiskHeaderSize;
using d88extract::kMaxDisks;
using d88extract::kTrackCount;
using Model = d88extract::test::ReferenceReader;

constexpr int kSectorHeaderDataSizeMax = 0xFFFF;  // a record's data size is a 16-bit field
constexpr int kMaxSizeCode = 23;
// Reads are given buffers of exactly their length; this bounds the largest one.
constexpr int32_t kMaxBufferLength = 2 << 20;
// Per track, the IDs that readTrackIds lists are read back by readSector up to this many.
constexpr int kIdsReadBackPerTrack = 8;

bool openImage(D88Image& image, const uint8_t* data, std::size_t size) {
  return image.open(
      std::make_unique<d88extract::MemoryByteSource>(std::vector<uint8_t>(data, data + size)));
}

// The last `length` bytes (none for a length of 0 or less) of one buffer of kMaxBufferLength
// bytes, so that the sanitizer reports any byte written past what the caller promised without
// an allocation per read.
uint8_t* bufferOf(int32_t length) {
  static const std::unique_ptr<uint8_t[]> buffer(new uint8_t[kMaxBufferLength]);
  return buffer.get() + kMaxBufferLength - std::clamp<int32_t>(length, 0, kMaxBufferLength);
}

// A length for a read: mostly small and near sector sizes, sometimes 0 or negative, and, when
// `large` allows, up to kMaxBufferLength.
int32_t pickLength(FuzzedDataProvider& in, bool large) {
  switch (in.ConsumeIntegralInRange(0, 15)) {
    case 0:
      return in.ConsumeIntegralInRange<int32_t>(INT32_MIN, 0);
    case 1:
      return in.ConsumeIntegralInRange<int32_t>(1, 8);
    case 2:
      return large ? kMaxBufferLength : 1 << 16;
    case 3:
      return in.ConsumeIntegralInRange<int32_t>(1, 1 << 16);
    case 4:
    case 5:
    case 6:
      return 1024 * in.ConsumeIntegralInRange<int32_t>(1, 12);
    default:
      return in.ConsumeIntegralInRange<int32_t>(1, 6000);
  }
}

// A value for C, H, R or a track index: mostly in byte range, sometimes anywhere.
int32_t pickId(FuzzedDataProvider& in) {
  if (in.ConsumeIntegralInRange(0, 7) == 0) return in.ConsumeIntegral<int32_t>();
  return in.ConsumeIntegralInRange<int32_t>(-2, 257);
}

int32_t pickSizeCode(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return in.ConsumeIntegral<int32_t>();
    case 1:
      return in.ConsumeIntegralInRange<int32_t>(-1, 30);
    default:
      return in.ConsumeIntegralInRange<int32_t>(0, 7);
  }
}

int readSectorChecked(D88Image& image, const Model* model, int32_t track, int32_t c, int32_t h,
                      int32_t r, int32_t n, int32_t maxLen, std::vector<uint8_t>* copied) {
  uint8_t* dest = bufferOf(maxLen);
  const int got = image.readSector(track, c, h, r, n, dest, maxLen);
  if (model != nullptr) {
    std::vector<uint8_t> expected;
    FUZZ_CHECK(model->readSector(track, c, h, r, n, maxLen, &expected) == got);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), dest));
    D88Image::SectorMarks marks{0x5A, 0xA5};
    D88Image::SectorMarks expectedMarks{0x5A, 0xA5};
    const bool found = image.readSectorMarks(track, c, h, r, n, &marks);
    FUZZ_CHECK(model->readSectorMarks(track, c, h, r, n, &expectedMarks) == found);
    FUZZ_CHECK(marks.deletedMark == expectedMarks.deletedMark &&
               marks.status == expectedMarks.status);
  }
  FUZZ_CHECK(got >= 0 && got <= kSectorHeaderDataSizeMax);
  FUZZ_CHECK(maxLen >= 0 ? got <= maxLen : got == 0);
  if (track < 0 || track >= kTrackCount) FUZZ_CHECK(got == 0);
  if (copied != nullptr) copied->assign(dest, dest + got);
  return got;
}

int readSectorsChecked(D88Image& image, const Model* model, int32_t track, int32_t c, int32_t h,
                       int32_t r, int32_t n, int32_t len, std::vector<uint8_t>* copied) {
  uint8_t* dest = bufferOf(len);
  const int got = image.readSectors(track, c, h, r, n, dest, len);
  if (model != nullptr) {
    std::vector<uint8_t> expected;
    FUZZ_CHECK(model->readSectors(track, c, h, r, n, len, &expected) == got);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), dest));
  }
  FUZZ_CHECK(got >= 0);
  if (len <= 0 || n < 0 || n > kMaxSizeCode) {
    FUZZ_CHECK(got == 0);
  } else {
    FUZZ_CHECK(got <= len);
    // Only whole steps count: a run cut short ends on a step boundary.
    const int64_t step = int64_t{128} << n;
    FUZZ_CHECK(got == len || got % step == 0);
  }
  if (copied != nullptr) copied->assign(dest, dest + got);
  return got;
}

int readTrackIdsChecked(D88Image& image, const Model* model, int32_t track, int32_t len,
                        std::vector<uint8_t>* ids) {
  uint8_t* dest = bufferOf(len);
  const int got = image.readTrackIds(track, dest, len);
  if (model != nullptr) {
    std::vector<uint8_t> expected;
    FUZZ_CHECK(model->readTrackIds(track, len, &expected) == got);
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), dest));
  }
  FUZZ_CHECK(got >= 0 && got % static_cast<int>(D88Image::kTrackIdSize) == 0);
  FUZZ_CHECK(len >= 0 ? got <= len : got == 0);
  if (track < 0 || track >= kTrackCount) FUZZ_CHECK(got == 0);
  if (ids != nullptr) ids->assign(dest, dest + got);
  return got;
}

void readTrackRecordsChecked(D88Image& image, const Model& model, int32_t track,
                             int32_t maxRecords) {
  std::vector<D88Image::TrackRecord> got(static_cast<std::size_t>(std::max(maxRecords, 0)));
  std::vector<D88Image::TrackRecord> expected;
  const int count = image.readTrackRecords(track, got.data(), maxRecords);
  FUZZ_CHECK(model.readTrackRecords(track, maxRecords, &expected) == count);
  for (int i = 0; i < count; ++i) {
    const D88Image::TrackRecord& a = got[static_cast<std::size_t>(i)];
    const D88Image::TrackRecord& b = expected[static_cast<std::size_t>(i)];
    FUZZ_CHECK(a.c == b.c && a.h == b.h && a.r == b.r && a.n == b.n &&
               a.marks.deletedMark == b.marks.deletedMark && a.marks.status == b.marks.status);
  }
}

void checkNothingSelected(D88Image& image) {
  FUZZ_CHECK(image.getCurrentDisk() == -1);
  FUZZ_CHECK(image.getMediaType() == -1);
  FUZZ_CHECK(image.getDiskName()[0] == '\0');
  uint8_t dest[8];
  FUZZ_CHECK(image.readTrackIds(1, dest, sizeof dest) == 0);
  FUZZ_CHECK(image.readSector(1, 0, 1, 1, 3, dest, sizeof dest) == 0);
  FUZZ_CHECK(image.readSectors(1, 0, 1, 1, 3, dest, sizeof dest) == 0);
}

// Reads every track of the selected disk, and the sectors its ID lists name.
void walkDisk(D88Image& image, const Model& model, FuzzedDataProvider& in) {
  const int32_t tracks[] = {INT32_MIN, -1, kTrackCount, INT32_MAX};
  for (int32_t track : tracks) {
    FUZZ_CHECK(readTrackIdsChecked(image, &model, track, 64, nullptr) == 0);
  }
  // Tracks in stored order, backwards or by a stride, so that walks meet the records other walks
  // read in every order.
  const int32_t stride = in.ConsumeBool() ? 1 : in.ConsumeIntegralInRange(1, 163);
  const bool backwards = in.ConsumeBool();
  std::vector<uint8_t> ids;
  for (int32_t step = 0; step < kTrackCount; ++step) {
    const int32_t forward = static_cast<int32_t>(static_cast<int64_t>(step) * stride % kTrackCount);
    const int32_t track = backwards ? kTrackCount - 1 - forward : forward;
    if (in.ConsumeIntegralInRange(0, 7) == 0) {
      readTrackRecordsChecked(image, model, track, in.ConsumeIntegralInRange<int32_t>(-1, 20));
    }
    const int32_t idLength = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-4, 70) : 256;
    if (readTrackIdsChecked(image, &model, track, idLength, &ids) == 0) continue;
    for (std::size_t i = 0; i + D88Image::kTrackIdSize <= ids.size() &&
                            i < kIdsReadBackPerTrack * D88Image::kTrackIdSize;
         i += D88Image::kTrackIdSize) {
      const int32_t c = ids[i];
      const int32_t h = ids[i + 1];
      const int32_t r = ids[i + 2];
      const int32_t n = in.ConsumeIntegralInRange(0, 7) == 0 ? pickSizeCode(in) : ids[i + 3];
      const int32_t maxLen = pickLength(in, false);
      std::vector<uint8_t> single;
      std::vector<uint8_t> run;
      const int got = readSectorChecked(image, &model, track, c, h, r, n, maxLen, &single);
      // A run no longer than one step is that one sector, or nothing if it falls short.
      if (n >= 0 && n <= kMaxSizeCode && maxLen > 0 && maxLen <= (int64_t{128} << n)) {
        const int ran = readSectorsChecked(image, &model, track, c, h, r, n, maxLen, &run);
        FUZZ_CHECK(ran == (got == maxLen ? maxLen : 0));
        if (ran > 0) FUZZ_CHECK(run == single);
      } else {
        readSectorsChecked(image, &model, track, c, h, r, n, pickLength(in, false), nullptr);
      }
    }
  }
  // Reads with IDs the tracks may not hold, out-of-range values included.
  for (int i = 0; i < 16 && in.remaining_bytes() > 0; ++i) {
    const int32_t track = pickId(in);
    const int32_t c = pickId(in);
    const int32_t h = pickId(in);
    const int32_t r = pickId(in);
    const int32_t n = pickSizeCode(in);
    if (in.ConsumeBool()) {
      readSectorChecked(image, &model, track, c, h, r, n, pickLength(in, true), nullptr);
    } else {
      readSectorsChecked(image, &model, track, c, h, r, n, pickLength(in, true), nullptr);
    }
  }
}

// Reads one sector with a reader that has done nothing else, and again with `used`, whose
// stream buffer holds whatever the walk left in it: the bytes must agree.
void compareWithFreshReader(D88Image& used, const uint8_t* data, std::size_t size, int32_t disk,
                            FuzzedDataProvider& in) {
  D88Image fresh;
  FUZZ_CHECK(openImage(fresh, data, size));
  FUZZ_CHECK(fresh.selectDisk(disk));
  FUZZ_CHECK(used.selectDisk(disk));
  const int32_t first = in.ConsumeIntegralInRange(0, 6);
  const int32_t last = in.ConsumeIntegralInRange(0, 6);
  fresh.setSectorRange(first, last);
  used.setSectorRange(first, last);
  const int32_t track = in.ConsumeIntegralInRange(0, kTrackCount - 1);
  const int32_t c = track / 2;
  const int32_t h = track % 2;
  const int32_t r = in.ConsumeIntegralInRange(0, 6);
  const int32_t n = in.ConsumeIntegralInRange(0, 4);
  const int32_t len = in.ConsumeIntegralInRange(1, 20000);
  std::vector<uint8_t> expected;
  std::vector<uint8_t> actual;
  const int want = readSectorsChecked(fresh, nullptr, track, c, h, r, n, len, &expected);
  FUZZ_CHECK(readSectorsChecked(used, nullptr, track, c, h, r, n, len, &actual) == want);
  FUZZ_CHECK(actual == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);

  D88Image image;
  FUZZ_CHECK(openImage(image, data, size));
  const int diskCount = image.getDiskCount();
  FUZZ_CHECK(diskCount >= 0 && diskCount <= kMaxDisks);
  FUZZ_CHECK((diskCount > 0) == (size >= kDiskHeaderSize));
  Model model(data, size);
  FUZZ_CHECK(model.diskCount() == diskCount);
  checkNothingSelected(image);
  for (int32_t index : {INT32_MIN, -1, diskCount, kMaxDisks, INT32_MAX}) {
    FUZZ_CHECK(!image.selectDisk(index));
    checkNothingSelected(image);
  }

  for (int32_t disk = 0; disk < diskCount; ++disk) {
    FUZZ_CHECK(image.selectDisk(disk));
    FUZZ_CHECK(image.getCurrentDisk() == disk);
    FUZZ_CHECK(image.getMediaType() >= 0 && image.getMediaType() <= 255);
    model.select(disk);
    FUZZ_CHECK(image.getMediaType() == model.getMediaType());
    FUZZ_CHECK(image.getDiskName() == model.getDiskName());
    const bool anyRange = in.ConsumeIntegralInRange(0, 3) == 0;
    const int32_t first = anyRange ? pickId(in) : 1;
    const int32_t last = anyRange ? pickId(in) : in.ConsumeIntegralInRange(1, 16);
    image.setSectorRange(first, last);
    model.setSectorRange(first, last);
    walkDisk(image, model, in);
  }
  if (diskCount > 0) {
    compareWithFreshReader(image, data, size, in.ConsumeIntegralInRange(0, diskCount - 1), in);
  }

  // Without a file nothing reads; the same file opens again to the same disks.
  FUZZ_CHECK(image.open(nullptr));
  FUZZ_CHECK(image.getDiskCount() == 0);
  FUZZ_CHECK(!image.selectDisk(0));
  checkNothingSelected(image);
  FUZZ_CHECK(openImage(image, data, size));
  FUZZ_CHECK(image.getDiskCount() == diskCount);
  image.close();
  FUZZ_CHECK(image.getDiskCount() == 0);
  checkNothingSelected(image);
  return 0;
}
