#include <cerrno>
#include <cstdio>
#include <cstring>

#include "d88get/run.h"
#include "host/output_file.h"
#include "host/standard_streams.h"

int main(int argc, char** argv) {
  // Lives as long as the program, so the image stays open until it ends.
  static d88extract::Getter getter;
  d88extract::makeStandardStreamsBinary();
  d88extract::removeTemporaryFileOnInterrupt();
  int status = getter.run(argc, argv, stdout, stderr);
  // Output that only closing standard output finds lost (a file system that tells late) is
  // lost all the same; a standard output that was never open had nothing to lose.
  if (std::fclose(stdout) != 0 && errno != EBADF && status != d88extract::kGetCannotRun) {
    std::fprintf(stderr, "d88get: write error: %s\n", std::strerror(errno));
    status = d88extract::kGetCannotRun;
  }
  return status;
}
