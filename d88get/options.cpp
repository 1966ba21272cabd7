#include "d88get/options.h"

#include <limits>
#include <vector>

#include "frontend/command_line.h"

namespace d88extract {
namespace {

enum Option {
  kDirectory,
  kDisk,
  kAllDisks,
  kNoClobber,
  kStdout,
  kUtf8Names,
  kVerbose,
  kSharedSectors,
  kHelp,
  kVersion
};

const std::vector<OptionRule> kOptions = {
    {kDirectory, 'C', "directory", true, false},
    {kDisk, 'd', "disk", true, false},
    {kAllDisks, 'a', "all-disks", false, false},
    {kNoClobber, 'n', "no-clobber", false, false},
    {kStdout, 'p', "stdout", false, false},
    {kUtf8Names, 'u', "utf8-names", false, false},
    {kVerbose, 'v', "verbose", false, false},
    {kHelp, 'h', "help", false, true},
    {kVersion, '\0', "version", false, true},
    {kSharedSectors, '\0', "shared-sectors", false, false},
};

// Reads a disk number: decimal digits only, up to INT32_MAX.
bool parseDisk(const std::string& text, int32_t* out) {
  if (text.empty()) return false;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > std::numeric_limits<int32_t>::max()) return false;
  }
  *out = static_cast<int32_t>(value);
  return true;
}

void fail(GetOptions* options, const std::string& message) {
  options->action = GetOptions::Action::kUsageError;
  options->error = message;
}

}  // namespace

GetOptions parseGetOptions(int argc, char** argv) {
  GetOptions options;
  const CommandLine line = parseCommandLine(argc, argv, kOptions);
  for (const GivenOption& given : line.options) {
    switch (given.id) {
      case kDirectory:
        options.folder = given.argument;
        break;
      case kDisk:
        if (!parseDisk(given.argument, &options.disk)) {
          fail(&options, "invalid disk number '" + given.argument + "'");
          return options;
        }
        options.diskGiven = true;
        break;
      case kAllDisks:
        options.allDisks = true;
        break;
      case kNoClobber:
        options.noClobber = true;
        break;
      case kStdout:
        options.toStandardOutput = true;
        break;
      case kUtf8Names:
        options.utf8Names = true;
        break;
      case kVerbose:
        options.verbose = true;
        break;
      case kSharedSectors:
        options.sharedSectors = true;
        break;
      case kHelp:
        options.action = GetOptions::Action::kHelp;
        return options;
      case kVersion:
        options.action = GetOptions::Action::kVersion;
        return options;
    }
  }
  if (!line.error.empty()) {
    fail(&options, line.error);
  } else if (options.diskGiven && options.allDisks) {
    fail(&options, "-d and -a cannot be combined");
  } else if (line.operands.empty()) {
    fail(&options, "no image given");
  } else {
    options.image = line.operands[0];
    options.names.assign(line.operands.begin() + 1, line.operands.end());
  }
  return options;
}

}  // namespace d88extract
