// A file's bytes as hex lines beside their text: offsets and bytes in upper-case hex, a short
// last line lined up, the text decoded as Shift_JIS, a character that spills into the next line,
// and bytes that start no character.

#include "core/hex_lines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using HexLinesTest = InProcessTest;

TEST_F(HexLinesTest, DecodeShiftJisAndLineUpAShortLine) {
  // The text column starts at column 60 however short the line.
  const auto line = [](const std::string& hex, const std::string& text) {
    return hex + std::string(60 - hex.size(), ' ') + text;
  };
  const struct {
    Bytes bytes;
    std::string lines;
  } cases[] = {
      {{}, ""},
      {{'A', 0x00, 0x7F, 0x1F, 0xB1},  // a control byte, DEL and a half-width katakana
       line("00000000  41 00 7F 1F B1", "A...\xEF\xBD\xB1")},
      // ソ (0x83 0x5C) at the end of the first line: shown there, its trail a space below; a
      // byte that starts no character, and a lead byte with no trail, as dots.
      {{'0', '1', '2', '3', '4', '5',  '6',  '7', '8',  '9',
        'A', 'B', 'C', 'D', 'E', 0x83, 0x5C, 'x', 0xFD, 0x83},
       line("00000000  30 31 32 33 34 35 36 37  38 39 41 42 43 44 45 83",
            "0123456789ABCDE\xE3\x82\xBD") +
           "\n" + line("00000010  5C 78 FD 83", " x..")},
      // A two-byte character inside a line takes its two places.
      {{0x88, 0x9F, 'Z'}, line("00000000  88 9F 5A", "\xE4\xBA\x9CZ")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hexLines(c.bytes.data(), c.bytes.size()), c.lines);
  }
}

// At most kPreviewBytes are shown, in lines of kHexLineBytes, each offset counting on.
TEST_F(HexLinesTest, AtMostAPreviewsBytes) {
  Bytes bytes(kPreviewBytes + 1, 'A');
  const std::string lines = hexLines(bytes.data(), bytes.size());
  const std::size_t count = kPreviewBytes / kHexLineBytes;
  std::size_t newlines = 0;
  for (const char c : lines) newlines += c == '\n' ? 1 : 0;
  EXPECT_EQ(newlines + 1, count);
  EXPECT_EQ(lines.substr(lines.rfind('\n') + 1, 8), "0000FFF0");
  EXPECT_EQ(lines, hexLines(bytes.data(), kPreviewBytes));
}

}  // namespace
}  // namespace d88extract::test
