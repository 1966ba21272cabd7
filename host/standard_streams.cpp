// Failures of the standard streams told, on every host. Making them binary and making a lost
// write fail is the host's own: standard_streams_posix.cpp, standard_streams_windows.cpp.

#include "host/standard_streams.h"

#include <cerrno>
#include <cstring>

namespace d88extract {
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
