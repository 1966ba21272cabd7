// Unnamed files (O_TMPFILE), and how this process gives them a name, found out once.

#include "host/unnamed_file_posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>

#include "host/default_modes_posix.h"

namespace d88extract {
namespace {

// How an unnamed file gets a name here, found out once per process: by its descriptor (Linux
// 6.10 on, or with CAP_DAC_READ_SEARCH), through /proc, or not at all. File-scope mutable
// state, a fact of the whole process.
enum class LinkWay { kUnknown, kByDescriptor, kThroughProc, kNone };
LinkWay linkWay = LinkWay::kUnknown;

int linkDescriptor(LinkWay way, int fd, int folderFd, const char* name) {
  if (way == LinkWay::kByDescriptor) return linkat(fd, "", folderFd, name, AT_EMPTY_PATH);
  char path[sizeof "/proc/self/fd/" + 16];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, path, folderFd, name, AT_SYMLINK_FOLLOW);
}

}  // namespace

int openUnnamed(int folderFd) {
#ifdef O_TMPFILE
  if (linkWay == LinkWay::kNone) {
    errno = EOPNOTSUPP;
    return -1;
  }
  int fd;
  do {
    fd = openat(folderFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOCTTY, kDefaultFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 || linkWay != LinkWay::kUnknown) return fd;
  // Found out once, on this file, without making a name: a link to "." fails with EEXIST only
  // once the file itself has been found and may be linked (a file that may not be, or a /proc
  // that is not there, fails with ENOENT first).
  linkWay = LinkWay::kNone;
  for (const LinkWay way : {LinkWay::kByDescriptor, LinkWay::kThroughProc}) {
    if (linkDescriptor(way, fd, folderFd, ".") != 0 && errno == EEXIST) {
      linkWay = way;
      return fd;
    }
  }
  ::close(fd);
  errno = EOPNOTSUPP;
  return -1;
#else
  (void)folderFd;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// Whether a failure of openUnnamed means only that a named temporary file is needed.
bool hasNoUnnamedFiles(int failure) {
  return failure == EOPNOTSUPP || failure == EISDIR || failure == EINVAL;
}

int linkUnnamed(int fd, int folderFd, const char* name) {
  return linkDescriptor(linkWay, fd, folderFd, name);
}

}  // namespace d88extract
