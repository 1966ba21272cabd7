#include "tool/extract.h"

#include <cstring>
#include <limits>
#include <vector>

#include "tool/layout.h"
#include "tool/output_file.h"
#include "tool/tool_state.h"

namespace d88extract {

bool isPlainFileName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (std::strpbrk(name, "/\\:") != nullptr) return false;
  return name[std::strspn(name, ".")] != '\0';  // "." and ".." name directories
}

bool extractFile(const char* name, int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                 int32_t skip, int32_t size) {
  if (skip < 0 || size <= 0) return false;
  const int64_t wanted = static_cast<int64_t>(skip) + size;
  if (wanted > std::numeric_limits<int32_t>::max()) return false;

  // A file larger than the fixed buffer is read whole into one of its own.
  uint8_t* buffer = fileBuffer;
  std::vector<uint8_t> largeBuffer;
  if (static_cast<uint64_t>(wanted) > kFileBufferSize) {
    largeBuffer.resize(static_cast<std::size_t>(wanted));
    buffer = largeBuffer.data();
  }
  const int32_t got = reader.readSectors(track, c, h, r, n, buffer, static_cast<int32_t>(wanted));
  if (got <= 0) return false;
  if (!isPlainFileName(name)) return false;

  FileIdentity image;
  const bool imageKnown = reader.getFileIdentity(&image);
  OutputFile out;
  if (!out.open(name, imageKnown ? &image : nullptr)) return false;
  // A file cut short is written as far as it was read, so its length shows where it ends.
  const std::size_t length = got > skip ? static_cast<std::size_t>(got - skip) : 0;
  const bool written = out.write(buffer + skip, length);
  return out.close() && written;
}

}  // namespace d88extract
