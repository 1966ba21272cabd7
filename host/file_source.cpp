// The host's file source for the reader: a buffered reader of the file at a path.

#include <cstring>

#include "host/buffered_file_reader.h"
#include "image/byte_source.h"

namespace d88extract {

std::unique_ptr<ByteSource> openFileSource(const char* path, std::string* reason) {
  auto reader = std::make_unique<BufferedFileReader>();
  int error = 0;
  if (!reader->open(path, &error)) {
    if (reason != nullptr) *reason = std::strerror(error);
    return nullptr;
  }
  return reader;
}

}  // namespace d88extract
