#ifndef D88EXTRACT_TESTS_SUPPORT_JSON_CHECK_H_
#define D88EXTRACT_TESTS_SUPPORT_JSON_CHECK_H_

// A strict check of a JSON document, for the tests of what the programs print as JSON.

#include <string>

namespace d88extract::test {

// Tells whether text is exactly one JSON value (RFC 8259) with whitespace around it: strings
// without raw control bytes, only the escapes JSON has, and valid UTF-8 (no overlong form, no
// surrogate); numbers in JSON's grammar; no trailing comma. On false, *why (when not null)
// says what was wrong and where.
bool isValidJson(const std::string& text, std::string* why = nullptr);

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_JSON_CHECK_H_
