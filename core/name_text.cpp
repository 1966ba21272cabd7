/*
 * Turns raw name bytes and paths into printable text, with one shared escaper for control bytes.
 * tsvField and pathText go byte by byte and keep high bytes as they are. showText decides once for
 * the whole string whether to decode it or to escape its high bytes, so one result never mixes the
 * two forms.
 */
#include "core/name_text.h"

#include <cstdint>

#include "core/sjis.h"

namespace d88extract {
namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kFirstHigh = 0x80;
constexpr std::size_t kUtf8MaxLength = 4;

// High four bits first, with leading zeros kept: 0x1B becomes \x1b and 0x05 becomes \x05.
void appendHexEscape(uint8_t byte, std::string* out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out->append("\\x");
  out->push_back(kDigits[byte >> 4]);
  out->push_back(kDigits[byte & 0xF]);
}

// Appends the escape of a control byte or backslash and returns true; returns false, leaving
// out as it is, for any other byte.
bool appendControlEscape(uint8_t byte, std::string* out) {
  switch (byte) {
    case '\\':
      out->append("\\\\");
      return true;
    case '\t':
      out->append("\\t");
      return true;
    case '\n':
      out->append("\\n");
      return true;
    case '\r':
      out->append("\\r");
      return true;
    default:
      break;
  }
  // Tab, line feed and carriage return have already returned with their short forms, so they don't
  // get a hex escape here.
  if (byte < kFirstPrintable || byte == kDelete) {
    appendHexEscape(byte, out);
    return true;
  }
  return false;
}

bool isValidSjis(const uint8_t* bytes, std::size_t size) {
  for (std::size_t at = 0; at < size;) {
    const std::size_t length = decodeSjisChar(bytes + at, size - at).length;
    // Length 0 must leave the loop, because adding it would never move at forward. An empty string
    // skips the loop and counts as valid.
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace

std::string tsvField(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) {
    const uint8_t byte = static_cast<uint8_t>(c);
    if (!appendControlEscape(byte, &out)) out.push_back(c);
  }
  return out;
}

std::string pathText(const std::string& path) {
  std::string out;
  for (const char c : path) {
    // The backslash test comes first so that the escaper, which would double it, is not called.
    if (c == '\\' || !appendControlEscape(static_cast<uint8_t>(c), &out)) out.push_back(c);
  }
  return out;
}

ShownText showText(const std::string& bytes, bool utf8) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  ShownText shown{std::string(), 0};
  if (utf8 && isValidSjis(data, size)) {
    for (std::size_t at = 0; at < size;) {
      const SjisChar decoded = decodeSjisChar(data + at, size - at);
      const std::size_t before = shown.text.size();
      // Testing the first byte is enough: lead bytes are 0x81 or above, and at moves by whole
      // characters, so the 0x5C in a pair such as 0x83 0x5C is not taken for a backslash.
      if (!appendControlEscape(data[at], &shown.text)) {
        char encoded[kUtf8MaxLength];
        shown.text.append(encoded, encodeUtf8(decoded.codePoint, encoded));
        // A double-byte character is a full-width one: two columns, as many as its bytes.
        shown.width += decoded.length;
      } else {
        // An escape is plain ASCII, so its added bytes are its columns: two for a tab, four for
        // 0x01.
        shown.width += shown.text.size() - before;
      }
      at += decoded.length;
    }
    return shown;
  }
  for (std::size_t at = 0; at < size; ++at) {
    if (appendControlEscape(data[at], &shown.text)) continue;
    if (data[at] >= kFirstHigh) {
      appendHexEscape(data[at], &shown.text);
    } else {
      shown.text.push_back(static_cast<char>(data[at]));
    }
  }
  // High bytes were escaped, so the text is all ASCII and its length is its width.
  shown.width = shown.text.size();
  return shown;
}

}  // namespace d88extract
