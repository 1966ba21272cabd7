#include <cstdio>

#include "d88ls/run.h"
#include "host/standard_streams.h"
#include "host/terminal.h"

int main(int argc, char** argv) {
  static d88extract::Lister lister;
  d88extract::makeStandardStreamsBinary();
  lister.run(argc, argv, stdout, stderr, d88extract::outputIsUtf8());
  // Some failures are told only when the file is closed; one told already is not told again.
  return lister.closeStandardOutput();
}
