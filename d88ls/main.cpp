#include <cstdio>

#include "host/standard_streams.h"
#include "host/terminal.h"
#include "d88ls/run.h"

int main(int argc, char** argv) {
  d88extract::makeStandardStreamsBinary();
  return d88extract::runLister(argc, argv, stdout, stderr, d88extract::outputIsUtf8());
}
