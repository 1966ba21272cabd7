#ifndef D88EXTRACT_CORE_LEFT_OUT_READ_H_
#define D88EXTRACT_CORE_LEFT_OUT_READ_H_

#include <cstdint>
#include <vector>

#include "core/extent.h"
#include "image/d88_image.h"

namespace d88extract {

// The last read of a file left out by the bomb rule: readFileBytes of an extent up to a limit on
// the reader's current disk, and the bytes it got. Such a read depends on nothing else, so the
// copies of one entry cost one read. Requires: the image and the reader's sector range stay as
// they were between calls; clear() before another image.
class LeftOutRead {
 public:
  // readFileBytes(reader, extent, fixedBuffer, largeBuffer, data, limit) for a file that is left
  // out when the read gets limit bytes. When the last read kept asked the same (disk, extent's
  // track, c, h, r, n, its read length, limit), returns what it got and sets *data to null:
  // the bytes are not read again. A read that gets limit bytes or more is kept.
  int32_t read(D88Image& reader, const FileExtent& extent, uint8_t* fixedBuffer,
               std::vector<uint8_t>* largeBuffer, const uint8_t** data, int32_t limit);
  // Forgets the read kept.
  void clear() { kept = false; }

 private:
  struct Key {
    int disk;
    int32_t track, c, h, r, n;
    int32_t length;  // fileReadLength of the extent
    int32_t limit;
    bool operator==(const Key& other) const;
  };
  bool kept = false;
  Key last{};
  int32_t got = 0;
};

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_LEFT_OUT_READ_H_
