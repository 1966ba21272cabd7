#ifndef D88EXTRACT_HOST_OUTPUT_FILE_H_
#define D88EXTRACT_HOST_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>

#include "host/file_identity.h"

namespace d88extract {

// Whether the host takes some names for devices in every folder, as Windows does CON or NUL.
#ifdef _WIN32
constexpr bool kHostReservesDeviceNames = true;
#else
constexpr bool kHostReservesDeviceNames = false;
#endif

// A file of the current directory being written in binary, replacing what it held.
class OutputFile {
 public:
  OutputFile() = default;
  // Closes the file if it is still open.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens name for writing, creating it with the host's default permissions if need be, and
  // empties it. Returns false, holding no file and having changed none, when it cannot be
  // opened, is a symbolic link (to anything, or dangling; on Windows any reparse point), is no
  // regular file (never waiting on a FIFO), or is one of `keep`. A hard link is a regular file
  // like any other, and is emptied and written.
  bool open(const char* name, const KeptFiles& keep);

  // Writes size bytes of data at the end of the file. Returns false if not all were written
  // (a full disk, a file size limit).
  bool write(const uint8_t* data, std::size_t size);

  // Closes the file. Returns false if no file was open or closing it failed.
  bool close();

 private:
  int fd = -1;
};

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_OUTPUT_FILE_H_
