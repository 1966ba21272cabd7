#ifndef D88EXTRACT_IMAGE_D88_IMAGE_PROBE_H_
#define D88EXTRACT_IMAGE_D88_IMAGE_PROBE_H_

// For tests and benchmarks only: what a D88Image has read of its image and holds of it.

#include <cstddef>
#include <cstdint>

#include "image/chain_index.h"
#include "image/d88_image.h"

namespace d88extract {

class D88ImageProbe {
 public:
  // The sector record headers read since the image was opened.
  static uint64_t recordsRead(const D88Image& image) {
    return image.index ? image.index->getRecordsRead() : 0;
  }
  // The bytes the reader's index of those records takes.
  static std::size_t indexBytes(const D88Image& image) {
    return image.index ? image.index->getMemoryBytes() : 0;
  }
};

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_D88_IMAGE_PROBE_H_
