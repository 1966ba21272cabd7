#include "core/hex_lines.h"

#include "core/sjis.h"

namespace d88extract {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::size_t kOffsetDigits = 8;
constexpr std::size_t kGroupBytes = 8;  // a wider gap after each 8 bytes
constexpr int kBitsPerDigit = 4;
constexpr uint32_t kDigitMask = 0xF;
constexpr uint32_t kFirstShown = 0x20;
constexpr uint32_t kDelete = 0x7F;
constexpr char kNotShown = '.';
constexpr char kSpilledOver = ' ';
constexpr std::size_t kUtf8Longest = 4;

void appendHex(std::string* out, uint32_t value, std::size_t digits) {
  for (std::size_t i = digits; i > 0; --i) {
    out->push_back(kHexDigits[(value >> ((i - 1) * kBitsPerDigit)) & kDigitMask]);
  }
}

}  // namespace

std::string hexLines(const uint8_t* data, std::size_t size) {
  if (size > kPreviewBytes) size = kPreviewBytes;
  std::string out;
  std::size_t next = 0;  // the first byte the text column has not shown yet
  for (std::size_t line = 0; line < size; line += kHexLineBytes) {
    if (line > 0) out.push_back('\n');
    appendHex(&out, static_cast<uint32_t>(line), kOffsetDigits);
    for (std::size_t i = 0; i < kHexLineBytes; ++i) {
      out += i % kGroupBytes == 0 ? "  " : " ";
      if (line + i < size) {
        appendHex(&out, data[line + i], 2);
      } else {
        out += "  ";
      }
    }
    out += "  ";
    const std::size_t end = line + kHexLineBytes < size ? line + kHexLineBytes : size;
    // A character of the line before took this line's first place too.
    if (next > line) out.push_back(kSpilledOver);
    for (std::size_t at = next > line ? next : line; at < end;) {
      const SjisChar decoded = decodeSjisChar(data + at, size - at);
      if (decoded.length == 0 || decoded.codePoint < kFirstShown || decoded.codePoint == kDelete) {
        out.push_back(kNotShown);
        ++at;
      } else {
        char utf8[kUtf8Longest];
        out.append(utf8, encodeUtf8(decoded.codePoint, utf8));
        at += decoded.length;
      }
      next = at;
    }
  }
  return out;
}

}  // namespace d88extract
