#ifndef D88EXTRACT_HOST_TEMPORARY_NAME_H_
#define D88EXTRACT_HOST_TEMPORARY_NAME_H_

#include <cstddef>
#include <string>

// The names a StagedFile's temporary files take, on every host.
namespace d88extract {

// How many temporary names are tried before giving up, should others hold them.
constexpr int kTemporaryAttempts = 100;

// Room for every temporary name, its closing NUL included.
constexpr std::size_t kMaxTemporaryName = 64;

// A name for a temporary file of the process whose id is process, never returned before in
// this process; another process may hold it already. A dot first (hidden on Unix), more than
// eight bytes in all.
std::string temporaryName(unsigned process);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_TEMPORARY_NAME_H_
