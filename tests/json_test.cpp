// The JSON string writer (frontend/json.h): JSON's escapes, UTF-8 kept, other bytes escaped so
// that the result is valid JSON whatever the bytes.

#include "frontend/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/in_process_test.h"
#include "tests/support/json_check.h"

namespace d88extract::test {
namespace {

using JsonStringTest = InProcessTest;

TEST_F(JsonStringTest, EscapesWhatJsonNeedsAndEveryByteThatIsNotUtf8) {
  struct Case {
    std::string bytes;
    std::string json;
  };
  const std::vector<Case> cases = {
      {"", "\"\""},
      {"plain /text~\x7f", "\"plain /text~\x7f\""},
      {"\"\\", "\"\\\"\\\\\""},
      {std::string("\x00\x01\n\x1f ", 5), "\"\\u0000\\u0001\\u000a\\u001f \""},
      // Well-formed UTF-8 of two, three and four bytes, at the edges of each.
      {"\xc2\x80\xdf\xbf", "\"\xc2\x80\xdf\xbf\""},
      {"\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf",
       "\"\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\""},
      {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", "\"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf\""},
      // A lone continuation byte, a lead of an overlong form, a surrogate, past U+10FFFF, a
      // sequence cut by the end or by another byte: each byte that is not part of a sequence.
      {"\x80", "\"\\\\x80\""},
      {"\xc0\xaf\xc1\xbf", "\"\\\\xc0\\\\xaf\\\\xc1\\\\xbf\""},
      {"\xe0\x9f\xbf", "\"\\\\xe0\\\\x9f\\\\xbf\""},
      {"\xed\xa0\x80", "\"\\\\xed\\\\xa0\\\\x80\""},
      {"\xf4\x90\x80\x80", "\"\\\\xf4\\\\x90\\\\x80\\\\x80\""},
      {"\xf5\xff", "\"\\\\xf5\\\\xff\""},
      {"a\xe3\x81", "\"a\\\\xe3\\\\x81\""},
      {"\xe3\x81"
       "A\xe3\x81\x82",
       "\"\\\\xe3\\\\x81A\xe3\x81\x82\""},
      // Shift_JIS bytes: 漢 is 8A BF, not UTF-8.
      {"\x8a\xbf", "\"\\\\x8a\\\\xbf\""},
  };
  for (const Case& c : cases) {
    std::string out = "prefix:";
    appendJsonString(&out, c.bytes);
    EXPECT_EQ(out, "prefix:" + c.json);
    std::string why;
    EXPECT_TRUE(isValidJson(c.json, &why)) << why << ": " << c.json;
  }
}

TEST_F(JsonStringTest, EveryByteStringIsValidJson) {
  // Each byte value alone and after each lead byte.
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; second += 15) {
      const std::string bytes = {static_cast<char>(first), static_cast<char>(second), '\xbf'};
      std::string out;
      appendJsonString(&out, bytes);
      std::string why;
      ASSERT_TRUE(isValidJson(out, &why)) << why << ": bytes " << first << " " << second;
    }
  }
}

// The check the tests use is strict: it refuses what JSON refuses.
TEST_F(JsonStringTest, TheCheckRefusesWhatIsNotJson) {
  for (const std::string& bad :
       {std::string(""), std::string("{"), std::string("{\"a\":1,}"), std::string("[1,]"),
        std::string("\"\x01\""), std::string("\"\\x41\""), std::string("\"\xff\""),
        std::string("\"\xed\xa0\x80\""), std::string("01"), std::string("1."), std::string("{a:1}"),
        std::string("[1] 2"), std::string("nul"), std::string("\"\\u12\"")}) {
    EXPECT_FALSE(isValidJson(bad)) << bad;
  }
  for (const std::string& good : {std::string(" {\"a\":[1,-2.5e3,true,null,\"\\u00e9\"]}\n"),
                                  std::string("0"), std::string("[]")}) {
    EXPECT_TRUE(isValidJson(good)) << good;
  }
}

}  // namespace
}  // namespace d88extract::test
