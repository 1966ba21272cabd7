// The removal of the temporary file on every signal that ends a run and can be caught: an
// interrupt, a quit, a hangup, a termination request, a timer, a CPU time limit, a user's signal.
//
// File-scope mutable state, as a signal handler can reach nothing else. The name is published
// whole before pendingArmed is set, so that the handler reads only a name written in full.

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "host/interrupt_cleanup.h"
#include "host/output_file.h"
#include "host/temporary_name.h"

namespace d88extract {
namespace {

char pendingTemporary[kMaxTemporaryName];
volatile std::sig_atomic_t pendingFolder = -1;
volatile std::sig_atomic_t pendingArmed = 0;

void removePendingOnSignal(int signal) {
  if (pendingArmed) unlinkat(pendingFolder, pendingTemporary, 0);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The signals whose default action ends the process and that a handler can catch, but SIGPIPE
// and SIGXFSZ (taken as failed writes) and those of a fault in the program itself.
constexpr int kEndingSignals[] = {SIGINT,  SIGQUIT,   SIGHUP,  SIGTERM, SIGALRM,
                                  SIGXCPU, SIGVTALRM, SIGPROF, SIGUSR1, SIGUSR2};

}  // namespace

void armRemoval(int folderFd, const std::string& name) {
  pendingArmed = 0;
  if (name.empty() || name.size() >= kMaxTemporaryName) return;
  std::memcpy(pendingTemporary, name.c_str(), name.size() + 1);
  pendingFolder = folderFd;
  pendingArmed = 1;
}

void disarmRemoval() { pendingArmed = 0; }

void removeTemporaryFileOnInterrupt() {
  for (const int signal : kEndingSignals) {
    // A signal the run was started to ignore stays ignored.
    if (std::signal(signal, removePendingOnSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
}

}  // namespace d88extract
