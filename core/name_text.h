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

// Returns a path as given on the command line: control bytes escaped as in tsvField, every
// other byte (backslashes included) as it is.
std::string pathText(const std::string& path);

// Returns the length of the well-formed UTF-8 sequence at bytes[at], whose first byte is 0x80
// or above (no overlong form, no surrogate, nothing above U+10FFFF); 0 when there is none.
std::size_t utf8SequenceLength(const std::string& bytes, std::size_t at);

// Returns a path or another text given on the command line (a pattern) as the programs show it
// in their messages and headings: control bytes escaped as in tsvField, backslashes as they
// are; when utf8 is true, each well-formed UTF-8 sequence as it is, but those of the controls
// U+0080 to U+009F; every other byte of 0x80 and above escaped as "\x" and two hex digits.
std::string showPath(const std::string& path, bool utf8);

struct ShownText {
  std::string text;   // what to print
  std::size_t width;  // the terminal columns it takes
};

// Returns bytes as a terminal shows them. When utf8 is true and the bytes are valid Shift_JIS,
// each character is written in UTF-8 (taking one column, two for a double-byte character);
// otherwise every byte of 0x80 and above is escaped as "\x" and two hex digits. Control bytes
// and backslashes are escaped as in tsvField in both cases.
ShownText showText(const std::string& bytes, bool utf8);
// Appends showText(bytes, utf8).text to *out; returns its width.
std::size_t appendShownText(const std::string& bytes, bool utf8, std::string* out);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_NAME_TEXT_H_
