#include "tool/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <limits>

#ifdef _WIN32
#include <io.h>
#include <windows.h>

#include <cstring>
#else
#include <unistd.h>
#endif

namespace d88extract {
namespace {

#ifdef _WIN32
int openForWriting(const char* name) {
  const int fd = _open(name, _O_WRONLY | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  // Only a file on a disk is written: never a console, a port or a pipe, whatever its name.
  if (fd >= 0 && GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) != FILE_TYPE_DISK) {
    _close(fd);
    return -1;
  }
  return fd;
}
bool describe(int fd, FileIdentity* identity, bool* empty) {
  if (!identifyDescriptor(fd, identity)) return false;
  *empty = _filelengthi64(fd) == 0;
  return true;
}
bool truncateToEmpty(int fd) { return _chsize(fd, 0) == 0; }
long writeSome(int fd, const uint8_t* data, std::size_t size) {
  const unsigned chunk = size > static_cast<std::size_t>(std::numeric_limits<int>::max())
                             ? static_cast<unsigned>(std::numeric_limits<int>::max())
                             : static_cast<unsigned>(size);
  return _write(fd, data, chunk);
}
int closeDescriptor(int fd) { return _close(fd); }
#else
int openForWriting(const char* name) {
  // 0666 less the umask: the host's default permissions for a new file.
  constexpr mode_t kDefaultMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
  int fd;
  do {
    // O_NONBLOCK: a FIFO of that name must not stall the run waiting for a reader; it is
    // refused below, as is everything that is not a regular file.
    fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, kDefaultMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}
bool describe(int fd, FileIdentity* identity, bool* empty) {
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  identity->device = static_cast<uint64_t>(info.st_dev);
  identity->inode = static_cast<uint64_t>(info.st_ino);
  *empty = info.st_size == 0;
  return true;
}
bool truncateToEmpty(int fd) { return ftruncate(fd, 0) == 0; }
long writeSome(int fd, const uint8_t* data, std::size_t size) {
  return static_cast<long>(::write(fd, data, size));
}
int closeDescriptor(int fd) { return ::close(fd); }
#endif

}  // namespace

OutputFile::~OutputFile() {
  if (fd >= 0) closeDescriptor(fd);
}

bool OutputFile::open(const char* name, const FileIdentity* keep) {
  if (fd >= 0) close();
  // Opened without truncation: only once it is known not to be `keep` is it emptied.
  const int opened = openForWriting(name);
  if (opened < 0) return false;
  FileIdentity identity;
  bool empty = false;
  if (!describe(opened, &identity, &empty) || (keep != nullptr && identity == *keep)) {
    closeDescriptor(opened);
    return false;
  }
  // A file just created is empty already. Truncating it anyway is not free: ext4 takes a
  // truncation to zero for a file being replaced and writes its new data out on close.
  if (!empty && !truncateToEmpty(opened)) {
    closeDescriptor(opened);
    return false;
  }
  fd = opened;
  return true;
}

bool OutputFile::write(const uint8_t* data, std::size_t size) {
  if (fd < 0) return false;
  while (size > 0) {
    const long written = writeSome(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool OutputFile::close() {
  if (fd < 0) return false;
  const int result = closeDescriptor(fd);
  fd = -1;
  return result == 0;
}

}  // namespace d88extract
