// The removal of the temporary file, then of the folders made, on every signal that ends a run
// and can be caught: an interrupt, a quit, a hangup, a termination request, a timer, a CPU time
// limit, a user's signal.
//
// File-scope mutable state, as a signal handler can reach nothing else. The name is published
// whole before pendingArmed is set, so that the handler reads only a name written in full. The
// folder chains change only while those signals are blocked, so the handler sees each as it
// was before a change or after it, and a folder is published in the step that makes it.

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/default_modes_posix.h"
#include "host/interrupt_cleanup.h"
#include "host/output_file.h"
#include "host/temporary_name.h"

namespace d88extract {
namespace {

// The signals whose default action ends the process and that a handler can catch, but SIGPIPE
// and SIGXFSZ (taken as failed writes) and those of a fault in the program itself.
constexpr int kHandledSignals[] = {SIGINT,  SIGQUIT,   SIGHUP,  SIGTERM, SIGALRM,
                                   SIGXCPU, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2};

char pendingTemporary[kMaxTemporaryName];
volatile std::sig_atomic_t pendingFolder = -1;
volatile std::sig_atomic_t pendingArmed = 0;

// A path mkdirat takes is shorter than PATH_MAX, its closing NUL counted.
constexpr std::size_t kMaxFolderPath = PATH_MAX;

struct FolderChain {
  bool taken = false;
  int at = AT_FDCWD;
  char deepest[kMaxFolderPath];  // the folder made last
  std::size_t count = 0;         // the folders made: deepest and the parents that hold it
};
FolderChain chains[kMaxFolderChains];

template <typename Char>
std::size_t parentEnd(const Char* path, std::size_t end) {
  while (end > 0 && path[end - 1] == '/') --end;
  while (end > 0 && path[end - 1] != '/') --end;
  while (end > 1 && path[end - 1] == '/') --end;
  return end;
}

// Holds off the handled signals while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kHandledSignals) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &before);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before;
};

// Removes the folders of chain, from the deepest one not removed yet (*removed of them are),
// until one will not go: it holds something, perhaps the folder of another chain.
void removeChain(const FolderChain& chain, std::size_t* removed) {
  char path[kMaxFolderPath];
  std::size_t length = std::strlen(chain.deepest);
  std::memcpy(path, chain.deepest, length + 1);
  for (std::size_t i = 0; i < *removed && length > 0; ++i) length = parentEnd(path, length);
  while (*removed < chain.count && length > 0) {
    path[length] = '\0';
    if (unlinkat(chain.at, path, AT_REMOVEDIR) != 0) return;
    ++*removed;
    length = parentEnd(path, length);
  }
}

void removePendingOnSignal(int signal) {
  const int savedErrno = errno;
  if (pendingArmed) unlinkat(pendingFolder, pendingTemporary, 0);
  // A chain may be made in a folder of another: each pass takes what the one before freed.
  std::size_t removed[kMaxFolderChains] = {};
  for (int pass = 0; pass < kMaxFolderChains; ++pass) {
    for (int i = 0; i < kMaxFolderChains; ++i) {
      if (chains[i].taken && chains[i].count > 0) removeChain(chains[i], &removed[i]);
    }
  }
  errno = savedErrno;
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

void armRemoval(int folderFd, const std::string& name) {
  pendingArmed = 0;
  if (name.empty() || name.size() >= kMaxTemporaryName) return;
  std::memcpy(pendingTemporary, name.c_str(), name.size() + 1);
  pendingFolder = folderFd;
  pendingArmed = 1;
}

void disarmRemoval() { pendingArmed = 0; }

int takeFolderChain() {
  const SignalsHeld held;
  for (int i = 0; i < kMaxFolderChains; ++i) {
    if (chains[i].taken) continue;
    chains[i].taken = true;
    chains[i].count = 0;
    return i;
  }
  return kNoFolderChain;
}

int makeChainFolder(int chain, int at, const std::string& path) {
  const bool held = chain >= 0 && chain < kMaxFolderChains && path.size() < kMaxFolderPath;
  if (!held) return mkdirat(at, path.c_str(), kDefaultFolderMode);
  const SignalsHeld signalsHeld;
  const int made = mkdirat(at, path.c_str(), kDefaultFolderMode);
  if (made == 0) {
    const int savedErrno = errno;
    FolderChain& folders = chains[chain];
    folders.at = at;
    std::memcpy(folders.deepest, path.c_str(), path.size() + 1);
    ++folders.count;
    errno = savedErrno;
  }
  return made;
}

void releaseFolderChain(int chain) {
  if (chain < 0 || chain >= kMaxFolderChains) return;
  const SignalsHeld held;
  chains[chain].taken = false;
  chains[chain].count = 0;
}

std::size_t parentPathEnd(const std::string& path, std::size_t end) {
  return parentEnd(path.c_str(), end < path.size() ? end : path.size());
}

void removeTemporaryFileOnInterrupt() {
  for (const int signal : kHandledSignals) {
    // A signal the run was started to ignore stays ignored.
    if (std::signal(signal, removePendingOnSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
}

}  // namespace d88extract
