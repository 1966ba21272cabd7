// A host failure on POSIX: errno, and strerror's words for it.

#include <cerrno>
#include <cstring>

#include "host/last_error.h"
#include "host/output_file.h"

namespace d88extract {

SystemError lastError() { return SystemError{errno}; }

std::string systemErrorText(SystemError error) { return std::strerror(error.code); }

SystemError permissionDenied() { return SystemError{EACCES}; }

}  // namespace d88extract
