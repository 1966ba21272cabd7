#include "frontend/json.h"

#include <cstddef>
#include <cstdint>

#include "frontend/append_format.h"

namespace d88extract {
namespace {

// The length of the well-formed UTF-8 sequence at bytes[i] whose first byte is 0x80 or above
// (no overlong form, no surrogate, nothing above U+10FFFF), 0 when there is none.
std::size_t utf8SequenceLength(const std::string& bytes, std::size_t i) {
  const auto at = [&bytes](std::size_t k) { return static_cast<uint8_t>(bytes[k]); };
  const uint8_t lead = at(i);
  std::size_t length = 0;
  uint8_t low = 0x80;  // the bounds of the second byte
  uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() - i < length) return 0;
  if (at(i + 1) < low || at(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

void appendJsonString(std::string* out, const std::string& bytes) {
  out->push_back('"');
  for (std::size_t i = 0; i < bytes.size();) {
    const char c = bytes[i];
    const uint8_t byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
      ++i;
    } else if (byte < 0x20) {
      appendFormat(out, "\\u%04x", static_cast<unsigned>(byte));
      ++i;
    } else if (byte < 0x80) {
      out->push_back(c);
      ++i;
    } else if (const std::size_t length = utf8SequenceLength(bytes, i); length > 0) {
      out->append(bytes, i, length);
      i += length;
    } else {
      appendFormat(out, "\\\\x%02x", static_cast<unsigned>(byte));
      ++i;
    }
  }
  out->push_back('"');
}

}  // namespace d88extract
