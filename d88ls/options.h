#ifndef D88EXTRACT_D88LS_OPTIONS_H_
#define D88EXTRACT_D88LS_OPTIONS_H_

#include <string>
#include <vector>

// The command line of d88ls: [-a] [-u] [--tsv | --json] [--tracks] IMAGE..., -h/--help, --version,
// parsed GNU style (frontend/command_line.h).
namespace d88extract {

struct LsOptions {
  enum class Action { kList, kHelp, kVersion, kUsageError };
  Action action = Action::kList;
  bool allDisks = false;            // -a, --all: every disk of an image, not only disk 0
  bool utf8Names = false;           // -u, --utf8-names: names judged as d88get -u writes them
  bool tsv = false;                 // --tsv: tab-separated lines for scripts
  bool json = false;                // --json: one JSON document for programs
  bool tracks = false;              // --tracks: each track's records instead of the files
  std::vector<std::string> images;  // the operands, in order
  std::string error;                // for kUsageError: what was wrong, without the program name
};

// Parses argv (argc entries, argv[0] the program name). Options and operands may come in any
// order; "--" ends the options; short options may be bundled ("-a" then "-h" as "-ah"); a long
// option may be shortened to any prefix that names only one. "-" alone is an operand. The first
// of --help and --version wins over what follows it; an unknown option, an argument given to a
// long option, --tsv with --json, or no operand at all (with neither --help nor --version)
// gives kUsageError with a message.
LsOptions parseLsOptions(int argc, char** argv);

}  // namespace d88extract

#endif  // D88EXTRACT_D88LS_OPTIONS_H_
