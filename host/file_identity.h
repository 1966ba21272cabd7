#ifndef D88EXTRACT_HOST_FILE_IDENTITY_H_
#define D88EXTRACT_HOST_FILE_IDENTITY_H_

#include <cstdint>

namespace d88extract {

// Which file an open descriptor refers to, as the host tells files apart: device and inode
// (volume and file index on Windows).
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// Stores the identity of the file open on descriptor fd in *out. Returns false when the host
// cannot tell it.
bool identifyDescriptor(int fd, FileIdentity* out);

// What the host tells of the file open on descriptor fd: its identity, whether it is a regular
// file (on Windows, a file on a disk) and whether it is empty. Returns false when it cannot be
// told.
bool describeDescriptor(int fd, FileIdentity* identity, bool* isRegular, bool* isEmpty);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_FILE_IDENTITY_H_
