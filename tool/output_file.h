#ifndef D88EXTRACT_TOOL_OUTPUT_FILE_H_
#define D88EXTRACT_TOOL_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>

#include "image/image_file.h"

namespace d88extract {

// A file of the current directory being written in binary, replacing what it held.
class OutputFile {
 public:
  OutputFile() = default;
  // Closes the file if it is still open.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens name for writing, creating it with the host's default permissions if it does not
  // exist, and then empties it, unless it turns out to be the file `keep` (when keep is not
  // null): the identity is checked on the file as opened, before anything is truncated, so the
  // file `keep` is never changed. Returns false, holding no file, when the file cannot be
  // opened, is not a regular file (a FIFO, a device; never waiting on one), its identity cannot
  // be told, or it is `keep`; on Windows also when name is one Windows takes for a device (CON,
  // NUL, COM1, ...).
  bool open(const char* name, const FileIdentity* keep);

  // Writes size bytes of data at the end of the file. Returns false if not all were written.
  bool write(const uint8_t* data, std::size_t size);

  // Closes the file. Returns false if no file was open or closing it failed.
  bool close();

 private:
  int fd = -1;
};

}  // namespace d88extract

#endif  // D88EXTRACT_TOOL_OUTPUT_FILE_H_
