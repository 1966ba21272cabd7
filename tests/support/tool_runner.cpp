#include "tests/support/tool_runner.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tests/support/image_builder.h"
#include "tests/support/scratch_dir.h"

namespace d88extract::test {
namespace {

std::string readText(const std::string& path) {
  const Bytes bytes = readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::string toolBinary() {
  const char* chosen = std::getenv("D88EXTRACT_BINARY");
  // A variable that is set but empty counts as unset, and the path compiled in as a macro is used.
  return chosen != nullptr && *chosen != '\0' ? chosen : D88EXTRACT_BINARY;
}

bool underWine() {
  const char* wrapper = std::getenv("D88EXTRACT_WRAPPER");
  if (wrapper == nullptr) return false;
  // Only the last path component is compared, and only its start: /usr/bin/wine64 counts as Wine,
  // /opt/wine/run does not.
  const std::string program = std::filesystem::path(wrapper).filename().string();
  return program.rfind("wine", 0) == 0;
}

namespace {

// Runs binary with args in cwd, as `as`, with env set on top of the test's own environment
// and the streams and limits of setup.
ToolResult runBinary(const std::string& binary, const std::vector<std::string>& args,
                     const std::string& cwd, RunAs as, const std::vector<std::string>& env,
                     const RunSetup& setup = RunSetup()) {
  ScratchDir capture;  // outside cwd, so the captured output is not among the files written
  const std::string outPath = setup.outPath.empty() ? capture.file("stdout") : setup.outPath;
  const std::string errPath = setup.errPath.empty() ? capture.file("stderr") : setup.errPath;
  std::vector<std::string> command;
  const char* wrapper = std::getenv("D88EXTRACT_WRAPPER");
  if (wrapper != nullptr && *wrapper != '\0') command.push_back(wrapper);
  const bool dropPrivileges = as == RunAs::kUnprivileged && geteuid() == 0;
  // The unprivileged user may not reach the build tree: it runs a copy it can read.
  ScratchDir binDir;
  if (dropPrivileges) {
    namespace fs = std::filesystem;
    const std::string copy = binDir.file(fs::path(binary).filename().string());
    std::error_code failed;
    fs::copy_file(binary, copy, failed);
    const fs::perms readable = fs::perms::owner_all | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec;
    fs::permissions(copy, readable, failed);
    fs::permissions(binDir.path(), readable, failed);
    command.push_back(copy);
  } else {
    command.push_back(binary);
  }
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);

  ToolResult result;
  int outPipe[2] = {-1, -1};
  int inPipe[2] = {-1, -1};
  if ((setup.outToClosedPipe && pipe(outPipe) != 0) || (setup.inFromPipe && pipe(inPipe) != 0)) {
    return result;
  }
  if (setup.outToClosedPipe) close(outPipe[0]);  // nobody will read what the tool writes
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    constexpr uid_t kNobody = 65534;
    if (std::freopen(outPath.c_str(), setup.outAppended ? "ab" : "wb", stdout) == nullptr ||
        std::freopen(errPath.c_str(), setup.errAppended ? "ab" : "wb", stderr) == nullptr) {
      _exit(127);
    }
    if (setup.outToClosedPipe && dup2(outPipe[1], STDOUT_FILENO) < 0) _exit(127);
    if (setup.outClosed && close(STDOUT_FILENO) != 0) _exit(127);
    if (setup.outToFullDevice) {
      const int full = open("/dev/full", O_WRONLY);
      if (full < 0 || dup2(full, STDOUT_FILENO) < 0) _exit(127);
      if (full != STDOUT_FILENO) close(full);
    }
    if (setup.inFromPipe && (dup2(inPipe[0], STDIN_FILENO) < 0 || close(inPipe[1]) != 0)) {
      _exit(127);
    }
    // As a shell starts it, whatever this test process did with SIGPIPE.
    std::signal(SIGPIPE, setup.pipeSignalIgnored ? SIG_IGN : SIG_DFL);
    if (setup.fileSizeLimit != 0) {
      struct rlimit limit;
      if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
      limit.rlim_cur = static_cast<rlim_t>(setup.fileSizeLimit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    if (dropPrivileges &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(126);
    }
    std::vector<std::string> settings = env;
    settings.insert(settings.end(), setup.env.begin(), setup.env.end());
    for (const std::string& setting : settings) {
      const std::size_t equals = setting.find('=');
      if (equals == std::string::npos ||
          setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1) != 0) {
        _exit(127);
      }
    }
    if (chdir(cwd.c_str()) != 0) _exit(127);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (setup.outToClosedPipe) close(outPipe[1]);
  if (setup.inFromPipe) {
    // A tool that stops reading early closes the pipe: the write then fails, it does not end
    // the test.
    close(inPipe[0]);
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    std::size_t done = 0;
    while (done < setup.inBytes.size()) {
      const ssize_t wrote =
          write(inPipe[1], setup.inBytes.data() + done, setup.inBytes.size() - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    close(inPipe[1]);
    std::signal(SIGPIPE, previous);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) return result;
  }
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  // A device such as /dev/full would read forever: only files are read back.
  result.out = std::filesystem::is_regular_file(outPath) ? readText(outPath) : std::string();
  result.err = std::filesystem::is_regular_file(errPath) ? readText(errPath) : std::string();
  return result;
}

}  // namespace

ToolResult runTool(const std::vector<std::string>& args, const std::string& cwd, RunAs as) {
  return runBinary(toolBinary(), args, cwd, as, {});
}

ToolResult runToolWith(const std::vector<std::string>& args, const std::string& cwd,
                       const RunSetup& setup) {
  return runBinary(toolBinary(), args, cwd, RunAs::kSelf, {}, setup);
}

std::string lsBinary() {
  const char* chosen = std::getenv("D88LS_BINARY");
  return chosen != nullptr && *chosen != '\0' ? chosen : D88LS_BINARY;
}

ToolResult runLs(const std::vector<std::string>& args, const std::string& cwd,
                 const std::vector<std::string>& env) {
  return runBinary(lsBinary(), args, cwd, RunAs::kSelf, env);
}

ToolResult runLsWith(const std::vector<std::string>& args, const std::string& cwd,
                     const RunSetup& setup, RunAs as) {
  return runBinary(lsBinary(), args, cwd, as, {"LC_ALL=C"}, setup);
}

std::string getBinary() {
  const char* chosen = std::getenv("D88GET_BINARY");
  return chosen != nullptr && *chosen != '\0' ? chosen : D88GET_BINARY;
}

ToolResult runGet(const std::vector<std::string>& args, const std::string& cwd,
                  const RunSetup& setup, RunAs as) {
  // Under Wine the locale is left as it is: there it decides how names reach the Unix side,
  // as for d88extract, and the console's code page decides how messages show them.
  return runBinary(getBinary(), args, cwd, as,
                   underWine() ? std::vector<std::string>{} : std::vector<std::string>{"LC_ALL=C"},
                   setup);
}

}  // namespace d88extract::test
