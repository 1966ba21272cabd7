// Shift_JIS as code page 932 has it: characters decoded at the corners of the table and at the
// end of the input, and whole names converted to UTF-8 or left as they are.

#include "core/sjis.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/name_text.h"
#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using SjisTest = InProcessTest;

TEST_F(SjisTest, TableCornersDecode) {
  struct Case {
    std::string bytes;
    uint32_t codePoint;
    std::size_t length;
  };
  const std::vector<Case> cases = {
      {"\x81\x40", 0x3000, 2},  // the first pair: the ideographic space
      {"\x81\x5f", 0xFF3C, 2},  // cp932's full-width backslash
      {"\x88\x9f", 0x4E9C, 2},  // 亜, the first kanji of level 1
      {"\x87\x40", 0x2460, 2},  // ①, an NEC special character cp932 adds
      {"\xfc\x4b", 0x9ED1, 2},  // the last character of the table
      {"\xfc\x4c", 0, 0},       // just past it
      {"\x82\xf2", 0, 0},       // a hole between the kana
      {"\x7e", 0x7E, 1},       {"\xdf", 0xFF9F, 1},
  };
  for (const Case& c : cases) {
    const SjisChar decoded =
        decodeSjisChar(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(decoded.length, c.length) << tsvField(c.bytes);
    if (c.length != 0) {
      EXPECT_EQ(decoded.codePoint, c.codePoint) << tsvField(c.bytes);
    }
  }
}

TEST_F(SjisTest, ValidNamesConvertToUtf8) {
  struct Case {
    std::string sjis;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"GAME.BAS", "GAME.BAS"},
      {"\x83\x5c\x83\x74\x83\x67", "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88"},      // ソフト
      {"\x95\x5c", "\xe8\xa1\xa8"},                                              // 表
      {"\xb9\xde\xb0\xd1", "\xef\xbd\xb9\xef\xbe\x9e\xef\xbd\xb0\xef\xbe\x91"},  // ｹﾞｰﾑ
      {"\x81\xfc", "\xe2\x97\xaf"},  // ◯: the trail byte 0xFC
      {"\x88\x9f\x81\x40", "\xe4\xba\x9c\xe3\x80\x80"},
  };
  for (const Case& c : cases) {
    std::string converted = "unchanged";
    EXPECT_TRUE(sjisToUtf8(c.sjis, &converted)) << tsvField(c.sjis);
    EXPECT_EQ(converted, c.utf8) << tsvField(c.sjis);
  }
}

TEST_F(SjisTest, InvalidNamesStayAsTheyAre) {
  for (const std::string& bytes :
       {std::string("AB\x83"), std::string("\x81\xfd"), std::string("\x81\x7f"),
        std::string("A\x80"), std::string("\xa0"), std::string("\xfd"), std::string("\x85\x40"),
        std::string("\x83", 1)}) {
    std::string converted = "unchanged";
    EXPECT_FALSE(sjisToUtf8(bytes, &converted)) << tsvField(bytes);
    EXPECT_EQ(converted, "unchanged");
  }
}

TEST_F(SjisTest, DecoderEdges) {
  // The trail byte 0xFC, the last a pair may have.
  const uint8_t circle[] = {0x81, 0xFC};
  EXPECT_EQ(decodeSjisChar(circle, 2).length, 2u);
  EXPECT_EQ(decodeSjisChar(circle, 2).codePoint, 0x25EFu);
  // A lead byte as the last byte of its input: no character, even when the byte beyond the
  // input would make one with it.
  const uint8_t cut[] = {0x83, 0x41};
  EXPECT_EQ(decodeSjisChar(cut, 2).length, 2u);
  EXPECT_EQ(decodeSjisChar(cut, 1).length, 0u);
  std::string converted;
  EXPECT_FALSE(sjisToUtf8(std::string(reinterpret_cast<const char*>(cut), 1), &converted));
}

TEST_F(SjisTest, Utf8TakesOneToFourBytesByCodePoint) {
  struct Case {
    uint32_t codePoint;
    std::string utf8;
  };
  // Each length's first and last code point; U+20000 sets the top bit of its second byte's six.
  const std::vector<Case> cases = {
      {0x00, std::string(1, '\0')},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x20000, "\xf0\xa0\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
  };
  for (const Case& c : cases) {
    char out[4] = {};
    const std::size_t length = encodeUtf8(c.codePoint, out);
    EXPECT_EQ(std::string(out, length), c.utf8) << std::hex << c.codePoint;
  }
}

}  // namespace
}  // namespace d88extract::test
