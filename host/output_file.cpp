#include "host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace d88extract {
namespace {

// Where temporary files are named: a dot (hidden on Unix), more than eight bytes in all.
constexpr char kTemporaryPrefix[] = ".d88-partial-";
// How many temporary names are tried before giving up, should others hold them.
constexpr int kTemporaryAttempts = 100;
// Tells temporary names of one process apart.
std::atomic<unsigned> temporaryCounter{0};

#ifdef _WIN32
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
// One write call of at most size bytes: returns the bytes it took, or -1.
long writeOnce(int fd, const uint8_t* data, std::size_t size) {
  const unsigned chunk = size > static_cast<std::size_t>(std::numeric_limits<int>::max())
                             ? static_cast<unsigned>(std::numeric_limits<int>::max())
                             : static_cast<unsigned>(size);
  return _write(fd, data, chunk);
}
int closeDescriptor(int fd) { return _close(fd); }
#else
// 0666 less the umask: the host's default permissions for a new file; 0777 for a folder.
constexpr mode_t kDefaultFileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
constexpr mode_t kDefaultFolderMode = S_IRWXU | S_IRWXG | S_IRWXO;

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
#endif

// The temporary file a signal removes: its folder and name, published whole before `armed`
// is set, so that the handler reads only a name written in full.
#ifdef _WIN32
constexpr std::size_t kMaxTemporaryPath = 32768;
wchar_t pendingTemporary[kMaxTemporaryPath];
#else
constexpr std::size_t kMaxTemporaryName = 64;
char pendingTemporary[kMaxTemporaryName];
volatile std::sig_atomic_t pendingFolder = -1;
#endif
volatile std::sig_atomic_t pendingArmed = 0;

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

#ifdef _WIN32

namespace {

SystemError lastError() { return SystemError{static_cast<int>(GetLastError())}; }

// The name in the code page it is meant in, as UTF-16; false if it does not convert.
bool toWide(const std::string& bytes, bool utf8, std::wstring* out) {
  out->clear();
  if (bytes.empty()) return true;
  const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
  const int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                                         static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return false;
  out->resize(static_cast<std::size_t>(length));
  return MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(),
                             static_cast<int>(bytes.size()), out->data(), length) == length;
}

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The path of the folder that holds path, empty when it has none.
std::wstring parentOf(const std::wstring& path) {
  std::size_t end = path.size();
  while (end > 0 && isSeparator(path[end - 1])) --end;
  while (end > 0 && !isSeparator(path[end - 1])) --end;
  while (end > 1 && isSeparator(path[end - 1])) --end;
  return path.substr(0, end);
}

// Creates path and any parents missing; true when path is a folder afterwards.
bool createFolders(const std::wstring& path, SystemError* error) {
  if (isFolder(path) || CreateDirectoryW(path.c_str(), nullptr)) return true;
  DWORD failure = GetLastError();
  const std::wstring parent = parentOf(path);
  if (failure == ERROR_PATH_NOT_FOUND && !parent.empty() && parent.size() < path.size()) {
    if (!createFolders(parent, error)) return false;
    if (CreateDirectoryW(path.c_str(), nullptr)) return true;
    failure = GetLastError();
  }
  if (failure == ERROR_ALREADY_EXISTS) {
    if (isFolder(path)) return true;
    failure = ERROR_DIRECTORY;
  }
  *error = SystemError{static_cast<int>(failure)};
  return false;
}

BOOL WINAPI removePendingOnControl(DWORD) {
  if (pendingArmed) DeleteFileW(pendingTemporary);
  return FALSE;  // and on to the default handler, which ends the process
}

}  // namespace

std::string systemErrorText(SystemError error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error.code), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string out;
  if (length > 0 && text != nullptr) out.assign(text, length);
  if (text != nullptr) LocalFree(text);
  while (!out.empty() &&
         (out.back() == '\n' || out.back() == '\r' || out.back() == ' ' || out.back() == '.')) {
    out.pop_back();
  }
  if (out.empty()) out = "error " + std::to_string(error.code);
  return out;
}

SystemError permissionDenied() { return SystemError{ERROR_ACCESS_DENIED}; }

OutputFolder::~OutputFolder() = default;

bool OutputFolder::isOpen() const { return opened; }

void OutputFolder::close() {
  opened = false;
  path.clear();
}

bool OutputFolder::openCreating(const std::string& given, SystemError* error) {
  opened = false;
  std::wstring wide;
  if (!toWide(given.empty() ? std::string(".") : given, false, &wide)) {
    *error = SystemError{ERROR_NO_UNICODE_TRANSLATION};
    return false;
  }
  if (!createFolders(wide, error)) return false;
  path = wide;
  if (!isSeparator(path.back())) path.push_back(L'\\');
  opened = true;
  return true;
}

bool OutputFolder::openChild(const OutputFolder& parent, const HostName& name, SystemError* error) {
  opened = false;
  std::wstring wide;
  if (!toWide(name.bytes, name.utf8, &wide)) {
    *error = SystemError{ERROR_NO_UNICODE_TRANSLATION};
    return false;
  }
  const std::wstring child = parent.path + wide;
  if (!CreateDirectoryW(child.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    *error = lastError();
    return false;
  }
  const DWORD attributes = GetFileAttributesW(child.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    *error = lastError();
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    *error = SystemError{ERROR_CANT_ACCESS_FILE};
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    *error = SystemError{ERROR_DIRECTORY};
    return false;
  }
  path = child + L"\\";
  opened = true;
  return true;
}

bool OutputFolder::lookUp(const HostName& name, NameLookup* out, SystemError* error) const {
  std::wstring wide;
  if (!toWide(name.bytes, name.utf8, &wide)) {
    *error = SystemError{ERROR_NO_UNICODE_TRANSLATION};
    return false;
  }
  const std::wstring full = path + wide;
  *out = NameLookup();
  const DWORD attributes = GetFileAttributesW(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD failure = GetLastError();
    if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND) return true;
    *error = SystemError{static_cast<int>(failure)};
    return false;
  }
  if ((attributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) != 0) {
    out->kind = NameLookup::Kind::kOther;
    return true;
  }
  // Opened for no access at all, the reparse point itself if it became one: only to tell
  // which file it is.
  HANDLE handle = CreateFileW(
      full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    *error = lastError();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool known =
      GetFileInformationByHandle(handle, &info) != 0 && GetFileType(handle) == FILE_TYPE_DISK;
  if (!known) *error = lastError();
  CloseHandle(handle);
  if (!known) return false;
  if ((info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    out->kind = NameLookup::Kind::kOther;
    return true;
  }
  out->kind = NameLookup::Kind::kRegularFile;
  out->identity.device = info.dwVolumeSerialNumber;
  out->identity.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  out->writable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
  return true;
}

StagedFile::~StagedFile() { discard(); }

bool StagedFile::create(const OutputFolder& in, SystemError* error, bool) {
  discard();
  const unsigned process = static_cast<unsigned>(GetCurrentProcessId());
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "%u-%u", process, temporaryCounter++);
    std::wstring name;
    toWide(std::string(kTemporaryPrefix) + suffix, false, &name);
    const std::wstring full = in.path + name;
    // FILE_SHARE_DELETE: an interrupt may remove it while it is being written.
    HANDLE opened = CreateFileW(full.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      *error = lastError();
      return false;
    }
    handle = opened;
    folder = in.path;
    temporary = full;
    if (full.size() < kMaxTemporaryPath) {
      pendingArmed = 0;
      std::memcpy(pendingTemporary, full.c_str(), (full.size() + 1) * sizeof(wchar_t));
      pendingArmed = 1;
    }
    return true;
  }
  *error = SystemError{ERROR_FILE_EXISTS};
  return false;
}

bool StagedFile::write(const uint8_t* data, std::size_t size, SystemError* error) {
  if (handle == nullptr) {
    *error = SystemError{ERROR_INVALID_HANDLE};
    return false;
  }
  constexpr std::size_t kMaxChunk = 1u << 30;
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(size > kMaxChunk ? kMaxChunk : size);
    DWORD written = 0;
    if (!WriteFile(static_cast<HANDLE>(handle), data, chunk, &written, nullptr) || written == 0) {
      *error = written == 0 && GetLastError() == ERROR_SUCCESS ? SystemError{ERROR_DISK_FULL}
                                                               : lastError();
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

StagedFile::Placed StagedFile::place(const HostName& name, bool replace, SystemError* error) {
  if (temporary.empty()) {
    *error = SystemError{ERROR_INVALID_HANDLE};
    return Placed::kFailed;
  }
  if (handle != nullptr) {
    const bool closed = CloseHandle(static_cast<HANDLE>(handle)) != 0;
    handle = nullptr;
    if (!closed) {
      *error = lastError();
      discard();
      return Placed::kFailed;
    }
  }
  std::wstring wide;
  if (!toWide(name.bytes, name.utf8, &wide)) {
    *error = SystemError{ERROR_NO_UNICODE_TRANSLATION};
    discard();
    return Placed::kFailed;
  }
  if (!MoveFileExW(temporary.c_str(), (folder + wide).c_str(),
                   replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
    const DWORD failure = GetLastError();
    if (!replace && (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS)) {
      return Placed::kExists;
    }
    *error = SystemError{static_cast<int>(failure)};
    discard();
    return Placed::kFailed;
  }
  pendingArmed = 0;
  temporary.clear();
  return Placed::kPlaced;
}

void StagedFile::discard() {
  if (handle != nullptr) {
    CloseHandle(static_cast<HANDLE>(handle));
    handle = nullptr;
  }
  if (!temporary.empty()) {
    DeleteFileW(temporary.c_str());
    pendingArmed = 0;
    temporary.clear();
  }
}

void removeTemporaryFileOnInterrupt() { SetConsoleCtrlHandler(removePendingOnControl, TRUE); }

#else  // not _WIN32

namespace {

SystemError lastError() { return SystemError{errno}; }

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

void removePendingOnSignal(int signal) {
  if (pendingArmed) unlinkat(pendingFolder, pendingTemporary, 0);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

std::string systemErrorText(SystemError error) { return std::strerror(error.code); }

SystemError permissionDenied() { return SystemError{EACCES}; }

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

namespace {

// How an unnamed file (O_TMPFILE) gets a name here, found out once per process: by its
// descriptor (Linux 6.10 on, or with CAP_DAC_READ_SEARCH), through /proc, or not at all.
enum class LinkWay { kUnknown, kByDescriptor, kThroughProc, kNone };
LinkWay linkWay = LinkWay::kUnknown;

int linkDescriptor(LinkWay way, int fd, int folderFd, const char* name) {
  if (way == LinkWay::kByDescriptor) return linkat(fd, "", folderFd, name, AT_EMPTY_PATH);
  char path[sizeof "/proc/self/fd/" + 16];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  return linkat(AT_FDCWD, path, folderFd, name, AT_SYMLINK_FOLLOW);
}

// A name for a temporary file, unique in the process; another process may hold it already.
std::string temporaryName() {
  char name[kMaxTemporaryName];
  std::snprintf(name, sizeof name, "%s%u-%u", kTemporaryPrefix, static_cast<unsigned>(getpid()),
                temporaryCounter++);
  return name;
}

// Publishes the temporary name a signal removes, or none.
void armRemoval(int folderFd, const std::string& name) {
  pendingArmed = 0;
  if (name.empty() || name.size() >= kMaxTemporaryName) return;
  std::memcpy(pendingTemporary, name.c_str(), name.size() + 1);
  pendingFolder = folderFd;
  pendingArmed = 1;
}

// Opens an unnamed file in folderFd; -1 when the host or the file system has none, or when
// they cannot be named afterwards (then errno is EOPNOTSUPP).
int openUnnamed(int folderFd) {
#ifdef O_TMPFILE
  if (linkWay == LinkWay::kNone) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int flags = O_TMPFILE | O_WRONLY | O_CLOEXEC | O_NOCTTY;
  int fd;
  do {
    fd = openat(folderFd, ".", flags, kDefaultFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0 || linkWay != LinkWay::kUnknown) return fd;
  // Found out once, on an empty unnamed file of its own, linked and unlinked at once.
  const int probe = openat(folderFd, ".", flags, kDefaultFileMode);
  const std::string name = temporaryName();
  for (const LinkWay way : {LinkWay::kByDescriptor, LinkWay::kThroughProc}) {
    if (probe >= 0 && linkDescriptor(way, probe, folderFd, name.c_str()) == 0) {
      unlinkat(folderFd, name.c_str(), 0);
      linkWay = way;
      break;
    }
  }
  if (probe >= 0) ::close(probe);
  if (linkWay == LinkWay::kUnknown) linkWay = LinkWay::kNone;
  if (linkWay == LinkWay::kNone) {
    ::close(fd);
    errno = EOPNOTSUPP;
    return -1;
  }
  return fd;
#else
  (void)folderFd;
  errno = EOPNOTSUPP;
  return -1;
#endif
}

// Whether a failure of openUnnamed means only that a named temporary file is needed.
bool hasNoUnnamedFiles(int failure) {
  return failure == EOPNOTSUPP || failure == EISDIR || failure == EINVAL;
}

}  // namespace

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
    const std::string name = temporaryName();
    int opened;
    do {
      opened =
          openat(folderFd, name.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, kDefaultFileMode);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0) {
      if (errno == EEXIST) continue;
      *error = lastError();
      return false;
    }
    fd = opened;
    temporary = name;
    armRemoval(folderFd, temporary);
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
  if (temporary.empty()) {
    // An unnamed file: a link never replaces what is there.
    if (linkDescriptor(linkWay, fd, folderFd, target) == 0) {
      const bool closed = ::close(fd) == 0;
      fd = -1;
      if (closed) return Placed::kPlaced;
      *error = lastError();
      unlinkat(folderFd, target, 0);  // the name held nothing before
      return Placed::kFailed;
    }
    if (errno == EEXIST && !replace) return Placed::kExists;
    if (errno != EEXIST) {
      *error = lastError();
      discard();
      return Placed::kFailed;
    }
    // To replace what is there, a name of its own first, then a rename over the other.
    for (int attempt = 0; attempt < kTemporaryAttempts && temporary.empty(); ++attempt) {
      const std::string candidate = temporaryName();
      if (linkDescriptor(linkWay, fd, folderFd, candidate.c_str()) == 0) {
        temporary = candidate;
      } else if (errno != EEXIST) {
        *error = lastError();
        discard();
        return Placed::kFailed;
      }
    }
    if (temporary.empty()) {
      *error = SystemError{EEXIST};
      discard();
      return Placed::kFailed;
    }
    armRemoval(folderFd, temporary);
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
      placed = linkat(folderFd, temporary.c_str(), folderFd, target, 0);
      if (placed == 0) unlinkat(folderFd, temporary.c_str(), 0);
    }
    if (placed != 0 && errno == EEXIST) return Placed::kExists;
  }
  if (placed != 0) {
    *error = lastError();
    discard();
    return Placed::kFailed;
  }
  pendingArmed = 0;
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
    pendingArmed = 0;
    temporary.clear();
  }
}

void removeTemporaryFileOnInterrupt() {
  for (const int signal : {SIGINT, SIGHUP, SIGTERM}) {
    // A signal the run was started to ignore stays ignored.
    if (std::signal(signal, removePendingOnSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
}

#endif  // _WIN32

}  // namespace d88extract
