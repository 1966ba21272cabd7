#ifndef D88EXTRACT_HOST_FILE_KIND_H_
#define D88EXTRACT_HOST_FILE_KIND_H_

namespace d88extract {

// Whether path names a file that gives the same bytes when opened again: a regular file or a
// block device (following symbolic links), not a pipe, a socket, a character device or a
// directory. False when path cannot be looked at.
bool readsTheSameAgain(const char* path);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_FILE_KIND_H_
