#ifndef D88EXTRACT_D88GET_OPTIONS_H_
#define D88EXTRACT_D88GET_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

// The command line of d88get: [-C DIR] [-d N | -a] [-n] [-p] [-u] [-v] IMAGE [NAME...], with
// --shared-sectors, -h/--help and --version, parsed by the C library's getopt_long
// (frontend/command_line.h).
namespace d88extract {

struct GetOptions {
  enum class Action { kGet, kHelp, kVersion, kUsageError };
  Action action = Action::kGet;
  std::string folder;              // -C, --directory: where the files go; empty: here
  int32_t disk = 0;                // -d, --disk: the one disk read
  bool diskGiven = false;          // -d was given: a disk that does not exist is an error
  bool allDisks = false;           // -a, --all-disks: every disk, each into disk-N/
  bool noClobber = false;          // -n, --no-clobber: nothing already there is replaced
  bool toStandardOutput = false;   // -p, --stdout: the files' bytes to standard output
  bool utf8Names = false;          // -u, --utf8-names: Shift_JIS names written in UTF-8
  bool verbose = false;            // -v, --verbose: a line on standard error per file
  bool sharedSectors = false;      // --shared-sectors: files sharing sectors, disks alike, too
  std::string image;               // the first operand
  std::vector<std::string> names;  // the operands after it: patterns of names to get
  std::string error;               // for kUsageError: what was wrong, without the program name
};

// Parses argv (argc entries, argv[0] the program name) as GNU programs do: options and
// operands in any order, "--" ending the options, short options bundled, a long option
// shortened to any prefix naming only one, "--name=VALUE". The first of
// --help and --version wins over what follows it. An unknown option, a missing or unwanted
// argument, a disk number that is not a decimal number, -d with -a, or no image gives
// kUsageError with a message in getopt's words.
GetOptions parseGetOptions(int argc, char** argv);

}  // namespace d88extract

#endif  // D88EXTRACT_D88GET_OPTIONS_H_
