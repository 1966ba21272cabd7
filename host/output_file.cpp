// OutputFile, the file written in place: what the name holds is checked, emptied and written.
// The host's calls for it are in output_file_posix.cpp and output_file_windows.cpp.

#include "host/output_file.h"

#include <cerrno>

#include "host/output_descriptor.h"

namespace d88extract {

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
