#ifndef D88EXTRACT_HOST_UNNAMED_FILE_POSIX_H_
#define D88EXTRACT_HOST_UNNAMED_FILE_POSIX_H_

// Files that have no name until they are linked into a folder (Linux's O_TMPFILE), where the
// host and the file system have them and this process can name them afterwards.
namespace d88extract {

// Opens a new, empty unnamed file for writing in the folder open on folderFd. Returns its
// descriptor, or -1 with errno set: EOPNOTSUPP when the host has none or cannot name them.
int openUnnamed(int folderFd);

// Whether errno after a failed openUnnamed means only that a named file is needed instead.
bool hasNoUnnamedFiles(int failure);

// Links the unnamed file open on fd under name in the folder open on folderFd, never over a
// name in use (EEXIST). Requires fd from openUnnamed. Returns 0, or -1 with errno set.
int linkUnnamed(int fd, int folderFd, const char* name);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_UNNAMED_FILE_POSIX_H_
