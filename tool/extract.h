#ifndef D88EXTRACT_TOOL_EXTRACT_H_
#define D88EXTRACT_TOOL_EXTRACT_H_

#include <cstdint>

namespace d88extract {

// Tells whether name can be written as a file of the current directory without naming any
// other place: not empty, no '/', '\\' or ':', and not made of dots alone.
bool isPlainFileName(const char* name);

// Copies one file out of the tool's image: reads skip + size bytes of consecutive sectors from
// sector (c, h, r, n) of track index `track`, and writes all but the first skip of them to the
// file `name` in the current directory, replacing what it held. A file that reads only in part
// is written as far as it reads. Returns true when the file was written in full, as far as it
// read; false, with no file created or changed, when size or skip + size is 0 or less, skip is
// negative, nothing could be read, the name is not a plain file name, or it names the image
// itself; false also when the file cannot be created, or a write or the close fails.
bool extractFile(const char* name, int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                 int32_t skip, int32_t size);

}  // namespace d88extract

#endif  // D88EXTRACT_TOOL_EXTRACT_H_
