#include <fcntl.h>
#include <io.h>

#include "host/standard_streams.h"

namespace d88extract {

void makeStandardStreamsBinary() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// Neither SIGPIPE nor SIGXFSZ is there: a lost write fails already.
void makeWriteSignalsFailures() {}

}  // namespace d88extract
