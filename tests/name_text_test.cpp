// How the byte strings of a disk and image paths are written: the escaping of --tsv fields and
// of paths, and names shown on a terminal, in UTF-8 where they are valid Shift_JIS.

#include "core/name_text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using TsvFieldTest = InProcessTest;
using PathTextTest = InProcessTest;
using ShowTextTest = InProcessTest;
using ShowPathTest = InProcessTest;

TEST_F(TsvFieldTest, EscapesOnlyBackslashAndControlBytes) {
  struct Case {
    std::string bytes;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"PLAIN.TXT", "PLAIN.TXT"},
      {"a\\b", "a\\\\b"},
      {"\t\n\r", "\\t\\n\\r"},
      {std::string("\x01\x1b\x1f\x7f", 4), "\\x01\\x1b\\x1f\\x7f"},
      {std::string(1, '\0') + "\x0b\x0c", "\\x00\\x0b\\x0c"},
      // Printable ASCII, spaces included, and every byte from 0x80 up stay as they are.
      {" ~!\"", " ~!\""},
      {"\x80\xa0\xb1\x83\x41\xfe\xff", "\x80\xa0\xb1\x83\x41\xfe\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(tsvField(c.bytes), c.field) << c.field;

  // All 256 byte values at once: exactly these 34 are escaped.
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  const std::string field = tsvField(all);
  EXPECT_EQ(field.find('\t'), std::string::npos);
  EXPECT_EQ(field.find('\n'), std::string::npos);
  EXPECT_EQ(field.find('\r'), std::string::npos);
  // 30 bytes as "\xNN" (4 each), tab, line feed, carriage return and backslash as 2 each, the
  // other 222 as themselves.
  EXPECT_EQ(field.size(), 30u * 4 + 4u * 2 + 222u);
}

TEST_F(PathTextTest, KeepsBackslashesAndEscapesControlBytes) {
  EXPECT_EQ(pathText("Z:\\disks\\a.d88"), "Z:\\disks\\a.d88");
  EXPECT_EQ(pathText("a\tb\x7f\xff.d88"), "a\\tb\\x7f\xff.d88");
}

TEST_F(ShowPathTest, KeepsUtf8WhereTheTerminalTakesItAndEscapesTheRest) {
  struct Case {
    std::string path;
    std::string utf8;   // shown for a UTF-8 terminal
    std::string other;  // for any other
  };
  const std::vector<Case> cases = {
      {"Z:\\disks\\a.d88", "Z:\\disks\\a.d88", "Z:\\disks\\a.d88"},
      {"a\tb\n\r\x01\x7f", "a\\tb\\n\\r\\x01\\x7f", "a\\tb\\n\\r\\x01\\x7f"},
      // ソフト.d88 in UTF-8; a two-, three- and four-byte sequence at the ends of their ranges.
      {"\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88.d88", "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88.d88",
       "\\xe3\\x82\\xbd\\xe3\\x83\\x95\\xe3\\x83\\x88.d88"},
      {"\xc2\xa0\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
       "\xc2\xa0\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
       "\\xc2\\xa0\\xdf\\xbf\\xe0\\xa0\\x80\\xef\\xbf\\xbf\\xf0\\x90\\x80\\x80\\xf4\\x8f\\xbf\\xb"
       "f"},
      // The controls U+0080 and U+009F, escaped byte by byte.
      {"\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f", "\\xc2\\x80\\xc2\\x9f"},
      // No UTF-8: a lone byte, an overlong form, a surrogate, past U+10FFFF, a sequence cut
      // short at the end and in the middle.
      {"\xff\xc0\xaf", "\\xff\\xc0\\xaf", "\\xff\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", "\\xf4\\x90\\x80\\x80"},
      {"a\xe3\x82", "a\\xe3\\x82", "a\\xe3\\x82"},
      {"\xe3\x82z", "\\xe3\\x82z", "\\xe3\\x82z"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(showPath(c.path, true), c.utf8) << c.utf8;
    EXPECT_EQ(showPath(c.path, false), c.other) << c.other;
  }
}

struct ShowCase {
  std::string bytes;
  bool utf8;
  std::string text;
  std::size_t width;
};

TEST_F(ShowTextTest, ConvertsValidShiftJisOnUtf8Terminals) {
  const std::vector<ShowCase> cases = {
      {"GAME", true, "GAME", 4},
      {"GAME", false, "GAME", 4},
      // Kanji: 漢字 is 8A BF 8E 9A; 表 (95 5C) has a trail byte that is a backslash in ASCII.
      {"\x8a\xbf\x8e\x9a", true, "\xe6\xbc\xa2\xe5\xad\x97", 4},
      {"\x95\x5c.TXT", true, "\xe8\xa1\xa8.TXT", 6},
      // Half-width katakana ｹﾞｰﾑ (B9 DE B0 D1), by rule, one column each.
      {"\xb9\xde\xb0\xd1", true, "\xef\xbd\xb9\xef\xbe\x9e\xef\xbd\xb0\xef\xbe\x91", 4},
      {"\xa1\xdf", true, "\xef\xbd\xa1\xef\xbe\x9f", 2},
      // A mix, with a control byte escaped inside a converted name.
      {"A\x82\xa0\t\xb1", true, "A\xe3\x81\x82\\t\xef\xbd\xb1", 6},
      // Not on a UTF-8 terminal: every byte from 0x80 up escaped.
      {"\x8a\xbf\xb1", false, "\\x8a\\xbf\\xb1", 12},
      // Invalid Shift_JIS: a lead byte at the end, a pair that is no character, a lead byte of
      // no row, a byte that starts nothing, the user-defined area: all bytes escaped.
      {"\xb1\x83", true, "\\xb1\\x83", 8},
      {"\x81\x7f", true, "\\x81\\x7f", 8},
      {"\x85\x40", true, "\\x85@", 5},
      {"A\x80", true, "A\\x80", 5},
      {"\xa0", true, "\\xa0", 4},
      {"\xfd", true, "\\xfd", 4},
      {"\xf0\x40", true, "\\xf0@", 5},
      {"a\\b", true, "a\\\\b", 4},
  };
  for (const ShowCase& c : cases) {
    const ShownText shown = showText(c.bytes, c.utf8);
    EXPECT_EQ(shown.text, c.text) << tsvField(c.bytes) << (c.utf8 ? " utf8" : "");
    EXPECT_EQ(shown.width, c.width) << tsvField(c.bytes) << (c.utf8 ? " utf8" : "");
  }
}

}  // namespace
}  // namespace d88extract::test
