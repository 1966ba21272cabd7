// d88ls's parts that need no image: the command line, the escaping of --tsv fields and the way
// names are shown on a terminal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/name_text.h"
#include "core/sjis.h"
#include "d88ls/options.h"
#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using LsOptionsTest = InProcessTest;
using TsvFieldTest = InProcessTest;
using PathTextTest = InProcessTest;
using ShowTextTest = InProcessTest;
using SjisTest = InProcessTest;

using Action = LsOptions::Action;

struct OptionCase {
  std::vector<std::string> args;
  Action action;
  bool allDisks;
  bool tsv;
  std::vector<std::string> images;
  std::string error;
};

LsOptions parse(std::vector<std::string> args) {
  std::vector<char*> argv;
  std::string program = "d88ls";
  argv.push_back(program.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return parseLsOptions(static_cast<int>(argv.size() - 1), argv.data());
}

TEST_F(LsOptionsTest, ParsesGnuStyle) {
  const std::vector<OptionCase> cases = {
      {{"a.d88"}, Action::kList, false, false, {"a.d88"}, ""},
      {{"-a", "--tsv", "a.d88", "b.d88"}, Action::kList, true, true, {"a.d88", "b.d88"}, ""},
      // Options after operands, prefixes of long options, "-" as an operand.
      {{"a.d88", "--ts", "-", "--all"}, Action::kList, true, true, {"a.d88", "-"}, ""},
      // "--" ends the options: what follows is an image, whatever it looks like.
      {{"--", "-a", "--tsv", "--"}, Action::kList, false, false, {"-a", "--tsv", "--"}, ""},
      {{"-aa", "x"}, Action::kList, true, false, {"x"}, ""},
      // The first of help and version wins, over an error that follows too.
      {{"-ah", "--bogus"}, Action::kHelp, true, false, {}, ""},
      {{"--version", "--help"}, Action::kVersion, false, false, {}, ""},
      {{"--he"}, Action::kHelp, false, false, {}, ""},
      {{"x", "--v"}, Action::kVersion, false, false, {"x"}, ""},
      {{}, Action::kUsageError, false, false, {}, "no image given"},
      {{"-a", "--tsv"}, Action::kUsageError, true, true, {}, "no image given"},
      {{"-x", "a.d88"}, Action::kUsageError, false, false, {}, "invalid option -- 'x'"},
      {{"-ax", "--help"}, Action::kUsageError, true, false, {}, "invalid option -- 'x'"},
      {{"--tsvx", "a"}, Action::kUsageError, false, false, {}, "unrecognized option '--tsvx'"},
      {{"---", "a"}, Action::kUsageError, false, false, {}, "unrecognized option '---'"},
      {{"--=a", "a"}, Action::kUsageError, false, false, {}, "unrecognized option '--=a'"},
      {{"--tsv=1", "a"},
       Action::kUsageError,
       false,
       false,
       {},
       "option '--tsv' doesn't allow an argument"},
      {{"--ts=", "a"},
       Action::kUsageError,
       false,
       false,
       {},
       "option '--tsv' doesn't allow an argument"},
      // --t could be --tsv or --tracks.
      {{"a", "--t"}, Action::kUsageError, false, false, {}, "option '--t' is ambiguous"},
  };
  for (const OptionCase& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " [" + arg + "]";
    const LsOptions options = parse(c.args);
    EXPECT_EQ(options.action, c.action) << shown;
    EXPECT_EQ(options.allDisks, c.allDisks) << shown;
    EXPECT_EQ(options.tsv, c.tsv) << shown;
    if (c.action == Action::kList) {
      EXPECT_EQ(options.images, c.images) << shown;
    }
    EXPECT_EQ(options.error, c.error) << shown;
  }
}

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

}  // namespace
}  // namespace d88extract::test
