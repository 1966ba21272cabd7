#ifndef D88EXTRACT_FRONTEND_JSON_H_
#define D88EXTRACT_FRONTEND_JSON_H_

#include <string>
#include <vector>

#include "core/check_messages.h"

// Writing JSON, for the reports and the page.
namespace d88extract {

// Appends bytes to *out as a JSON string, quotes included: '"' and '\\' escaped with a
// backslash, bytes below 0x20 as "\u00XX" (lower-case hex), well-formed UTF-8 as it is, and
// every other byte (0x80 and above outside a well-formed sequence) as the six characters
// "\\xHH", which reads back as backslash, "x" and two lower-case hex digits. The result is
// valid JSON and valid UTF-8 whatever the bytes.
void appendJsonString(std::string* out, const std::string& bytes);

// Appends args to *out as one JSON object, {"KEY":VALUE,...} in order: a number as a number, a
// flag as true or false, a text as appendJsonString writes it, a list as an array of them.
void appendMessageArgs(std::string* out, const std::vector<MessageArg>& args);

}  // namespace d88extract

#endif  // D88EXTRACT_FRONTEND_JSON_H_
