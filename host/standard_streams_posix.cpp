#include <csignal>

#include "host/standard_streams.h"

namespace d88extract {

// Already binary: every byte written is the byte meant.
void makeStandardStreamsBinary() {}

void makeWriteSignalsFailures() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace d88extract
