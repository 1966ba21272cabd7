#include "frontend/open_image.h"

#include <memory>

#include "core/check_messages.h"
#include "image/byte_source.h"

namespace d88extract {

OpenedImage openImage(D88Image& reader, const std::string& path) {
  OpenedImage result;
  reader.close();
  std::unique_ptr<ByteSource> source = openFileSource(path.c_str(), &result.reason);
  if (!source) return result;
  result.compression = compressionKind(*source);
  result.opened = reader.open(std::move(source));
  return result;
}

}  // namespace d88extract
