#ifndef D88EXTRACT_TESTS_SUPPORT_TOOL_RUNNER_H_
#define D88EXTRACT_TESTS_SUPPORT_TOOL_RUNNER_H_

// Runs the built programs, d88extract, d88ls and d88get, as separate processes and captures
// what they do.

#include <cstdint>
#include <string>
#include <vector>

namespace d88extract::test {

struct ToolResult {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, byte for byte
  int status = -1;  // exit status; -1 when it did not exit normally
  int signal = 0;   // the signal that ended it, 0 when it exited
};

// The binary under test: $D88EXTRACT_BINARY if set, else the one this build made. When
// $D88EXTRACT_WRAPPER is set (say, "wine"), the binary runs under that program.
std::string toolBinary();

// Tells whether the binary under test is a Windows build run under Wine ($D88EXTRACT_WRAPPER
// names wine): there a name's bytes of 0x80 and above reach the Unix side through the Windows
// code page, so they no longer stand for themselves.
bool underWine();

// Who the tool runs as: the test's own user, or, when the test runs as root, the unprivileged
// user 65534 (so that permission bits bind it as they bind any user).
enum class RunAs { kSelf, kUnprivileged };

// Runs the tool with args (not counting the program name) in directory cwd.
ToolResult runTool(const std::vector<std::string>& args, const std::string& cwd,
                   RunAs as = RunAs::kSelf);

// Standard streams and limits for runToolWith, other than runTool's captured output.
struct RunSetup {
  // Standard output or error goes to this file (created or emptied, as the shell's `>` does),
  // and the result's out or err is what the file holds once the tool has ended (nothing, for
  // a device).
  std::string outPath;
  std::string errPath;
  // With outPath or errPath: the file is opened for appending, as the shell's `>>` does, and
  // nothing of it is emptied.
  bool outAppended = false;
  bool errAppended = false;
  // Standard output is a pipe whose reading end is closed before the tool starts.
  bool outToClosedPipe = false;
  // Standard output is not open at all, as after the shell's `>&-`.
  bool outClosed = false;
  // Standard output is /dev/full, where every write fails for want of space; out stays empty.
  bool outToFullDevice = false;
  // Standard input is a pipe the test writes these bytes into, then closes.
  std::vector<uint8_t> inBytes;
  bool inFromPipe = false;
  // The tool's file size limit (RLIMIT_FSIZE) in bytes, when not 0.
  uint64_t fileSizeLimit = 0;
  // The tool starts with SIGPIPE ignored, as a program started by one that ignores it does.
  bool pipeSignalIgnored = false;
  // Environment variables (NAME=value) set for the tool on top of the runner's own.
  std::vector<std::string> env;
};

// Runs the tool with args in directory cwd, its streams and limits set up as `setup` says.
ToolResult runToolWith(const std::vector<std::string>& args, const std::string& cwd,
                       const RunSetup& setup);

// The d88ls binary under test: $D88LS_BINARY if set, else the one this build made; it runs
// under $D88EXTRACT_WRAPPER as the tool does.
std::string lsBinary();

// Runs d88ls with args in directory cwd, with the environment variables `env` (NAME=value)
// set on top of the test's own.
ToolResult runLs(const std::vector<std::string>& args, const std::string& cwd,
                 const std::vector<std::string>& env = {});

// Runs d88ls with args in directory cwd, as `as`, with LC_ALL=C, its streams and limits set up
// as `setup` says.
ToolResult runLsWith(const std::vector<std::string>& args, const std::string& cwd,
                     const RunSetup& setup, RunAs as = RunAs::kSelf);

// The d88get binary under test: $D88GET_BINARY if set, else the one this build made; it runs
// under $D88EXTRACT_WRAPPER as the tool does.
std::string getBinary();

// Runs d88get with args in directory cwd, as `as`, with LC_ALL=C but under Wine (unless
// setup.env sets it otherwise), its streams, limits and environment set up as `setup` says.
ToolResult runGet(const std::vector<std::string>& args, const std::string& cwd,
                  const RunSetup& setup = RunSetup(), RunAs as = RunAs::kSelf);

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_TOOL_RUNNER_H_
