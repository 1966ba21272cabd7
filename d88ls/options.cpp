#include "d88ls/options.h"

#include <vector>

#include "frontend/command_line.h"

namespace d88extract {
namespace {

enum Option { kAll, kUtf8Names, kTsv, kJson, kTracks, kHelp, kVersion };

const std::vector<OptionRule> kOptions = {
    {kAll, 'a', "all", false, false},         {kUtf8Names, 'u', "utf8-names", false, false},
    {kTsv, '\0', "tsv", false, false},        {kJson, '\0', "json", false, false},
    {kTracks, '\0', "tracks", false, false},  {kHelp, 'h', "help", false, true},
    {kVersion, '\0', "version", false, true},
};

void fail(LsOptions* options, const std::string& message) {
  options->action = LsOptions::Action::kUsageError;
  options->error = message;
}

}  // namespace

LsOptions parseLsOptions(int argc, char** argv) {
  LsOptions options;
  const CommandLine line = parseCommandLine(argc, argv, kOptions);
  for (const GivenOption& given : line.options) {
    switch (given.id) {
      case kAll:
        options.allDisks = true;
        break;
      case kUtf8Names:
        options.utf8Names = true;
        break;
      case kTsv:
        options.tsv = true;
        break;
      case kJson:
        options.json = true;
        break;
      case kTracks:
        options.tracks = true;
        break;
      case kHelp:
        options.action = LsOptions::Action::kHelp;
        return options;
      case kVersion:
        options.action = LsOptions::Action::kVersion;
        return options;
    }
  }
  if (!line.error.empty()) {
    fail(&options, line.error);
  } else if (options.tsv && options.json) {
    fail(&options, "--tsv and --json cannot be combined");
  } else if (line.operands.empty()) {
    fail(&options, "no image given");
  } else {
    options.images = line.operands;
  }
  return options;
}

}  // namespace d88extract
