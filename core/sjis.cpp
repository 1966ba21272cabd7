/*
 * Decodes Shift_JIS through a two-step table lookup and encodes code points as UTF-8.
 * decodeSjisChar settles single bytes first, then turns a lead and a trail byte into row and
 * column. It reports failure as length 0, which a caller must test before advancing. sjisToUtf8
 * runs both steps over a whole string and gives up at the first failure.
 */
#include "core/sjis.h"

#include "core/sjis_table.h"

namespace d88extract {
namespace {

constexpr uint8_t kAsciiEnd = 0x80;
constexpr uint8_t kKatakanaFirst = 0xA1;
constexpr uint8_t kKatakanaLast = 0xDF;
constexpr uint32_t kKatakanaCodePoint = 0xFF61;  // U+FF61, the half-width ideographic stop

constexpr uint8_t kLeadFirst = 0x81;
constexpr uint8_t kLeadGapStart = 0xA0;  // 0xA0-0xDF are single bytes
constexpr uint8_t kLeadResume = 0xE0;
constexpr uint8_t kLeadLast = 0xFC;
constexpr uint8_t kTrailFirst = 0x40;
constexpr uint8_t kTrailHole = 0x7F;  // never a trail byte
constexpr uint8_t kTrailLast = 0xFC;
constexpr std::size_t kUtf8MaxLength = 4;

// The lead byte's index into kSjisRowOfLead, or -1 when it is no lead byte.
int leadIndex(uint8_t lead) {
  if (lead >= kLeadFirst && lead < kLeadGapStart) return lead - kLeadFirst;
  if (lead >= kLeadResume && lead <= kLeadLast) {
    // The second range continues where the first stops: 0x9F gives 30, 0xE0 gives 31 and 0xFC
    // gives 59, the last index.
    return (kLeadGapStart - kLeadFirst) + (lead - kLeadResume);
  }
  return -1;
}

// The trail byte's index into a row, or -1 when it is no trail byte.
int trailIndex(uint8_t trail) {
  if (trail < kTrailFirst || trail > kTrailLast || trail == kTrailHole) return -1;
  // Bytes above the hole move down by one to keep columns contiguous: 0x7E gives 62, 0x80 gives 63
  // and 0xFC gives 187.
  return trail < kTrailHole ? trail - kTrailFirst : trail - kTrailFirst - 1;
}

}  // namespace

SjisChar decodeSjisChar(const uint8_t* bytes, std::size_t size) {
  const uint8_t first = bytes[0];
  if (first < kAsciiEnd) return {first, 1};
  if (first >= kKatakanaFirst && first <= kKatakanaLast) {
    // Both ranges run in the same order, so an offset is enough: 0xB1 is 0x10 past the first and
    // gives U+FF71.
    return {kKatakanaCodePoint + (first - kKatakanaFirst), 1};
  }
  const int lead = leadIndex(first);
  // The size test must precede the read of bytes[1], which may lie past the end.
  if (lead < 0 || size < 2) return {0, 0};
  const uint8_t row = kSjisRowOfLead[lead];
  const int trail = trailIndex(bytes[1]);
  // kSjisNoRow is 0xFF, far beyond the 45 rows, so it has to be caught before it is used as an
  // index.
  if (row == kSjisNoRow || trail < 0) return {0, 0};
  const uint16_t codePoint = kSjisRows[row][trail];
  if (codePoint == 0) return {0, 0};
  return {codePoint, 2};
}

std::size_t encodeUtf8(uint32_t codePoint, char* out) {
  if (codePoint < 0x80) {
    out[0] = static_cast<char>(codePoint);
    return 1;
  }
  if (codePoint < 0x800) {
    out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
    out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 2;
  }
  if (codePoint < 0x10000) {
    // The lead byte takes the top four bits and the next two take six each: U+FF71 becomes 0xEF
    // 0xBD 0xB1.
    out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
  out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
  return 4;
}

bool sjisToUtf8(const std::string& bytes, std::string* utf8) {
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  // Collected apart from *utf8, so a bad byte late in the string leaves the caller's text
  // untouched.
  std::string converted;
  for (std::size_t at = 0; at < bytes.size();) {
    const SjisChar decoded = decodeSjisChar(data + at, bytes.size() - at);
    if (decoded.length == 0) return false;
    char encoded[kUtf8MaxLength];
    converted.append(encoded, encodeUtf8(decoded.codePoint, encoded));
    at += decoded.length;
  }
  *utf8 = converted;
  return true;
}

}  // namespace d88extract
