#ifndef D88EXTRACT_TOOL_RUN_H_
#define D88EXTRACT_TOOL_RUN_H_

#include <cstdio>

namespace d88extract {

// One run of the tool on argv (argc entries, argv[0] the program name as invoked): opens the
// image argv[1], prints a listing line per directory entry of its first disk to out and writes
// each readable file to the current directory. Usage and open failures go to err. Returns the
// exit status: 1 for a wrong argument count or an image that cannot be opened, else 0.
int runExtractor(int argc, char** argv, std::FILE* out, std::FILE* err);

}  // namespace d88extract

#endif  // D88EXTRACT_TOOL_RUN_H_
