#ifndef D88EXTRACT_HOST_TEMPORARY_NAME_H_
#define D88EXTRACT_HOST_TEMPORARY_NAME_H_

#include <cstddef>
#include <cstdint>
#include <string>

// The names a StagedFile's temporary files take, on every host.
namespace d88extract {

// How many temporary names are tried before giving up, should others hold them.
constexpr int kTemporaryAttempts = 100;

// Room for every temporary name, its closing NUL included.
constexpr std::size_t kMaxTemporaryName = 64;

// A name for a temporary file of the process whose id is process, never returned before in
// this process; another process may hold it already. ".d88-partial-PROCESS-COUNT", both in
// decimal: a dot first (hidden on Unix), more than eight bytes in all.
std::string temporaryName(unsigned process);

// Whether name has the form of temporaryName's names, and of nothing else: the prefix, then
// one to ten decimal digits, a dash and one to ten decimal digits, nothing after. When it has,
// stores the first number, the process's, in *process.
bool isTemporaryName(const char* name, uint64_t* process);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_TEMPORARY_NAME_H_
