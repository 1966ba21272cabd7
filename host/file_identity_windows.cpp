// Files told apart on Windows: by volume serial number and file index (st_ino means nothing
// there).

#include <io.h>
#include <windows.h>

#include "host/file_identity.h"

namespace d88extract {

bool identifyDescriptor(int fd, FileIdentity* out) {
  BY_HANDLE_FILE_INFORMATION info;
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return false;
  out->device = info.dwVolumeSerialNumber;
  out->inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

bool identifyStream(std::FILE* stream, FileIdentity* out) {
  const int fd = _fileno(stream);
  return fd >= 0 && identifyDescriptor(fd, out);
}

bool identifyPath(const char* path, FileIdentity* out) {
  // Opened as the reader opens an image; a file of no identity (a console) tells none.
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  const bool told = identifyStream(file, out);
  std::fclose(file);
  return told;
}

bool streamSharesStorage(std::FILE* stream, const FileIdentity& file) {
  FileIdentity identity;
  return identifyStream(stream, &identity) && identity == file;
}

bool describeDescriptor(int fd, FileIdentity* identity, bool* isRegular, bool* isEmpty) {
  // Only a file on a disk is regular: never a console, a port or a pipe, whatever its name.
  *isRegular = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd))) == FILE_TYPE_DISK;
  if (!*isRegular) return true;
  if (!identifyDescriptor(fd, identity)) return false;
  *isEmpty = _filelengthi64(fd) == 0;
  return true;
}

}  // namespace d88extract
