#include "host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <limits>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace d88extract {
namespace {

#ifdef _WIN32
int openForWriting(const char* name) {
  // The reparse point itself is opened, not what it leads to, and then refused: a symbolic
  // link or junction is never followed.
  HANDLE handle =
      CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    CloseHandle(handle);
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}
bool truncateToEmpty(int fd) { return _chsize(fd, 0) == 0; }
// One write call of at most size bytes: returns the bytes it took, or -1.
long writeOnce(int fd, const uint8_t* data, std::size_t size) {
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
    // refused below, as is everything that is not a regular file. O_NOFOLLOW: a symbolic link
    // fails to open (ELOOP), whatever it leads to, so no file elsewhere is written or created.
    fd = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, kDefaultMode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}
bool truncateToEmpty(int fd) { return ftruncate(fd, 0) == 0; }
long writeOnce(int fd, const uint8_t* data, std::size_t size) {
  return static_cast<long>(::write(fd, data, size));
}
int closeDescriptor(int fd) { return ::close(fd); }
#endif

}  // namespace

OutputFile::~OutputFile() {
  if (fd >= 0) closeDescriptor(fd);
}

bool OutputFile::open(const char* name, const KeptFiles& keep) {
  if (fd >= 0) close();
  // Opened without truncation: only once it is known not to be `keep` is it emptied.
  const int opened = openForWriting(name);
  if (opened < 0) return false;
  FileIdentity identity;
  bool regular = false;
  bool empty = false;
  if (!describeDescriptor(opened, &identity, &regular, &empty) || !regular ||
      keep.contains(identity)) {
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
    const long written = writeOnce(fd, data, size);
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
