#ifndef D88EXTRACT_CORE_SJIS_H_
#define D88EXTRACT_CORE_SJIS_H_

#include <cstddef>
#include <cstdint>
#include <string>

// Shift_JIS as code page 932 has it, decoded one character at a time for showing names.
namespace d88extract {

struct SjisChar {
  uint32_t codePoint;  // the character's Unicode code point
  std::size_t length;  // the bytes it takes: 1 or 2; 0 when the bytes are no character
};

// Decodes the character at the start of bytes[0..size): ASCII (0x00-0x7F) as itself, the
// half-width katakana 0xA1-0xDF as U+FF61-U+FF9F, and a lead and trail byte by the table.
// Returns length 0 for a byte that starts no character (0x80, 0xA0, 0xFD-0xFF, a user-defined
// lead byte), a lead byte at the end, or a pair that is no character; requires size > 0.
SjisChar decodeSjisChar(const uint8_t* bytes, std::size_t size);

// Appends the UTF-8 form of codePoint (below 0x110000, not a surrogate) to out, which must
// have room for 4 bytes. Returns the bytes appended.
std::size_t encodeUtf8(uint32_t codePoint, char* out);

// Stores in *utf8 the UTF-8 form of bytes when every character of them decodes
// (decodeSjisChar), half-width katakana included; an empty string converts to itself. Returns
// false, leaving *utf8 as it was, when some byte starts no character.
bool sjisToUtf8(const std::string& bytes, std::string* utf8);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_SJIS_H_
