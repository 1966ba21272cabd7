/*
 * Serves reads from bytes held in memory, cut short at their end.
 */
#include "image/memory_source.h"

#include <algorithm>
#include <cstring>

namespace d88extract {

std::size_t MemoryByteSource::readAt(uint64_t offset, uint8_t* dest, std::size_t count) {
  if (offset >= bytes.size()) return 0;
  // The offset is below the size here, so the subtraction cannot wrap.
  const std::size_t n = std::min<std::size_t>(count, bytes.size() - offset);
  if (n > 0) std::memcpy(dest, bytes.data() + offset, n);
  return n;
}

}  // namespace d88extract
