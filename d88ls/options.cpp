/*
 * Turns the argument words into an LsOptions in one left-to-right pass. Long and short words are
 * decoded separately, but both end in apply(), so -a and --all have the same effect. A true result
 * means parsing is over and travels up to the main loop, which returns at once. The check for a
 * missing image is therefore reached only when no word ended the parsing.
 */
#include "d88ls/options.h"

#include <cstring>

namespace d88extract {
namespace {

enum class Option { kAll, kTsv, kTracks, kHelp, kVersion };

struct LongOption {
  const char* name;
  Option option;
};

constexpr LongOption kLongOptions[] = {
    {"all", Option::kAll},   {"tsv", Option::kTsv},         {"tracks", Option::kTracks},
    {"help", Option::kHelp}, {"version", Option::kVersion},
};

// Applies one option; returns true when it ends the parsing (--help, --version).
bool apply(Option option, LsOptions* options) {
  switch (option) {
    case Option::kAll:
      options->allDisks = true;
      return false;
    case Option::kTsv:
      options->tsv = true;
      return false;
    case Option::kTracks:
      options->tracks = true;
      return false;
    case Option::kHelp:
      options->action = LsOptions::Action::kHelp;
      return true;
    case Option::kVersion:
      options->action = LsOptions::Action::kVersion;
      return true;
  }
  return false;
}

void fail(LsOptions* options, const std::string& message) {
  options->action = LsOptions::Action::kUsageError;
  options->error = message;
}

// Parses a "--name" or "--name=value" word (without its dashes); returns true when parsing
// ends here (an error, --help, --version).
bool parseLong(const std::string& word, LsOptions* options) {
  const std::size_t equals = word.find('=');
  const std::string name = word.substr(0, equals);
  // A word such as "--=x" has no name. It has to stop here, because a comparison over zero
  // characters would match every option and be reported as ambiguous.
  if (name.empty()) {
    fail(options, "unrecognized option '--" + word + "'");
    return true;
  }
  const LongOption* found = nullptr;
  for (const LongOption& candidate : kLongOptions) {
    // An exact name wins even over a prefix match found earlier in the table.
    if (name == candidate.name) {
      found = &candidate;
      break;
    }
    // "t" fits both tsv and tracks, so it is ambiguous, while "ts" fits tsv alone. A name longer
    // than the candidate fails at the candidate's terminating null.
    if (std::strncmp(candidate.name, name.c_str(), name.size()) == 0) {
      if (found != nullptr) {
        fail(options, "option '--" + name + "' is ambiguous");
        return true;
      }
      found = &candidate;
    }
  }
  if (found == nullptr) {
    fail(options, "unrecognized option '--" + name + "'");
    return true;
  }
  // Even an empty value, as in "--all=", is refused. The message gives the option's full name when
  // the user shortened it.
  if (equals != std::string::npos) {
    fail(options, std::string("option '--") + found->name + "' doesn't allow an argument");
    return true;
  }
  return apply(found->option, options);
}

// Parses a bundle of short options (the word without its dash); returns true when parsing
// ends here.
bool parseShort(const std::string& letters, LsOptions* options) {
  for (const char letter : letters) {
    Option option;
    if (letter == 'a') {
      option = Option::kAll;
    } else if (letter == 'h') {
      option = Option::kHelp;
    } else {
      fail(options, std::string("invalid option -- '") + letter + "'");
      return true;
    }
    // Letters after one that ends the parsing are not looked at, so "-hx" gives the help and no
    // error.
    if (apply(option, options)) return true;
  }
  return false;
}

}  // namespace

LsOptions parseLsOptions(int argc, char** argv) {
  LsOptions options;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    const std::string word = argv[i];
    // The length test makes operands of both "-" and an empty word, and keeps word[1] below within
    // the text.
    if (optionsEnded || word.size() < 2 || word[0] != '-') {
      options.images.push_back(word);
    } else if (word == "--") {
      optionsEnded = true;
    } else if (word[1] == '-') {
      if (parseLong(word.substr(2), &options)) return options;
    } else if (parseShort(word.substr(1), &options)) {
      return options;
    }
  }
  if (options.images.empty()) fail(&options, "no image given");
  return options;
}

}  // namespace d88extract
