#ifndef D88EXTRACT_HOST_LAST_ERROR_H_
#define D88EXTRACT_HOST_LAST_ERROR_H_

#include "host/output_file.h"

namespace d88extract {

// The failure of the host call made last: errno, or on Windows GetLastError's code. Defined
// with the host's words for it (system_error_posix.cpp, system_error_windows.cpp).
SystemError lastError();

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_LAST_ERROR_H_
