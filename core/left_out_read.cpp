#include "core/left_out_read.h"

#include "core/extract.h"

namespace d88extract {

bool LeftOutRead::Key::operator==(const Key& other) const {
  return disk == other.disk && track == other.track && c == other.c && h == other.h &&
         r == other.r && n == other.n && length == other.length && limit == other.limit;
}

int32_t LeftOutRead::read(D88Image& reader, const FileExtent& extent, uint8_t* fixedBuffer,
                          std::vector<uint8_t>* largeBuffer, const uint8_t** data, int32_t limit) {
  const Key key{reader.getCurrentDisk(), extent.track, extent.c, extent.h, extent.r, extent.n,
                fileReadLength(extent),  limit};
  if (kept && key == last) {
    *data = nullptr;
    return got;
  }
  const int32_t read = readFileBytes(reader, extent, fixedBuffer, largeBuffer, data, limit);
  kept = read >= limit;
  if (kept) {
    last = key;
    got = read;
  }
  return read;
}

}  // namespace d88extract
