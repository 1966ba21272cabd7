#include "tests/support/json_value.h"

#include <cstdlib>
#include <cstring>

#include "tests/support/json_check.h"

namespace d88extract::test {
namespace {

const JsonValue kNullValue;

void appendUtf8(std::string* out, unsigned long code) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (code >> 18)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Reads a document isValidJson accepted: no check of its grammar here.
class Reader {
 public:
  explicit Reader(const std::string& text) : text(text) {}

  JsonValue value() {
    space();
    JsonValue out;
    const char c = text[at];
    if (c == '{') {
      out.kind = JsonValue::Kind::kObject;
      ++at;
      space();
      if (text[at] == '}') {
        ++at;
        return out;
      }
      while (true) {
        space();
        std::string key = string();
        space();
        ++at;  // ':'
        out.members.emplace_back(std::move(key), value());
        space();
        if (text[at++] == '}') return out;
      }
    }
    if (c == '[') {
      out.kind = JsonValue::Kind::kArray;
      ++at;
      space();
      if (text[at] == ']') {
        ++at;
        return out;
      }
      while (true) {
        out.items.push_back(value());
        space();
        if (text[at++] == ']') return out;
      }
    }
    if (c == '"') {
      out.kind = JsonValue::Kind::kString;
      out.text = string();
      return out;
    }
    if (text.compare(at, 4, "true") == 0 || text.compare(at, 5, "false") == 0) {
      out.kind = JsonValue::Kind::kBool;
      out.flag = c == 't';
      at += out.flag ? 4 : 5;
      return out;
    }
    if (text.compare(at, 4, "null") == 0) {
      at += 4;
      return out;
    }
    out.kind = JsonValue::Kind::kNumber;
    const std::size_t start = at;
    while (at < text.size() && std::strchr("+-0123456789.eE", text[at]) != nullptr) ++at;
    out.text = text.substr(start, at - start);
    out.number = std::strtod(out.text.c_str(), nullptr);
    return out;
  }

 private:
  void space() {
    while (at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr) ++at;
  }
  std::string string() {
    std::string out;
    ++at;  // '"'
    while (text[at] != '"') {
      if (text[at] != '\\') {
        out.push_back(text[at++]);
        continue;
      }
      const char e = text[at + 1];
      at += 2;
      switch (e) {
        case 'n':
          out.push_back('\n');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'u': {
          unsigned long code = std::strtoul(text.substr(at, 4).c_str(), nullptr, 16);
          at += 4;
          if (code >= 0xD800 && code < 0xDC00) {
            const unsigned long low = std::strtoul(text.substr(at + 2, 4).c_str(), nullptr, 16);
            at += 6;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          appendUtf8(&out, code);
          break;
        }
        default:
          out.push_back(e);
      }
    }
    ++at;
    return out;
  }

  const std::string& text;
  std::size_t at = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
  for (const auto& member : members) {
    if (member.first == key) return member.second;
  }
  return kNullValue;
}

const JsonValue& JsonValue::operator[](std::size_t i) const {
  return i < items.size() ? items[i] : kNullValue;
}

bool parseJson(const std::string& text, JsonValue* out, std::string* why) {
  if (!isValidJson(text, why)) return false;
  *out = Reader(text).value();
  return true;
}

}  // namespace d88extract::test
