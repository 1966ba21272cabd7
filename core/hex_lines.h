#ifndef D88EXTRACT_CORE_HEX_LINES_H_
#define D88EXTRACT_CORE_HEX_LINES_H_

#include <cstddef>
#include <cstdint>
#include <string>

// A file's bytes shown as hex beside their text, for a look inside a file without saving it.
namespace d88extract {

constexpr std::size_t kHexLineBytes = 16;
constexpr std::size_t kPreviewBytes = 64 * 1024;  // what a preview shows of a file at most

// Returns size bytes of data (at most kPreviewBytes of them are shown) as lines of 16, joined
// by "\n": "OOOOOOOO  HH HH HH HH HH HH HH HH  HH HH HH HH HH HH HH HH  TEXT", offset and bytes
// in upper-case hex, a short last line's missing bytes as spaces. TEXT decodes the bytes as
// Shift_JIS (decodeSjisChar) into UTF-8: a character in the line of its first byte, the place
// of its second byte at the next line's start a space; a control byte, 0x7F and a byte that
// starts no character within the bytes shown as '.'. Empty when size is 0.
std::string hexLines(const uint8_t* data, std::size_t size);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_HEX_LINES_H_
