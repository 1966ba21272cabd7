// The names the page saves files under: text any file system takes, told apart in a session.

#include "core/save_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using SaveNameTest = InProcessTest;

TEST_F(SaveNameTest, ShiftJisConvertedAndWhatFileSystemsRefuseReplaced) {
  const struct {
    std::string raw;
    std::string name;
    bool sjis;
    bool cleaned;
  } cases[] = {
      {"README", "README", false, false},
      {"DATA.BIN", "DATA.BIN", false, false},
      {"\x83\x5C\x83\x74\x83\x67", "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88", true, false},
      {"\xB1\xB2", "\xEF\xBD\xB1\xEF\xBD\xB2", true, false},  // half-width katakana
      {"a/b", "a_b", false, true},
      {"c:d", "c_d", false, true},
      {"A\"B\\", "A_B_", false, true},
      {"*?<>|", "_____", false, true},
      {"\x01X\x7F", "_X_", false, true},
      {"\x81\x58\xFD", "\xE3\x80\x85_", true, true},  // 0xFD starts no character
      {"\x83", "_", false, true},                     // a lead byte alone
      {".HIDDEN", "_HIDDEN", false, true},
      {"END.", "END_", false, true},
      {"END ", "END_", false, true},
      {"..", "__", false, true},
      {"", "_", false, true},
      {"CON", "_CON", false, true},
      {"nul.txt", "_nul.txt", false, true},
      {"CONFIG", "CONFIG", false, false},
  };
  for (const auto& c : cases) {
    const SaveName saved = saveName(c.raw);
    EXPECT_EQ(saved.name, c.name) << c.raw;
    EXPECT_EQ(saved.sjis, c.sjis) << c.raw;
    EXPECT_EQ(saved.cleaned, c.cleaned) << c.raw;
  }
  EXPECT_EQ(prefixedSaveName("disk-3", "README"), "disk-3_README");
}

TEST_F(SaveNameTest, NoTwoNamesOfASessionAlike) {
  DistinctNames names;
  const struct {
    std::string name;
    std::string taken;
    bool repeated;
  } steps[] = {
      {"README", "README", false},
      {"README", "README~2", true},
      {"readme", "readme~3", true},
      {"DATA.BIN", "DATA.BIN", false},
      {"data.bin", "data~2.bin", true},
      {".X", ".X", false},
      {".X", ".X~2", true},
      {"README~2", "README~2~2", true},
      {"A.B.C", "A.B.C", false},
      {"A.B.C", "A.B~2.C", true},
  };
  for (const auto& step : steps) {
    bool repeated = !step.repeated;
    EXPECT_EQ(names.take(step.name, &repeated), step.taken) << step.name;
    EXPECT_EQ(repeated, step.repeated) << step.name;
  }
  names.clear();
  bool repeated = true;
  EXPECT_EQ(names.take("README", &repeated), "README");
  EXPECT_FALSE(repeated);
}

}  // namespace
}  // namespace d88extract::test
