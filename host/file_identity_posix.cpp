// Files told apart on POSIX: by device and inode, as fstat gives them.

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
