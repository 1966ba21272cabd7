#include "core/name_pattern.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace d88extract {
namespace {

using Text = std::vector<uint32_t>;

// A byte that is part of no UTF-8 sequence, as a character no sequence decodes to.
constexpr uint32_t kStrayByteBase = 0x110000;

// The length of the UTF-8 sequence that starts with lead, 0 when it starts none.
std::size_t sequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Decodes the sequence of `length` bytes at bytes; false if it is malformed, overlong, a
// surrogate or above U+10FFFF.
bool decodeSequence(const uint8_t* bytes, std::size_t length, uint32_t* out) {
  static constexpr uint32_t kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  uint32_t value = bytes[0] & kLeadMask[length];
  for (std::size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return false;
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return false;
  }
  *out = value;
  return true;
}

Text characters(const std::string& text, bool utf8) {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text.data());
  Text out;
  for (std::size_t at = 0; at < text.size();) {
    if (!utf8) {
      out.push_back(bytes[at++]);
      continue;
    }
    const std::size_t length = sequenceLength(bytes[at]);
    uint32_t value = 0;
    if (length > 0 && at + length <= text.size() && decodeSequence(bytes + at, length, &value)) {
      out.push_back(value);
      at += length;
    } else {
      out.push_back(kStrayByteBase + bytes[at]);
      ++at;
    }
  }
  return out;
}

// The character classes of the C locale, in ASCII.
bool inClass(const std::string& name, uint32_t c, bool* known) {
  *known = true;
  const bool upper = c >= 'A' && c <= 'Z';
  const bool lower = c >= 'a' && c <= 'z';
  const bool digit = c >= '0' && c <= '9';
  const bool graph = c > 0x20 && c < 0x7F;
  if (name == "alpha") return upper || lower;
  if (name == "digit") return digit;
  if (name == "alnum") return upper || lower || digit;
  if (name == "upper") return upper;
  if (name == "lower") return lower;
  if (name == "space") return c == ' ' || (c >= '\t' && c <= '\r');
  if (name == "blank") return c == ' ' || c == '\t';
  if (name == "punct") return graph && !upper && !lower && !digit;
  if (name == "print") return graph || c == ' ';
  if (name == "graph") return graph;
  if (name == "cntrl") return c < 0x20 || c == 0x7F;
  if (name == "xdigit") return digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  *known = false;
  return false;
}

enum class SetMatch { kNoSet, kIn, kOut, kMatchesNothing };

// Tells whether a class name may hold c: glibc takes a name of other letters (and of 'z') for
// members of the set instead.
bool isClassNameLetter(uint32_t c) { return c >= 'a' && c < 'z'; }

// Reads the set that starts with the '[' at pattern[start], tells whether c is in it and sets
// *end past its ']'. kNoSet when no complete set starts there (the '[' then stands for
// itself); kMatchesNothing for one no name can match: it names a class there is not, or the
// pattern ends inside it after '\' or '-'.
SetMatch matchSet(const Text& pattern, std::size_t start, uint32_t c, std::size_t* end) {
  const std::size_t size = pattern.size();
  std::size_t at = start + 1;
  bool negate = false;
  if (at < size && (pattern[at] == '!' || pattern[at] == '^')) {
    negate = true;
    ++at;
  }
  bool found = false;
  for (bool first = true;; first = false) {
    if (at >= size) return SetMatch::kNoSet;
    uint32_t low = pattern[at];
    if (low == ']' && !first) break;
    if (low == '[' && at + 1 < size && pattern[at + 1] == ':') {
      // "[:name:]" is a class when the name is made of class letters.
      std::size_t close = at + 2;
      while (close < size && isClassNameLetter(pattern[close])) ++close;
      if (close + 1 < size && pattern[close] == ':' && pattern[close + 1] == ']') {
        std::string name;
        for (std::size_t i = at + 2; i < close; ++i) name.push_back(static_cast<char>(pattern[i]));
        bool known = false;
        if (inClass(name, c, &known)) found = true;
        if (!known) return SetMatch::kMatchesNothing;
        at = close + 2;
        continue;
      }
    }
    if (low == '\\') {
      if (++at >= size) return SetMatch::kMatchesNothing;
      low = pattern[at];
    }
    ++at;
    uint32_t high = low;
    if (at < size && pattern[at] == '-' && (at + 1 >= size || pattern[at + 1] != ']')) {
      std::size_t highAt = at + 1;
      if (highAt < size && pattern[highAt] == '\\') ++highAt;
      if (highAt >= size) return SetMatch::kMatchesNothing;
      high = pattern[highAt];
      at = highAt + 1;
    }
    if (c >= low && c <= high) found = true;
  }
  *end = at + 1;
  return found != negate ? SetMatch::kIn : SetMatch::kOut;
}

// Whether pattern matches name, going back only to the last '*': each other part of a pattern
// matches one character, so the last '*' taking one more is the only choice left to try.
bool matchText(const Text& pattern, const Text& name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = std::string::npos;
  std::size_t starN = 0;
  while (n < name.size() || p < pattern.size()) {
    if (p < pattern.size()) {
      const uint32_t c = pattern[p];
      if (c == '*') {
        starP = ++p;
        starN = n;
        continue;
      }
      if (n < name.size()) {
        std::size_t next = p + 1;
        bool matched = false;
        const SetMatch set = c == '[' ? matchSet(pattern, p, name[n], &next) : SetMatch::kNoSet;
        if (set == SetMatch::kMatchesNothing) return false;
        if (c == '?') {
          matched = true;
        } else if (set != SetMatch::kNoSet) {
          matched = set == SetMatch::kIn;
        } else if (c == '\\') {
          if (p + 1 == pattern.size()) return false;  // a '\\' that escapes nothing
          matched = pattern[p + 1] == name[n];
          next = p + 2;
        } else {
          matched = c == name[n];
          next = p + 1;
        }
        if (matched) {
          p = next;
          ++n;
          continue;
        }
      }
    }
    // No match here: let the last '*' take one more character, if there was one.
    if (starP == std::string::npos || starN >= name.size()) return false;
    p = starP;
    n = ++starN;
  }
  return true;
}

}  // namespace

bool matchesPattern(const std::string& pattern, const std::string& name, bool utf8) {
  return matchText(characters(pattern, utf8), characters(name, utf8));
}

}  // namespace d88extract
