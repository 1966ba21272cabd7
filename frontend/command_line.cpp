#include "frontend/command_line.h"

#include <getopt.h>

#include <cstring>

namespace d88extract {
namespace {

// getopt_long's values for long options: index + kLongBase, above every byte, so that a
// failure it reports through optopt tells a long option from a short one.
constexpr int kLongBase = 256;
constexpr int kOperand = 1;  // what getopt_long returns for an operand, under a leading '-'

// How many of rules' long names name starts, 1 when it is one of them whole: more than one is
// what getopt_long takes for ambiguous.
int prefixMatches(const std::vector<OptionRule>& rules, const std::string& name) {
  int count = 0;
  for (const OptionRule& rule : rules) {
    if (rule.name == nullptr) continue;
    if (name == rule.name) return 1;
    if (std::strncmp(rule.name, name.c_str(), name.size()) == 0) ++count;
  }
  return count;
}

// The message for what getopt_long returned as '?' or ':', word being the last it read.
std::string failureMessage(const std::vector<OptionRule>& rules, int result, const char* word) {
  const bool missing = result == ':';
  if (optopt > 0 && optopt < kLongBase) {
    const std::string letter(1, static_cast<char>(optopt));
    return missing ? "option requires an argument -- '" + letter + "'"
                   : "invalid option -- '" + letter + "'";
  }
  const std::size_t index = static_cast<std::size_t>(optopt - kLongBase);
  if (optopt >= kLongBase && index < rules.size()) {
    // Told by the option itself: not every getopt_long returns ':' only for a missing argument.
    const std::string name = rules[index].name;
    return rules[index].takesArgument ? "option '--" + name + "' requires an argument"
                                      : "option '--" + name + "' doesn't allow an argument";
  }
  // An unknown or ambiguous long option: getopt_long has moved past its word.
  const std::string text = word != nullptr ? word : "";
  const std::string option = text.substr(0, text.find('='));
  if (option == "--") return "unrecognized option '" + text + "'";  // "--=VALUE": no name
  if (option.rfind("--", 0) == 0 && prefixMatches(rules, option.substr(2)) > 1) {
    return "option '" + option + "' is ambiguous";
  }
  return "unrecognized option '" + option + "'";
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv, const std::vector<OptionRule>& rules) {
  // A leading '-' makes getopt_long hand each operand over in its place (as 1, in optarg)
  // rather than move it, whatever $POSIXLY_CORRECT says; then ':' makes it tell a missing
  // argument (':') from an unknown option ('?').
  std::string letters = "-:";
  std::vector<struct option> longOptions;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    const OptionRule& rule = rules[i];
    if (rule.letter != '\0') {
      letters += rule.letter;
      if (rule.takesArgument) letters += ':';
    }
    if (rule.name != nullptr) {
      longOptions.push_back({rule.name, rule.takesArgument ? required_argument : no_argument,
                             nullptr, kLongBase + static_cast<int>(i)});
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  CommandLine line;
  opterr = 0;  // the messages are the caller's to print
  optind = 0;  // a fresh parse, also on the C libraries that keep state between calls
  for (;;) {
    const int result = getopt_long(argc, argv, letters.c_str(), longOptions.data(), nullptr);
    if (result == -1) break;
    if (result == kOperand) {
      line.operands.push_back(optarg != nullptr ? optarg : "");
      continue;
    }
    const OptionRule* found = nullptr;
    if (result >= kLongBase && static_cast<std::size_t>(result - kLongBase) < rules.size()) {
      found = &rules[static_cast<std::size_t>(result - kLongBase)];
    } else if (result != '?' && result != ':') {
      for (const OptionRule& rule : rules) {
        if (rule.letter != '\0' && rule.letter == result) found = &rule;
      }
    }
    if (found == nullptr) {
      line.error = failureMessage(rules, result, optind > 0 ? argv[optind - 1] : nullptr);
      line.operands.clear();
      return line;
    }
    line.options.push_back({found->id, found->takesArgument && optarg != nullptr ? optarg : ""});
    if (found->endsParsing) {
      line.operands.clear();
      return line;
    }
  }
  // The words after "--".
  for (int i = optind; i < argc; ++i) {
    if (argv[i] != nullptr) line.operands.push_back(argv[i]);
  }
  return line;
}

}  // namespace d88extract
