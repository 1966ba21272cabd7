#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tool/run.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // Every byte written is the byte meant: no "\r" before "\n", no code page conversion.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  return d88extract::runExtractor(argc, argv, stdout, stderr);
}
