#include "tests/support/json_check.h"

#include <cctype>
#include <cstddef>
#include <cstdint>

namespace d88extract::test {
namespace {

class Checker {
 public:
  explicit Checker(const std::string& text) : text(text) {}

  bool document() {
    space();
    if (!value(0)) return false;
    space();
    return at == text.size() || fail("text after the value");
  }

  std::string why;

 private:
  static constexpr int kMaxDepth = 64;

  bool fail(const char* what) {
    if (why.empty()) why = std::string(what) + " at byte " + std::to_string(at);
    return false;
  }
  bool more() const { return at < text.size(); }
  uint8_t peek() const { return static_cast<uint8_t>(text[at]); }
  void space() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at;
  }
  bool literal(const char* word) {
    for (const char* c = word; *c != '\0'; ++c, ++at) {
      if (!more() || text[at] != *c) return fail("a bad literal");
    }
    return true;
  }

  bool value(int depth) {
    if (depth > kMaxDepth) return fail("nesting too deep");
    if (!more()) return fail("no value");
    switch (peek()) {
      case '{':
        return members('}', depth, true);
      case '[':
        return members(']', depth, false);
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }

  bool members(char close, int depth, bool object) {
    ++at;
    space();
    if (more() && text[at] == close) {
      ++at;
      return true;
    }
    for (;;) {
      space();
      if (object) {
        if (!more() || peek() != '"') return fail("no key");
        if (!string()) return false;
        space();
        if (!more() || text[at] != ':') return fail("no colon");
        ++at;
        space();
      }
      if (!value(depth + 1)) return false;
      space();
      if (!more()) return fail("unclosed");
      if (text[at] == close) {
        ++at;
        return true;
      }
      if (text[at] != ',') return fail("no comma");
      ++at;
    }
  }

  bool hexDigits() {
    for (int i = 0; i < 4; ++i, ++at) {
      if (!more() || !std::isxdigit(peek())) return fail("a bad \\u escape");
    }
    return true;
  }

  // A UTF-8 sequence of two to four bytes starting at `at`.
  bool utf8() {
    const uint8_t lead = peek();
    std::size_t length = 0;
    uint8_t low = 0x80;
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
      return fail("invalid UTF-8");
    }
    if (text.size() - at < length) return fail("invalid UTF-8");
    for (std::size_t k = 1; k < length; ++k) {
      const uint8_t byte = static_cast<uint8_t>(text[at + k]);
      if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) {
        return fail("invalid UTF-8");
      }
    }
    at += length;
    return true;
  }

  bool string() {
    ++at;
    for (;;) {
      if (!more()) return fail("unclosed string");
      const uint8_t byte = peek();
      if (byte == '"') {
        ++at;
        return true;
      }
      if (byte < 0x20) return fail("a raw control byte");
      if (byte == '\\') {
        ++at;
        if (!more()) return fail("unclosed string");
        const char escape = text[at++];
        if (escape == 'u') {
          if (!hexDigits()) return false;
        } else if (std::string("\"\\/bfnrt").find(escape) == std::string::npos) {
          return fail("a bad escape");
        }
      } else if (byte >= 0x80) {
        if (!utf8()) return false;
      } else {
        ++at;
      }
    }
  }

  bool digits() {
    const std::size_t start = at;
    while (more() && peek() >= '0' && peek() <= '9') ++at;
    return at > start || fail("no digits");
  }

  bool number() {
    if (more() && peek() == '-') ++at;
    if (more() && peek() == '0') {
      ++at;
    } else if (!digits()) {
      return false;
    }
    if (more() && peek() == '.') {
      ++at;
      if (!digits()) return false;
    }
    if (more() && (peek() == 'e' || peek() == 'E')) {
      ++at;
      if (more() && (peek() == '+' || peek() == '-')) ++at;
      if (!digits()) return false;
    }
    return true;
  }

  const std::string& text;
  std::size_t at = 0;
};

}  // namespace

bool isValidJson(const std::string& text, std::string* why) {
  Checker checker(text);
  const bool valid = checker.document();
  if (!valid && why != nullptr) *why = checker.why;
  return valid;
}

}  // namespace d88extract::test
