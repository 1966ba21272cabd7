#include "d88get/options.h"

#include <getopt.h>

#include <cstring>
#include <limits>

namespace d88extract {
namespace {

// getopt_long's values for the long options: above every byte, so that a failure it reports
// through optopt tells a long option from a short one.
enum LongValue {
  kDirectory = 256,
  kDisk,
  kAllDisks,
  kNoClobber,
  kStdout,
  kUtf8Names,
  kVerbose,
  kHelp,
  kVersion,
};

// A leading ':' makes getopt_long tell a missing argument (':') from an unknown option ('?').
constexpr char kShortOptions[] = ":C:d:anpuvh";

const struct option kLongOptions[] = {
    {"directory", required_argument, nullptr, kDirectory},
    {"disk", required_argument, nullptr, kDisk},
    {"all-disks", no_argument, nullptr, kAllDisks},
    {"no-clobber", no_argument, nullptr, kNoClobber},
    {"stdout", no_argument, nullptr, kStdout},
    {"utf8-names", no_argument, nullptr, kUtf8Names},
    {"verbose", no_argument, nullptr, kVerbose},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

const struct option* longOption(int value) {
  for (const struct option& candidate : kLongOptions) {
    if (candidate.name != nullptr && candidate.val == value) return &candidate;
  }
  return nullptr;
}

// How many long options name starts, 1 when it is one of them whole: more than one is what
// getopt_long takes for ambiguous.
int prefixMatches(const std::string& name) {
  int count = 0;
  for (const struct option& candidate : kLongOptions) {
    if (candidate.name == nullptr) continue;
    if (name == candidate.name) return 1;
    if (std::strncmp(candidate.name, name.c_str(), name.size()) == 0) ++count;
  }
  return count;
}

// Reads a disk number: decimal digits only, up to INT32_MAX.
bool parseDisk(const char* text, int32_t* out) {
  if (text == nullptr || *text == '\0') return false;
  int64_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + (*c - '0');
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  *out = static_cast<int32_t>(value);
  return true;
}

void fail(GetOptions* options, const std::string& message) {
  options->action = GetOptions::Action::kUsageError;
  options->error = message;
}

// The message for what getopt_long returned as '?' or ':', word being the last it read.
std::string failureMessage(int result, const char* word) {
  const bool missing = result == ':';
  if (optopt > 0 && optopt < kDirectory) {
    const std::string letter(1, static_cast<char>(optopt));
    return missing ? "option requires an argument -- '" + letter + "'"
                   : "invalid option -- '" + letter + "'";
  }
  const struct option* named = longOption(optopt);
  if (named != nullptr) {
    // Told by the option itself: not every getopt_long returns ':' only for a missing argument.
    const std::string name = named->name;
    return named->has_arg == required_argument
               ? "option '--" + name + "' requires an argument"
               : "option '--" + name + "' doesn't allow an argument";
  }
  // An unknown or ambiguous long option: getopt_long has moved past its word.
  const std::string text = word != nullptr ? word : "";
  const std::string option = text.substr(0, text.find('='));
  if (option.rfind("--", 0) == 0 && prefixMatches(option.substr(2)) > 1) {
    return "option '" + option + "' is ambiguous";
  }
  return "unrecognized option '" + option + "'";
}

}  // namespace

GetOptions parseGetOptions(int argc, char** argv) {
  GetOptions options;
  opterr = 0;  // the messages are the caller's to print
  optind = 0;  // a fresh parse, also on the C libraries that keep state between calls
  for (;;) {
    const int result = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (result == -1) break;
    switch (result) {
      case 'C':
      case kDirectory:
        options.folder = optarg;
        break;
      case 'd':
      case kDisk:
        if (!parseDisk(optarg, &options.disk)) {
          fail(&options, std::string("invalid disk number '") + optarg + "'");
          return options;
        }
        options.diskGiven = true;
        break;
      case 'a':
      case kAllDisks:
        options.allDisks = true;
        break;
      case 'n':
      case kNoClobber:
        options.noClobber = true;
        break;
      case 'p':
      case kStdout:
        options.toStandardOutput = true;
        break;
      case 'u':
      case kUtf8Names:
        options.utf8Names = true;
        break;
      case 'v':
      case kVerbose:
        options.verbose = true;
        break;
      case 'h':
      case kHelp:
        options.action = GetOptions::Action::kHelp;
        return options;
      case kVersion:
        options.action = GetOptions::Action::kVersion;
        return options;
      default:
        fail(&options, failureMessage(result, optind > 0 ? argv[optind - 1] : nullptr));
        return options;
    }
  }
  if (options.diskGiven && options.allDisks) {
    fail(&options, "-d and -a cannot be combined");
    return options;
  }
  if (optind >= argc) {
    fail(&options, "no image given");
    return options;
  }
  options.image = argv[optind];
  for (int i = optind + 1; i < argc; ++i) options.names.push_back(argv[i]);
  return options;
}

}  // namespace d88extract
