#include "host/file_identity.h"

#include <sys/stat.h>
#include <sys/types.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#endif

namespace d88extract {

bool KeptFiles::add(const FileIdentity& identity) {
  if (count == kMaxFiles) return false;
  files[count++] = identity;
  return true;
}

bool KeptFiles::contains(const FileIdentity& identity) const {
  for (int i = 0; i < count; ++i) {
    if (files[i] == identity) return true;
  }
  return false;
}

bool identifyStream(std::FILE* stream, FileIdentity* out) {
#ifdef _WIN32
  const int fd = _fileno(stream);
#else
  const int fd = fileno(stream);
#endif
  return fd >= 0 && identifyDescriptor(fd, out);
}

#ifdef _WIN32
bool identifyDescriptor(int fd, FileIdentity* out) {
  // st_ino means nothing on Windows; the volume serial and file index name a file.
  BY_HANDLE_FILE_INFORMATION info;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return false;
  out->device = info.dwVolumeSerialNumber;
  out->inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool describeDescriptor(int fd, FileIdentity* identity, bool* isRegular, bool* isEmpty) {
  // Only a file on a disk is regular: never a console, a port or a pipe, whatever its name.
  *isRegular = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
  if (!*isRegular) return true;
  if (!identifyDescriptor(fd, identity)) return false;
  *isEmpty = _filelengthi64(fd) == 0;
  return true;
}
#else
namespace {

void identityOf(const struct stat& info, FileIdentity* out) {
  out->device = static_cast<uint64_t>(info.st_dev);
  out->inode = static_cast<uint64_t>(info.st_ino);
}

}  // namespace

bool identifyDescriptor(int fd, FileIdentity* out) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  identityOf(info, out);
  return true;
}

bool describeDescriptor(int fd, FileIdentity* identity, bool* isRegular, bool* isEmpty) {
  // One fstat tells all three.
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  *isRegular = S_ISREG(info.st_mode);
  if (!*isRegular) return true;
  identityOf(info, identity);
  *isEmpty = info.st_size == 0;
  return true;
}
#endif

}  // namespace d88extract
