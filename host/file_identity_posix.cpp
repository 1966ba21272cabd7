// Files told apart on POSIX: by device and inode, as fstat gives them.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "host/file_identity.h"

namespace d88extract {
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

bool identifyStream(std::FILE* stream, FileIdentity* out) {
  const int fd = fileno(stream);
  return fd >= 0 && identifyDescriptor(fd, out);
}

bool identifyPath(const char* path, FileIdentity* out) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
  identityOf(info, out);
  return true;
}

bool streamSharesStorage(std::FILE* stream, const FileIdentity& file) {
  const int fd = fileno(stream);
  // A descriptor open for reading only writes nothing: the image's own, where the stream's
  // descriptor was closed before the run opened the image.
  const int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return false;
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  FileIdentity identity;
  identityOf(info, &identity);
  if (identity == file) return true;
  // A write to the device under the file's file system writes over the file's blocks too.
  return S_ISBLK(info.st_mode) && static_cast<uint64_t>(info.st_rdev) == file.device;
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

}  // namespace d88extract
