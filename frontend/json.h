#ifndef D88EXTRACT_FRONTEND_JSON_H_
#define D88EXTRACT_FRONTEND_JSON_H_

#include <string>

// Writing JSON, for the reports and the page.
namespace d88extract {

// Appends bytes to *out as a JSON string, quotes included: '"' and '\\' escaped with a
// backslash, bytes below 0x20 as "\u00XX" (lower-case hex), well-formed UTF-8 as it is, and
// every other byte (0x80 and above outside a well-formed sequence) as the six characters
// "\\xHH", which reads back as backslash, "x" and two lower-case hex digits. The result is
// valid JSON and valid UTF-8 whatever the bytes.
void appendJsonString(std::string* out, const std::string& bytes);

}  // namespace d88extract

#endif  // D88EXTRACT_FRONTEND_JSON_H_
