#include "frontend/append_format.h"

#include <cstdarg>
#include <cstdio>

namespace d88extract {

void appendFormat(std::string* out, const char* format, ...) {
  char small[256];
  std::va_list arguments;
  va_start(arguments, format);
  std::va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(small, sizeof small, format, arguments);
  va_end(arguments);
  if (length < 0) {
    va_end(again);
    return;
  }
  if (static_cast<std::size_t>(length) < sizeof small) {
    out->append(small, static_cast<std::size_t>(length));
  } else {
    const std::size_t start = out->size();
    out->resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(&(*out)[start], static_cast<std::size_t>(length) + 1, format, again);
    out->resize(start + static_cast<std::size_t>(length));
  }
  va_end(again);
}

}  // namespace d88extract
