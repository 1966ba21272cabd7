// The POSIX calls OutputFile is written through.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/default_modes_posix.h"
#include "host/output_descriptor.h"

namespace d88extract {

int openForWriting(const char* name) {
  // Whatever is there and is no regular file is refused before it is opened: opening a device
  // may have effects (a tape rewinds). The file as opened is checked again by the caller.
  struct stat info;
  if (lstat(name, &info) == 0 && !S_ISREG(info.st_mode)) {
    errno = EEXIST;
    return -1;
  }
  int fd;
  do {
    // O_NONBLOCK: a FIFO put there since the check must not stall the run waiting for a
    // reader. O_NOFOLLOW: a symbolic link fails to open (ELOOP), whatever it leads to, so no
    // file elsewhere is written or created. O_NOCTTY: a terminal never becomes the run's own.
    fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY,
                kDefaultFileMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool truncateToEmpty(int fd) { return ftruncate(fd, 0) == 0; }

long writeOnce(int fd, const uint8_t* data, std::size_t size) {
  return static_cast<long>(::write(fd, data, size));
}

int closeDescriptor(int fd) { return ::close(fd); }

}  // namespace d88extract
