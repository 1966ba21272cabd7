#include <cstdio>

#include "d88extract/run.h"
#include "host/standard_streams.h"

int main(int argc, char** argv) {
  // Lives as long as the program, so the image stays open until it ends.
  static d88extract::Extractor extractor;
  d88extract::makeStandardStreamsBinary();
  // A listing nobody reads any more and a file past the size limit fail as writes; the run
  // goes on and writes every file it still can.
  d88extract::makeWriteSignalsFailures();
  return extractor.run(argc, argv, stdout, stderr);
}
