#ifndef D88EXTRACT_FRONTEND_APPEND_FORMAT_H_
#define D88EXTRACT_FRONTEND_APPEND_FORMAT_H_

#include <string>

namespace d88extract {

// Appends to *out what printf would print for format and the arguments.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void appendFormat(std::string* out, const char* format, ...);

}  // namespace d88extract

#endif  // D88EXTRACT_FRONTEND_APPEND_FORMAT_H_
