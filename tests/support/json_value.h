#ifndef D88EXTRACT_TESTS_SUPPORT_JSON_VALUE_H_
#define D88EXTRACT_TESTS_SUPPORT_JSON_VALUE_H_

// A JSON document read back into values, for tests that look at its members one by one.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace d88extract::test {

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool flag = false;
  double number = 0;
  std::string text;  // a string's UTF-8 (escapes read back), or a number as written
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;  // in order

  // The member called key of an object, or a null value when there is none.
  const JsonValue& operator[](const std::string& key) const;
  // Item i of an array, or a null value when there is none.
  const JsonValue& operator[](std::size_t i) const;
  bool isNull() const { return kind == Kind::kNull; }
  std::size_t size() const { return kind == Kind::kArray ? items.size() : members.size(); }
  long long integer() const { return static_cast<long long>(number); }
};

// Reads text, one JSON value, into *out. Returns false (with *why) when it is not valid JSON
// (isValidJson's check first).
bool parseJson(const std::string& text, JsonValue* out, std::string* why = nullptr);

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_JSON_VALUE_H_
