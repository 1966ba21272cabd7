#ifndef D88EXTRACT_FRONTEND_OPEN_IMAGE_H_
#define D88EXTRACT_FRONTEND_OPEN_IMAGE_H_

#include <string>

#include "image/d88_image.h"

// Opening the image a command line names, with what the front ends say about it.
namespace d88extract {

struct OpenedImage {
  bool opened = false;
  std::string reason;                 // when not opened: the host's words for why
  const char* compression = nullptr;  // when opened: compressionKind's of its first bytes
};

// Opens the file at path into reader (closing what it held). Returns whether it opened, why
// not, and the compression its first bytes show.
OpenedImage openImage(D88Image& reader, const std::string& path);

}  // namespace d88extract

#endif  // D88EXTRACT_FRONTEND_OPEN_IMAGE_H_
