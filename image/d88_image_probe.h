#ifndef D88EXTRACT_IMAGE_D88_IMAGE_PROBE_H_
#define D88EXTRACT_IMAGE_D88_IMAGE_PROBE_H_

// For tests and benchmarks only: what a D88Image has read of its image and holds of it.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "image/d88_image.h"
#include "image/walk_index.h"

namespace d88extract {

class D88ImageProbe {
 public:
  // The sector record headers read since the image was opened.
  static uint64_t recordsRead(const D88Image& image) { return image.headersRead; }
  // The calls of readSectorPlace since the image was opened.
  static uint64_t placesAsked(const D88Image& image) { return image.placesAsked; }
  // The most bytes the index has taken (while it was made, or since), 0 when it was not made.
  static std::size_t indexBytes(const D88Image& image) {
    return image.index ? std::max(image.index->getPeakBuildBytes(), image.index->getMemoryBytes())
                       : 0;
  }
  // The records the index read when it was made, and its other steps (WalkIndex).
  static uint64_t indexRecordsRead(const D88Image& image) {
    return image.index ? image.index->getRecordsRead() : 0;
  }
  static uint64_t indexWalkSteps(const D88Image& image) {
    return image.index ? image.index->getWalkSteps() : 0;
  }
  // Whether the index has been made since the image was opened.
  static bool indexMade(const D88Image& image) { return image.index && image.index->isBuilt(); }
  // Makes reads look through `records` records of a walk before they ask the index (0: the
  // index answers every read it can).
  static void setScannedRecords(D88Image* image, int64_t records) {
    image->scannedRecords = records;
  }
};

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_D88_IMAGE_PROBE_H_
