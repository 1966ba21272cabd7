#ifndef D88EXTRACT_FRONTEND_COMMAND_LINE_H_
#define D88EXTRACT_FRONTEND_COMMAND_LINE_H_

#include <string>
#include <vector>

// A program's command line, parsed GNU style by the C library's getopt_long, with the messages
// in getopt's words: each program lists its options and reads what was given.
namespace d88extract {

struct OptionRule {
  int id;              // what the program knows the option by
  char letter;         // its short form, '\0' for none
  const char* name;    // its long form, nullptr for none
  bool takesArgument;  // it takes one (required): "-C DIR", "-CDIR", "--directory=DIR"
  bool endsParsing;    // the options after it are not looked at (--help, --version)
};

struct GivenOption {
  int id;
  std::string argument;  // for an option that takes one
};

struct CommandLine {
  std::vector<GivenOption> options;   // in the order given, up to an error or endsParsing
  std::vector<std::string> operands;  // in the order given; none when parsing ended early
  std::string error;  // what was wrong, without the program name; empty when nothing was
};

// Parses argv (argc entries, argv[0] the program name; argv is left as it is) against rules:
// options and operands in any order (also when $POSIXLY_CORRECT is set), "--" ending the
// options, "-" an operand, short options bundled, a long option shortened to any prefix naming
// only one. Stops at the first option that endsParsing (listed last in options) or is wrong:
// "invalid option -- 'x'", "option requires an argument -- 'x'", "unrecognized option
// '--name'", "option '--name' is ambiguous", "option '--name' requires an argument", "option
// '--name' doesn't allow an argument" (the name written whole when a prefix was given).
CommandLine parseCommandLine(int argc, char** argv, const std::vector<OptionRule>& rules);

}  // namespace d88extract

#endif  // D88EXTRACT_FRONTEND_COMMAND_LINE_H_
