#ifndef D88EXTRACT_HOST_WIDE_NAME_WINDOWS_H_
#define D88EXTRACT_HOST_WIDE_NAME_WINDOWS_H_

#include <string>

namespace d88extract {

// Stores bytes, in UTF-8 when utf8 is set and else in the system's code page, as UTF-16 in
// *out. Returns false when they do not convert.
bool toWide(const std::string& bytes, bool utf8, std::wstring* out);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_WIDE_NAME_WINDOWS_H_
