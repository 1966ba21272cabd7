#ifndef D88EXTRACT_CORE_NAME_TEXT_H_
#define D88EXTRACT_CORE_NAME_TEXT_H_

#include <cstddef>
#include <string>

// How d88ls writes the byte strings of a disk (file names, disk names) and image paths: safe
// to print, and telling every byte apart.
namespace d88extract {

// Returns bytes as one field of a tab-separated line: backslash as "\\", tab "\t", line feed
// "\n", carriage return "\r", every other byte below 0x20 and 0x7F as "\x" and two lower-case
// hex digits; every other byte as it is, with no character set conversion.
std::string tsvField(const std::string& bytes);

// Returns a path as given on the command line, for messages and headings: control bytes
// escaped as in tsvField, every other byte (backslashes included) as it is.
std::string pathText(const std::string& path);

struct ShownText {
  std::string text;   // what to print
  std::size_t width;  // the terminal columns it takes
};

// Returns bytes as a terminal shows them. When utf8 is true and the bytes are valid Shift_JIS,
// each character is written in UTF-8 (taking one column, two for a double-byte character);
// otherwise every byte of 0x80 and above is escaped as "\x" and two hex digits. Control bytes
// and backslashes are escaped as in tsvField in both cases.
ShownText showText(const std::string& bytes, bool utf8);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_NAME_TEXT_H_
