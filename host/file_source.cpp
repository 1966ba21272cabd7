// The host's file source for the reader: a buffered reader of the file at a path.

#include "host/buffered_file_reader.h"
#include "image/byte_source.h"

namespace d88extract {

std::unique_ptr<ByteSource> openFileSource(const char* path) {
  auto reader = std::make_unique<BufferedFileReader>();
  if (!reader->open(path)) return nullptr;
  return reader;
}

}  // namespace d88extract
