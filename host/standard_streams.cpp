#include "host/standard_streams.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <csignal>
#endif

#include <cerrno>
#include <cstring>

namespace d88extract {

void makeStandardStreamsBinary() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

void makeWriteSignalsFailures() {
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

namespace {

// The text of the error in errno, or of an input/output error when errno tells none (a write
// failed earlier and what it left no longer fails).
std::string errorText(int error) { return std::strerror(error != 0 ? error : EIO); }

}  // namespace

void noteOutputFailure(std::FILE* out, int* firstError) {
  if (*firstError == 0 && std::ferror(out)) *firstError = errno != 0 ? errno : EIO;
}

bool flushOutput(std::FILE* out, int firstError, std::string* reason) {
  // A write that failed for the stream's buffer leaves its bytes there, so the flush tries
  // them again and the failure, with its errno, comes back.
  errno = 0;
  const bool flushed = std::fflush(out) == 0;
  const int error = errno;
  if (flushed && !std::ferror(out)) return true;
  *reason = errorText(firstError != 0 ? firstError : error);
  return false;
}

bool closeStandardOutput(std::string* reason) {
  errno = 0;
  if (std::fclose(stdout) == 0) return true;
  *reason = errorText(errno);
  return false;
}

}  // namespace d88extract
