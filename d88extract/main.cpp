#include <cstdio>

#include "host/standard_streams.h"
#include "d88extract/run.h"

int main(int argc, char** argv) {
  d88extract::makeStandardStreamsBinary();
  // A listing nobody reads any more and a file past the size limit fail as writes; the run
  // goes on and writes every file it still can.
  d88extract::makeWriteSignalsFailures();
  return d88extract::runExtractor(argc, argv, stdout, stderr);
}
