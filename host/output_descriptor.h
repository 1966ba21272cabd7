#ifndef D88EXTRACT_HOST_OUTPUT_DESCRIPTOR_H_
#define D88EXTRACT_HOST_OUTPUT_DESCRIPTOR_H_

#include <cstddef>
#include <cstdint>

// The host's calls on the descriptor an OutputFile is written through, defined once per
// platform (output_file_posix.cpp, output_file_windows.cpp). Failures set errno.
namespace d88extract {

// Opens name for writing as it is, creating it when missing. Returns -1, having opened
// nothing, for a symbolic link (on Windows any reparse point) and for anything there that is no
// regular file, refused before it is opened.
int openForWriting(const char* name);

// Empties the file open on fd. Returns false when that fails.
bool truncateToEmpty(int fd);

// One write call of at most size bytes. Returns the bytes it took, or -1.
long writeOnce(int fd, const uint8_t* data, std::size_t size);

// Closes fd. Returns 0, or -1 when closing failed.
int closeDescriptor(int fd);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_OUTPUT_DESCRIPTOR_H_
