// OutputFolder on POSIX: a descriptor of the folder, every name looked up at it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/default_modes_posix.h"
#include "host/last_error.h"
#include "host/output_file.h"

namespace d88extract {
namespace {

// Creates path and any parents missing; true when path is a folder afterwards (or something
// is there that the open will tell about).
bool createFolders(const std::string& path, SystemError* error) {
  if (mkdir(path.c_str(), kDefaultFolderMode) == 0 || errno == EEXIST) return true;
  if (errno == ENOENT) {
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') --end;
    while (end > 0 && path[end - 1] != '/') --end;
    while (end > 1 && path[end - 1] == '/') --end;
    if (end > 0) {
      if (!createFolders(path.substr(0, end), error)) return false;
      if (mkdir(path.c_str(), kDefaultFolderMode) == 0 || errno == EEXIST) return true;
    }
  }
  *error = lastError();
  return false;
}

int openFolder(int at, const char* name, int extraFlags) {
  int fd;
  do {
    fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY | extraFlags);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

OutputFolder::~OutputFolder() { close(); }

bool OutputFolder::isOpen() const { return fd >= 0; }

void OutputFolder::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool OutputFolder::openCreating(const std::string& given, SystemError* error) {
  close();
  const std::string path = given.empty() ? std::string(".") : given;
  if (!createFolders(path, error)) return false;
  fd = openFolder(AT_FDCWD, path.c_str(), 0);
  if (fd < 0) {
    *error = lastError();
    return false;
  }
  return true;
}

bool OutputFolder::openChild(const OutputFolder& parent, const HostName& name, SystemError* error) {
  close();
  if (mkdirat(parent.fd, name.bytes.c_str(), kDefaultFolderMode) != 0 && errno != EEXIST) {
    *error = lastError();
    return false;
  }
  fd = openFolder(parent.fd, name.bytes.c_str(), O_NOFOLLOW);
  if (fd < 0) {
    // A symbolic link fails as one, whatever O_DIRECTORY makes of it.
    struct stat info;
    const bool link = fstatat(parent.fd, name.bytes.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(info.st_mode);
    *error = link ? SystemError{ELOOP} : lastError();
    return false;
  }
  return true;
}

bool OutputFolder::lookUp(const HostName& name, NameLookup* out, SystemError* error) const {
  *out = NameLookup();
  struct stat info;
  if (fstatat(fd, name.bytes.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    *error = lastError();
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    out->kind = NameLookup::Kind::kOther;
    return true;
  }
  out->kind = NameLookup::Kind::kRegularFile;
  out->identity.device = static_cast<uint64_t>(info.st_dev);
  out->identity.inode = static_cast<uint64_t>(info.st_ino);
  out->writable = faccessat(fd, name.bytes.c_str(), W_OK, AT_EACCESS) == 0;
  return true;
}

}  // namespace d88extract
