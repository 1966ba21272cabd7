// The command line parser of the front ends (frontend/command_line.h), and d88ls's and d88get's
// options read through it: GNU style, and the errors in getopt's words.

#include "frontend/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "d88get/options.h"
#include "d88ls/options.h"
#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using CommandLineTest = InProcessTest;
using LsOptionsTest = InProcessTest;
using GetOptionsTest = InProcessTest;

// argv for args after the program name, over args' own storage, ending in a null pointer.
std::vector<char*> argvOf(std::string* program, std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(program->data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

// The parser's own cases, on options of every kind.
enum TestOption { kFlag, kOther, kFolder, kTrace, kTraceAll, kStop };

const std::vector<OptionRule> kTestOptions = {
    {kFlag, 'f', "flag", false, false},           {kOther, 'o', nullptr, false, false},
    {kFolder, 'C', "folder", true, false},        {kTrace, '\0', "trace", false, false},
    {kTraceAll, '\0', "trace-all", false, false}, {kStop, 's', "stop", false, true},
};

struct LineCase {
  std::vector<std::string> args;
  std::vector<std::pair<int, std::string>> options;  // id and argument, in order
  std::vector<std::string> operands;
  std::string error;
};

TEST_F(CommandLineTest, ParsesGnuStyleWithGetoptsMessages) {
  const std::vector<LineCase> cases = {
      {{"a", "b"}, {}, {"a", "b"}, ""},
      // Options among operands, bundles, an argument joined or apart, prefixes.
      {{"a", "-fo", "b", "--fl"}, {{kFlag, ""}, {kOther, ""}, {kFlag, ""}}, {"a", "b"}, ""},
      {{"-C", "x", "-Cy", "-fCz", "w"},
       {{kFolder, "x"}, {kFolder, "y"}, {kFlag, ""}, {kFolder, "z"}},
       {"w"},
       ""},
      {{"--folder=x", "--fo", "y", "--folder="},
       {{kFolder, "x"}, {kFolder, "y"}, {kFolder, ""}},
       {},
       ""},
      // An exact name is no prefix of a longer one; "--" ends the options; "-" is an operand.
      {{"--trace", "--trace-", "-", "--", "-f", "--"},
       {{kTrace, ""}, {kTraceAll, ""}},
       {"-", "-f", "--"},
       ""},
      // An option that ends the parsing: nothing after it is looked at, no operand kept.
      {{"x", "-fs", "--bogus", "-C"}, {{kFlag, ""}, {kStop, ""}}, {}, ""},
      {{"--st", "-q"}, {{kStop, ""}}, {}, ""},
      // Errors: the options before them are kept, the operands not.
      {{"a", "-f", "-q", "--stop"}, {{kFlag, ""}}, {}, "invalid option -- 'q'"},
      {{"-fo", "-C"}, {{kFlag, ""}, {kOther, ""}}, {}, "option requires an argument -- 'C'"},
      {{"--folder"}, {}, {}, "option '--folder' requires an argument"},
      {{"--fol"}, {}, {}, "option '--folder' requires an argument"},
      {{"--fl=1"}, {}, {}, "option '--flag' doesn't allow an argument"},
      {{"--tr"}, {}, {}, "option '--tr' is ambiguous"},
      {{"--tr=1"}, {}, {}, "option '--tr' is ambiguous"},
      {{"--f"}, {}, {}, "option '--f' is ambiguous"},
      {{"--nope=1", "--stop"}, {}, {}, "unrecognized option '--nope'"},
      {{"--flagx"}, {}, {}, "unrecognized option '--flagx'"},
      {{"---"}, {}, {}, "unrecognized option '---'"},
      {{"--=1"}, {}, {}, "unrecognized option '--=1'"},
      // A letter with no long form is not a long option.
      {{"--o"}, {}, {}, "unrecognized option '--o'"},
  };
  for (LineCase c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " [" + arg + "]";
    std::string program = "prog";
    std::vector<char*> argv = argvOf(&program, c.args);
    const CommandLine line =
        parseCommandLine(static_cast<int>(argv.size() - 1), argv.data(), kTestOptions);
    std::vector<std::pair<int, std::string>> options;
    for (const GivenOption& given : line.options) options.emplace_back(given.id, given.argument);
    EXPECT_EQ(options, c.options) << shown;
    EXPECT_EQ(line.operands, c.operands) << shown;
    EXPECT_EQ(line.error, c.error) << shown;
  }
}

TEST_F(CommandLineTest, OperandsStayInPlaceAndOptionsFollowThemUnderPosixlyCorrect) {
  // Under $POSIXLY_CORRECT a C library's getopt_long stops at the first operand, unless asked
  // to hand operands over in place; argv is then not reordered either.
  std::vector<std::string> args = {"a", "-f", "b", "--", "-o"};
  const std::vector<std::string> given = args;
  std::string program = "prog";
  std::vector<char*> argv = argvOf(&program, args);
  const std::vector<char*> before = argv;
  ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
  const CommandLine line =
      parseCommandLine(static_cast<int>(argv.size() - 1), argv.data(), kTestOptions);
  unsetenv("POSIXLY_CORRECT");
  ASSERT_EQ(line.options.size(), 1u);
  EXPECT_EQ(line.options[0].id, kFlag);
  EXPECT_EQ(line.operands, (std::vector<std::string>{"a", "b", "-o"}));
  EXPECT_EQ(line.error, "");
  EXPECT_EQ(argv, before);
  EXPECT_EQ(args, given);
}

using Action = LsOptions::Action;

struct OptionCase {
  std::vector<std::string> args;
  Action action;
  bool allDisks;
  bool tsv;
  std::vector<std::string> images;
  std::string error;
  bool json = false;
};

LsOptions parse(std::vector<std::string> args) {
  std::string program = "d88ls";
  std::vector<char*> argv = argvOf(&program, args);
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
      {{"--j", "a", "-a"}, Action::kList, true, false, {"a"}, "", true},
      {{"--json", "--tsv", "a"},
       Action::kUsageError,
       false,
       true,
       {},
       "--tsv and --json cannot be combined",
       true},
      {{"--json=", "a"},
       Action::kUsageError,
       false,
       false,
       {},
       "option '--json' doesn't allow an argument"},
  };
  for (const OptionCase& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " [" + arg + "]";
    const LsOptions options = parse(c.args);
    EXPECT_EQ(options.action, c.action) << shown;
    EXPECT_EQ(options.allDisks, c.allDisks) << shown;
    EXPECT_EQ(options.tsv, c.tsv) << shown;
    EXPECT_EQ(options.json, c.json) << shown;
    if (c.action == Action::kList) {
      EXPECT_EQ(options.images, c.images) << shown;
    }
    EXPECT_EQ(options.error, c.error) << shown;
  }
}

using GetAction = GetOptions::Action;

// What a d88get command line sets: action, folder, disk (and whether given), the flags, image,
// names, error.
struct GetCase {
  std::vector<std::string> args;
  GetAction action;
  std::string folder;
  int32_t disk;
  bool diskGiven;
  std::string flags;  // the letters of -a -n -p -u -v that are set, in that order
  std::string image;
  std::vector<std::string> names;
  std::string error;
};

GetOptions parseGet(std::vector<std::string> args) {
  std::string program = "d88get";
  std::vector<char*> argv = argvOf(&program, args);
  return parseGetOptions(static_cast<int>(argv.size() - 1), argv.data());
}

std::string flagsOf(const GetOptions& options) {
  std::string flags;
  if (options.allDisks) flags += 'a';
  if (options.noClobber) flags += 'n';
  if (options.toStandardOutput) flags += 'p';
  if (options.utf8Names) flags += 'u';
  if (options.verbose) flags += 'v';
  return flags;
}

TEST_F(GetOptionsTest, ParsesGnuStyle) {
  const std::vector<GetCase> cases = {
      {{"i.d88"}, GetAction::kGet, "", 0, false, "", "i.d88", {}, ""},
      // The first operand is the image, the rest are names, options anywhere among them.
      {{"i.d88", "-v", "*.BAS", "-n", "GAME"},
       GetAction::kGet,
       "",
       0,
       false,
       "nv",
       "i.d88",
       {"*.BAS", "GAME"},
       ""},
      {{"-anpuv", "-Cout", "i"}, GetAction::kGet, "out", 0, false, "anpuv", "i", {}, ""},
      {{"--directory", "a b", "--disk=12", "i"}, GetAction::kGet, "a b", 12, true, "", "i", {}, ""},
      {{"-C", "x", "--dir=y", "-d", "0", "i"}, GetAction::kGet, "y", 0, true, "", "i", {}, ""},
      {{"--all", "--no", "--std", "--utf", "--verb", "i"},
       GetAction::kGet,
       "",
       0,
       false,
       "anpuv",
       "i",
       {},
       ""},
      {{"-d", "2147483647", "i"}, GetAction::kGet, "", 2147483647, true, "", "i", {}, ""},
      {{"-d007", "i"}, GetAction::kGet, "", 7, true, "", "i", {}, ""},
      {{"--", "-i", "-v"}, GetAction::kGet, "", 0, false, "", "-i", {"-v"}, ""},
      // The first of help and version wins over what follows, an error included.
      {{"-vh", "--bogus"}, GetAction::kHelp, "", 0, false, "v", "", {}, ""},
      {{"--vers", "-h"}, GetAction::kVersion, "", 0, false, "", "", {}, ""},
      {{"--he", "-d", "x"}, GetAction::kHelp, "", 0, false, "", "", {}, ""},
      // An error before help, and a disk number read as it comes.
      {{"-x", "-h"}, GetAction::kUsageError, "", 0, false, "", "", {}, "invalid option -- 'x'"},
      {{"-d", "x", "--bogus"},
       GetAction::kUsageError,
       "",
       0,
       false,
       "",
       "",
       {},
       "invalid disk number 'x'"},
      {{"-d", "1", "-d", "+2", "i"},
       GetAction::kUsageError,
       "",
       1,
       true,
       "",
       "",
       {},
       "invalid disk number '+2'"},
      {{"-d", "1", "-a", "i"},
       GetAction::kUsageError,
       "",
       1,
       true,
       "a",
       "",
       {},
       "-d and -a cannot be combined"},
      {{"-a", "-d", "1"},
       GetAction::kUsageError,
       "",
       1,
       true,
       "a",
       "",
       {},
       "-d and -a cannot be combined"},
      {{"-v"}, GetAction::kUsageError, "", 0, false, "v", "", {}, "no image given"},
      {{"i", "-d"},
       GetAction::kUsageError,
       "",
       0,
       false,
       "",
       "",
       {},
       "option requires an argument -- 'd'"},
      {{"--disk"},
       GetAction::kUsageError,
       "",
       0,
       false,
       "",
       "",
       {},
       "option '--disk' requires an argument"},
      {{"--d", "1"}, GetAction::kUsageError, "", 0, false, "", "", {}, "option '--d' is ambiguous"},
      {{"--verbose=yes", "i"},
       GetAction::kUsageError,
       "",
       0,
       false,
       "",
       "",
       {},
       "option '--verbose' doesn't allow an argument"},
  };
  for (const GetCase& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " [" + arg + "]";
    const GetOptions options = parseGet(c.args);
    EXPECT_EQ(options.action, c.action) << shown;
    EXPECT_EQ(options.folder, c.folder) << shown;
    EXPECT_EQ(options.disk, c.disk) << shown;
    EXPECT_EQ(options.diskGiven, c.diskGiven) << shown;
    EXPECT_EQ(flagsOf(options), c.flags) << shown;
    EXPECT_EQ(options.image, c.image) << shown;
    EXPECT_EQ(options.names, c.names) << shown;
    EXPECT_EQ(options.error, c.error) << shown;
  }
}

}  // namespace
}  // namespace d88extract::test
