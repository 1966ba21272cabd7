// OutputFolder on POSIX: a descriptor of the folder, every name looked up at it.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <string>
#include <vector>

#include "host/default_modes_posix.h"
#include "host/interrupt_cleanup.h"
#include "host/last_error.h"
#include "host/output_file.h"
#include "host/temporary_name.h"

namespace d88extract {
namespace {

// Creates path and any parents missing, adding each folder created to *made, outermost first,
// and to chain; true when path is a folder afterwards (or something is there that the open
// will tell about).
bool createFolders(const std::string& path, int chain, std::vector<std::string>* made,
                   SystemError* error) {
  const auto create = [&path, chain, made]() {
    if (makeChainFolder(chain, AT_FDCWD, path) != 0) return errno == EEXIST;
    made->push_back(path);
    return true;
  };
  if (create()) return true;
  if (errno == ENOENT) {
    const std::size_t end = parentPathEnd(path, path.size());
    if (end > 0) {
      if (!createFolders(path.substr(0, end), chain, made, error)) return false;
      if (create()) return true;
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

// Whether the process whose id is process has ended: no process of that id is there to be
// signalled (one of another user's is there: EPERM).
bool hasEnded(uint64_t process) {
  if (process == 0 || process > static_cast<uint64_t>(std::numeric_limits<pid_t>::max())) {
    return true;  // no process has that id
  }
  return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

// Removes name, the temporary file of process in the folder open on folderFd, if it is a
// regular file and its run has ended.
void removeIfLeft(int folderFd, const char* name, uint64_t process) {
  struct stat info;
  if (fstatat(folderFd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return;
  if (hasEnded(process)) unlinkat(folderFd, name, 0);
}

}  // namespace

OutputFolder::~OutputFolder() { close(); }

bool OutputFolder::isOpen() const { return fd >= 0; }

void OutputFolder::close() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  known = false;
  held.clear();
  madeFolders.clear();
  releaseFolderChain(chain);
  chain = kNoFolderChain;
  if (madeAt >= 0) ::close(madeAt);
  madeAt = -1;
}

void OutputFolder::closeRemovingIfEmpty() {
  if (fd >= 0) ::close(fd);
  fd = -1;
  // A folder that holds anything fails to go (ENOTEMPTY), and so do those around it.
  for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder) {
    if (unlinkat(madeAt >= 0 ? madeAt : AT_FDCWD, folder->c_str(), AT_REMOVEDIR) != 0) break;
  }
  close();
}

bool OutputFolder::mayHold(const HostName& name) const {
  return !known || held.count(name.bytes) != 0;
}

void OutputFolder::survey() {
  known = false;
  held.clear();
  const int listed = openFolder(fd, ".", 0);
  if (listed < 0) return;
  DIR* folder = fdopendir(listed);
  if (folder == nullptr) {
    ::close(listed);
    return;
  }
  bool complete = true;
  errno = 0;
  while (const dirent* entry = readdir(folder)) {
    uint64_t process = 0;
    if (isTemporaryName(entry->d_name, &process)) {
      removeIfLeft(fd, entry->d_name, process);
    } else if (complete && held.size() < kMaxSurveyedNames) {
      held.insert(entry->d_name);
    } else {
      complete = false;
      held.clear();
    }
    errno = 0;
  }
  known = complete && errno == 0;
  if (!known) held.clear();
  closedir(folder);
}

bool OutputFolder::openCreating(const std::string& given, SystemError* error) {
  close();
  const std::string path = given.empty() ? std::string(".") : given;
  // What a failed open made goes again.
  chain = takeFolderChain();
  if (!createFolders(path, chain, &madeFolders, error)) {
    closeRemovingIfEmpty();
    return false;
  }
  // Folders are made outermost first, path last: any made means path was.
  const bool made = !madeFolders.empty();
  if (!made) {
    releaseFolderChain(chain);  // none of its own for an interrupt to remove
    chain = kNoFolderChain;
  }
  fd = openFolder(AT_FDCWD, path.c_str(), 0);
  if (fd < 0) {
    *error = lastError();
    closeRemovingIfEmpty();
    return false;
  }
  // One this run made holds nothing yet.
  if (made) {
    known = true;
  } else {
    survey();
  }
  return true;
}

bool OutputFolder::openChild(const OutputFolder& parent, const HostName& name, SystemError* error) {
  close();
  // The chain names the folder in a descriptor of its own, which outlives parent's.
  madeAt = fcntl(parent.fd, F_DUPFD_CLOEXEC, 0);
  if (madeAt < 0) {
    *error = lastError();
    return false;
  }
  chain = takeFolderChain();
  const bool made = makeChainFolder(chain, madeAt, name.bytes) == 0;
  if (made) {
    madeFolders.push_back(name.bytes);
  } else if (errno != EEXIST) {
    *error = lastError();
    close();
    return false;
  } else {
    close();  // there before: nothing of it to remove
  }
  fd = openFolder(parent.fd, name.bytes.c_str(), O_NOFOLLOW);
  if (fd < 0) {
    // A symbolic link fails as one, whatever O_DIRECTORY makes of it.
    struct stat info;
    const bool link = fstatat(parent.fd, name.bytes.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISLNK(info.st_mode);
    *error = link ? SystemError{ELOOP} : lastError();
    closeRemovingIfEmpty();
    return false;
  }
  if (made) {
    known = true;
  } else {
    survey();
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
