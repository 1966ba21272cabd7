#ifndef D88EXTRACT_D88EXTRACT_RUN_H_
#define D88EXTRACT_D88EXTRACT_RUN_H_

#include <cstdint>
#include <cstdio>

#include "core/layout.h"
#include "host/file_identity.h"
#include "image/d88_image.h"

namespace d88extract {

// d88extract's state for one run: its reader, directory and file buffers and the files it must
// not write. main owns one with static lifetime, so the image stays open until the program
// ends; tests and fuzzers make a fresh one per run. About 400 KiB: not for the stack.
class Extractor {
 public:
  Extractor() = default;
  Extractor(const Extractor&) = delete;
  Extractor& operator=(const Extractor&) = delete;

  // One run on argv (argc entries, argv[0] the program name as invoked): opens the image
  // argv[1], prints a listing line per directory entry of its first disk to out and writes each
  // readable file to the current directory, but for the image itself and the files out and err
  // write to. Usage and open failures go to err; an image that out or err writes into is
  // taken as one that cannot be opened, and nothing is written. Returns the exit status: 1 for
  // a wrong argument count or an image that cannot be opened, else 0, whatever writes failed.
  int run(int argc, char** argv, std::FILE* out, std::FILE* err);

  // Reads skip + size bytes from sector (c, h, r, n) of track index `track` of the image the
  // run opened and writes all but the first skip of them to the file name in the current
  // directory (core/extract.h's extractFile). Returns true when a file was written in full.
  bool extractFile(const char* name, int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                   int32_t skip, int32_t size);

 private:
  D88Image reader;
  KeptFiles streams;  // the files the run's standard output and standard error write to
  uint8_t directoryBuffer[kDirectorySize] = {};
  uint8_t fileBuffer[kFileBufferSize] = {};
};

}  // namespace d88extract

#endif  // D88EXTRACT_D88EXTRACT_RUN_H_
