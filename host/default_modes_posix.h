#ifndef D88EXTRACT_HOST_DEFAULT_MODES_POSIX_H_
#define D88EXTRACT_HOST_DEFAULT_MODES_POSIX_H_

#include <sys/stat.h>
#include <sys/types.h>

namespace d88extract {

// 0666 less the umask: the host's default permissions for a new file; 0777 for a folder.
constexpr mode_t kDefaultFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
constexpr mode_t kDefaultFolderMode = S_IRWXU | S_IRWXG | S_IRWXO;

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_DEFAULT_MODES_POSIX_H_
