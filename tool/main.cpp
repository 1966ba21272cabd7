/*
 * Sets the standard streams to binary, then returns runExtractor's exit status.
 */
#include <cstdio>

#include "host/standard_streams.h"
#include "tool/run.h"

int main(int argc, char** argv) {
  d88extract::makeStandardStreamsBinary();
  return d88extract::runExtractor(argc, argv, stdout, stderr);
}
