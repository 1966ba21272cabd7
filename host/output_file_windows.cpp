// The Windows calls OutputFile is written through: a handle opened with the file system's own
// checks, then held as a C runtime descriptor.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <limits>

#include "host/output_descriptor.h"

namespace d88extract {

int openForWriting(const char* name) {
  // Refused before it is opened: a folder, a reparse point, a device.
  const DWORD attributes = GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return -1;
  }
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

long writeOnce(int fd, const uint8_t* data, std::size_t size) {
  const unsigned chunk = size > static_cast<std::size_t>(std::numeric_limits<int>::max())
                             ? static_cast<unsigned>(std::numeric_limits<int>::max())
                             : static_cast<unsigned>(size);
  return _write(fd, data, chunk);
}

int closeDescriptor(int fd) { return _close(fd); }

}  // namespace d88extract
