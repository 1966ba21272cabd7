// StagedFile on POSIX: an unnamed file (O_TMPFILE) where the host and the file system have
// them, linked under its name once complete; else a file under a temporary name, renamed.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/default_modes_posix.h"
#include "host/interrupt_cleanup.h"
#include "host/last_error.h"
#include "host/link_without_replacing_posix.h"
#include "host/output_file.h"
#include "host/temporary_name.h"
#include "host/unnamed_file_posix.h"

namespace d88extract {
namespace {

// A temporary name of this process, whose id is asked for once.
std::string newTemporaryName() {
  static const unsigned process = static_cast<unsigned>(getpid());
  return temporaryName(process);
}

}  // namespace

int linkWithoutReplacing(int folderFd, const char* from, const char* to) {
  const int linked = linkat(folderFd, from, folderFd, to, 0);
  if (linked == 0) unlinkat(folderFd, from, 0);
  return linked;
}

StagedFile::~StagedFile() { discard(); }

bool StagedFile::create(const OutputFolder& in, SystemError* error, bool mayBeUnnamed) {
  discard();
  folderFd = in.fd;
  if (mayBeUnnamed) {
    fd = openUnnamed(folderFd);
    if (fd >= 0) return true;
    if (!hasNoUnnamedFiles(errno)) {
      *error = lastError();
      return false;
    }
  }
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    const std::string name = newTemporaryName();
    // Armed before the name can exist: an interrupt between the two finds it either way.
    armRemoval(folderFd, name);
    int opened;
    do {
      opened =
          openat(folderFd, name.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, kDefaultFileMode);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
      disarmRemoval();
      if (errno == EEXIST) continue;
      *error = lastError();
      return false;
    }
    fd = opened;
    temporary = name;
    return true;
  }
  *error = SystemError{EEXIST};
  return false;
}

bool StagedFile::write(const uint8_t* data, std::size_t size, SystemError* error) {
  if (fd < 0) {
    *error = SystemError{EBADF};
    return false;
  }
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      *error = written == 0 ? SystemError{ENOSPC} : lastError();
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

StagedFile::Placed StagedFile::place(const HostName& name, bool replace, SystemError* error) {
  if (fd < 0 && temporary.empty()) {
    *error = SystemError{EBADF};
    return Placed::kFailed;
  }
  const char* target = name.bytes.c_str();
  if (temporary.empty() && !replace) {
    // An unnamed file: a link never replaces what is there.
    if (linkUnnamed(fd, folderFd, target) == 0) {
      const bool closed = ::close(fd) == 0;
      fd = -1;
      if (closed) return Placed::kPlaced;
      *error = lastError();
      unlinkat(folderFd, target, 0);  // the name held nothing before
      return Placed::kFailed;
    }
    if (errno == EEXIST) return Placed::kExists;
    *error = lastError();
    discard();
    return Placed::kFailed;
  }
  if (temporary.empty()) {
    // To replace what is there, a name of its own first, then a rename over the other. The
    // name is armed for removal before it exists, so that an interrupt finds it either way.
    for (int attempt = 0; attempt < kTemporaryAttempts && temporary.empty(); ++attempt) {
      const std::string candidate = newTemporaryName();
      armRemoval(folderFd, candidate);
      if (linkUnnamed(fd, folderFd, candidate.c_str()) == 0) {
        temporary = candidate;
      } else if (errno != EEXIST) {
        *error = lastError();
        disarmRemoval();
        discard();
        return Placed::kFailed;
      }
    }
    if (temporary.empty()) {
      *error = SystemError{EEXIST};
      disarmRemoval();
      discard();
      return Placed::kFailed;
    }
  }
  if (fd >= 0) {
    const bool closed = ::close(fd) == 0;
    fd = -1;
    if (!closed) {
      *error = lastError();
      discard();
      return Placed::kFailed;
    }
  }
  int placed = -1;
  if (replace) {
    placed = renameat(folderFd, temporary.c_str(), folderFd, target);
  } else {
#ifdef RENAME_NOREPLACE
    placed = renameat2(folderFd, temporary.c_str(), folderFd, target, RENAME_NOREPLACE);
#else
    errno = EINVAL;
#endif
    if (placed != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without the flag: a hard link is never made over a name either.
      placed = linkWithoutReplacing(folderFd, temporary.c_str(), target);
    }
    if (placed != 0 && errno == EEXIST) return Placed::kExists;
  }
  if (placed != 0) {
    *error = lastError();
    discard();
    return Placed::kFailed;
  }
  disarmRemoval();
  temporary.clear();
  return Placed::kPlaced;
}

void StagedFile::discard() {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
  if (!temporary.empty()) {
    unlinkat(folderFd, temporary.c_str(), 0);
    disarmRemoval();
    temporary.clear();
  }
}

}  // namespace d88extract
