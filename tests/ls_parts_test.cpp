// d88ls's command line: its options, GNU style, and their errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d88ls/options.h"
#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using LsOptionsTest = InProcessTest;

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

}  // namespace
}  // namespace d88extract::test
