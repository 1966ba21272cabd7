#include <cstdio>

#include "d88ls/run.h"
#include "host/standard_streams.h"
#include "host/terminal.h"

int main(int argc, char** argv) {
  static d88extract::Lister lister;
  d88extract::makeStandardStreamsBinary();
  return lister.run(argc, argv, stdout, stderr, d88extract::outputIsUtf8());
}
