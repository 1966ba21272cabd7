#include "core/name_text.h"

#include <cstdint>

#include "core/sjis.h"

namespace d88extract {
namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr uint8_t kDelete = 0x7F;
constexpr uint8_t kFirstHigh = 0x80;
constexpr std::size_t kUtf8MaxLength = 4;
// The UTF-8 forms of U+0080 to U+009F: C2 80 to C2 9F.
constexpr uint8_t kC1Lead = 0xC2;
constexpr uint8_t kC1End = 0xA0;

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

std::size_t utf8SequenceLength(const std::string& bytes, std::size_t at) {
  const auto byteAt = [&bytes](std::size_t k) { return static_cast<uint8_t>(bytes[k]); };
  const uint8_t lead = byteAt(at);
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
  if (bytes.size() - at < length) return 0;
  if (byteAt(at + 1) < low || byteAt(at + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byteAt(at + k) < 0x80 || byteAt(at + k) > 0xBF) return 0;
  }
  return length;
}

std::string showPath(const std::string& path, bool utf8) {
  std::string out;
  for (std::size_t at = 0; at < path.size();) {
    const uint8_t byte = static_cast<uint8_t>(path[at]);
    if (byte < kFirstHigh) {
      if (byte == '\\' || !appendControlEscape(byte, &out)) out.push_back(path[at]);
      ++at;
      continue;
    }
    const std::size_t length = utf8 ? utf8SequenceLength(path, at) : 0;
    // U+0080 to U+009F, C2 80 to C2 9F: controls that some terminals act on.
    const bool control =
        length == 2 && byte == kC1Lead && static_cast<uint8_t>(path[at + 1]) < kC1End;
    if (length > 0 && !control) {
      out.append(path, at, length);
      at += length;
      continue;
    }
    const std::size_t escaped = length > 0 ? length : 1;
    for (std::size_t k = 0; k < escaped; ++k) {
      appendHexEscape(static_cast<uint8_t>(path[at + k]), &out);
    }
    at += escaped;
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
  ShownText shown{std::string(), 0};
  shown.width = appendShownText(bytes, utf8, &shown.text);
  return shown;
}

std::size_t appendShownText(const std::string& bytes, bool utf8, std::string* out) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  const std::size_t start = out->size();
  // Printable ASCII but the backslash is itself in either form, a column a byte: most names
  // are nothing else, and go in one append.
  std::size_t plain = 0;
  while (plain < size && data[plain] >= kFirstPrintable && data[plain] < kDelete &&
         data[plain] != '\\') {
    ++plain;
  }
  out->append(bytes, 0, plain);
  if (plain == size) return plain;
  if (utf8 && isValidSjis(data + plain, size - plain)) {
    std::size_t width = plain;
    for (std::size_t at = plain; at < size;) {
      const SjisChar decoded = decodeSjisChar(data + at, size - at);
      const std::size_t before = out->size();
      if (!appendControlEscape(data[at], out)) {
        char encoded[kUtf8MaxLength];
        out->append(encoded, encodeUtf8(decoded.codePoint, encoded));
        // A double-byte character is a full-width one: two columns, as many as its bytes.
        width += decoded.length;
      } else {
        width += out->size() - before;
      }
      at += decoded.length;
    }
    return width;
  }
  for (std::size_t at = plain; at < size; ++at) {
    if (appendControlEscape(data[at], out)) continue;
    if (data[at] >= kFirstHigh) {
      appendHexEscape(data[at], out);
    } else {
      out->push_back(static_cast<char>(data[at]));
    }
  }
  return out->size() - start;
}

}  // namespace d88extract
