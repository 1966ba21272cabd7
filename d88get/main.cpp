#include "d88get/run.h"
#include "host/output_file.h"
#include "host/standard_streams.h"
#include "host/terminal.h"

int main(int argc, char** argv) {
  // Lives as long as the program, so the image stays open until it ends.
  static d88extract::Getter getter;
  d88extract::makeStandardStreamsBinary();
  d88extract::removeTemporaryFileOnInterrupt();
  getter.run(argc, argv, stdout, stderr, d88extract::outputIsUtf8());
  // Output that only closing standard output finds lost (a file system that tells late) is
  // lost all the same; a standard output that was never open had nothing to lose.
  return getter.closeStandardOutput();
}
