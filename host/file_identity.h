#ifndef D88EXTRACT_HOST_FILE_IDENTITY_H_
#define D88EXTRACT_HOST_FILE_IDENTITY_H_

#include <cstdint>
#include <cstdio>

#include "image/byte_source.h"  // FileIdentity, which the reader reports too

namespace d88extract {

// Stores the identity of the file open on descriptor fd in *out. Returns false when the host
// cannot tell it.
bool identifyDescriptor(int fd, FileIdentity* out);

// Stores the identity of the file that stream writes to or reads from in *out. Returns false
// when the host cannot tell it.
bool identifyStream(std::FILE* stream, FileIdentity* out);

// Stores the identity of the file at path in *out without reading it (a pipe under the name
// keeps its bytes). Returns false when there is no such file or the host cannot tell it.
bool identifyPath(const char* path, FileIdentity* out);

// Whether what stream writes to is the file whose identity is file or shares its storage: that
// file under any name, or (POSIX) the block device that holds its file system. False when the
// stream writes nowhere (a descriptor open for reading only) or the host cannot tell.
bool streamSharesStorage(std::FILE* stream, const FileIdentity& file);

// A few files that must not be written: at most kMaxFiles identities.
class KeptFiles {
 public:
  static constexpr int kMaxFiles = 4;
  // Adds identity. Returns false, adding nothing, when kMaxFiles are held already.
  bool add(const FileIdentity& identity);
  // Whether identity is one of those added.
  bool contains(const FileIdentity& identity) const;

 private:
  FileIdentity files[kMaxFiles];
  int count = 0;
};

// The files that out and err write to, those of the two the host can tell: what a run's output
// file must never be.
KeptFiles filesOfStreams(std::FILE* out, std::FILE* err);

// What the host tells of the file open on descriptor fd: its identity, whether it is a regular
// file (on Windows, a file on a disk) and whether it is empty. Returns false when it cannot be
// told.
bool describeDescriptor(int fd, FileIdentity* identity, bool* isRegular, bool* isEmpty);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_FILE_IDENTITY_H_
