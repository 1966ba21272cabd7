#include <cstdio>
#include <string>

#include "d88ls/run.h"
#include "host/standard_streams.h"
#include "host/terminal.h"

int main(int argc, char** argv) {
  static d88extract::Lister lister;
  d88extract::makeStandardStreamsBinary();
  int status = lister.run(argc, argv, stdout, stderr, d88extract::outputIsUtf8());
  // Some failures are told only when the file is closed; one told already is not told again.
  std::string reason;
  if (!lister.outputFailed() && !d88extract::closeStandardOutput(&reason)) {
    std::fprintf(stderr, "d88ls: write error: %s\n", reason.c_str());
    status = d88extract::kLsUsageOrOpen;
  }
  return status;
}
