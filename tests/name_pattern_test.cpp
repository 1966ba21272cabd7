// Shell patterns for choosing files by name: what each part of a pattern stands for, a UTF-8
// sequence as one character, and random patterns checked against the C library's fnmatch.

#include "core/name_pattern.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/name_text.h"
#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using NamePatternTest = InProcessTest;

// fnmatch(3) with no flags, in the locale `locale` ("C" or a UTF-8 one).
class LibraryMatcher {
 public:
  explicit LibraryMatcher(const char* locale) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved = current != nullptr ? current : "C";
    available = std::setlocale(LC_ALL, locale) != nullptr;
  }
  ~LibraryMatcher() { std::setlocale(LC_ALL, saved.c_str()); }
  bool isAvailable() const { return available; }
  bool matches(const std::string& pattern, const std::string& name) const {
    return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
  }

 private:
  std::string saved;
  bool available = false;
};

TEST_F(NamePatternTest, MatchesWhatEachPartOfAPatternStandsFor) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"GAME", "GAME", true},      {"GAME", "GAMES", false},
      {"GAME", "GAM", false},      {"*", "", true},
      {"*", ".HIDDEN", true},      {"*.BAS", "A.BAS", true},
      {"*.BAS", "A.BAS.X", false}, {"*A*B*", "xAyyBz", true},
      {"*A*B", "xAyyBz", false},   {"?", "", false},
      {"??", "AB", true},          {"?AME", "GAME", true},
      {"[AB]", "B", true},         {"[AB]", "C", false},
      {"[!AB]", "C", true},        {"[^AB]", "A", false},
      {"[A-C]", "B", true},        {"[A-C]", "D", false},
      {"[]A]", "]", true},         {"[!]]", "]", false},
      {"[a-]", "-", true},         {"[[:digit:]]", "7", true},
      {"[[:digit:]]", "x", false}, {"[[:upper:]x]", "x", true},
      {"[[:alpha:]", "[a", true},  {"[[:z:]]", "z]", true},
      {"[[:nope:]n]", "n", false}, {"[![:nope:]]", "n", false},
      {"[[:nope:]]", "n", false},  {"[", "[", true},
      {"A[", "A[", true},          {"\\*", "*", true},
      {"\\*", "A", false},         {"[\\]]", "]", true},
      {"A/B", "A/B", true},        {"*", "A/B", true},
      {"[.]*", ".X", true},        {"[z-a]", "m", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(matchesPattern(c.pattern, c.name, false), c.matches)
        << "'" << c.pattern << "' on '" << c.name << "'";
    EXPECT_EQ(matchesPattern(c.pattern, c.name, true), c.matches)
        << "'" << c.pattern << "' on '" << c.name << "', UTF-8";
  }
}

TEST_F(NamePatternTest, Utf8TakesASequenceForOneCharacter) {
  const std::string so = "\xe3\x82\xbd";    // ソ
  const std::string hyou = "\xe8\xa1\xa8";  // 表
  EXPECT_TRUE(matchesPattern("?", so, true));
  EXPECT_FALSE(matchesPattern("?", so, false));
  EXPECT_TRUE(matchesPattern("???", so, false));
  EXPECT_TRUE(matchesPattern("[" + hyou + so + "]", so, true));
  EXPECT_FALSE(matchesPattern("[" + hyou + "]", so, true));
  EXPECT_TRUE(matchesPattern("[!" + hyou + "]", so, true));
  EXPECT_TRUE(matchesPattern(so + "*", so + hyou, true));
  // A byte of no sequence is a character of its own, in the pattern and in the name.
  EXPECT_TRUE(matchesPattern("?A",
                             "\x83"
                             "A",
                             true));
  EXPECT_TRUE(matchesPattern("\x83?",
                             "\x83"
                             "A",
                             true));
  EXPECT_FALSE(matchesPattern("\x83", "\xe3", true));
}

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
}

// Random patterns and names over the bytes that mean most to a pattern, matched by both in
// the C locale. Where both are ASCII, UTF-8 matching must agree too. (glibc's fnmatch is no
// reference for UTF-8 itself: in a UTF-8 locale it lets "???" match the one character 表.)
void crossCheck(const std::vector<std::string>& alphabet) {
  std::mt19937 random(20261222u);
  const auto text = [&](std::size_t maxLength) {
    std::string out;
    const std::size_t length = random() % (maxLength + 1);
    for (std::size_t i = 0; i < length; ++i) out += alphabet[random() % alphabet.size()];
    return out;
  };
  const LibraryMatcher library("C");
  ASSERT_TRUE(library.isAvailable());
  int matched = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string pattern = text(7);
    const std::string name = text(5);
    const bool expected = library.matches(pattern, name);
    matched += expected ? 1 : 0;
    ASSERT_EQ(matchesPattern(pattern, name, false), expected)
        << "'" << tsvField(pattern) << "' on '" << tsvField(name) << "'";
    if (isAscii(pattern) && isAscii(name)) {
      ASSERT_EQ(matchesPattern(pattern, name, true), expected)
          << "'" << tsvField(pattern) << "' on '" << tsvField(name) << "', UTF-8";
    }
  }
  EXPECT_GT(matched, 1000);  // the cases are not all misses
}

TEST_F(NamePatternTest, AgreesWithFnmatchOnBytes) {
  crossCheck({"a", "b", "z", "Z", "-", "*", "?", "[", "]", "!", "^", "\\", ":", "\xb1", "\x83"});
}

TEST_F(NamePatternTest, AgreesWithFnmatchOnClasses) {
  crossCheck({"[:", ":]", "alpha", "digit", "upper", "x", "5", "A", " ", "[", "]", "!", "-", "*"});
}

}  // namespace
}  // namespace d88extract::test
