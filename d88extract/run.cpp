#include "d88extract/run.h"

#include <initializer_list>

#include "host/file_identity.h"
#include "image/d88_image.h"
#include "core/directory.h"
#include "core/extract.h"
#include "core/layout.h"

namespace d88extract {
namespace {

D88Image reader;
// The files the last run's standard output and standard error write to.
KeptFiles streams;
uint8_t directoryBuffer[kDirectorySize];
uint8_t fileBuffer[kFileBufferSize];

// "ファイルをオープンできません.\n" in Shift_JIS, byte for byte on every host.
constexpr char kOpenFailureMessage[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1\x2E\x0A";

}  // namespace

bool extractFile(const char* name, int32_t track, int32_t c, int32_t h, int32_t r, int32_t n,
                 int32_t skip, int32_t size) {
  return extractFile(reader, streams, fileBuffer, std::string(), name,
                     FileExtent{track, c, h, r, n, skip, size});
}

int runExtractor(int argc, char** argv, std::FILE* out, std::FILE* err) {
  if (argc != 2) {
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "(null)";
    std::fprintf(err, "Usage: %s [d88file]\n", program);
    return 1;
  }
  if (!reader.open(argv[1])) {
    std::fwrite(kOpenFailureMessage, 1, sizeof kOpenFailureMessage - 1, err);
    return 1;
  }
  // An entry named like the file the listing goes to must not overwrite it.
  streams = KeptFiles();
  for (std::FILE* stream : {out, err}) {
    FileIdentity identity;
    if (identifyStream(stream, &identity)) streams.add(identity);
  }
  walkDirectory(reader, directoryBuffer,
                [out](std::size_t, const DirectoryEntry& entry, int32_t size) {
                  printListingLine(out, entry, size);
                  extractFile(entry.name, entry.startTrack, entry.startTrack / 2,
                              entry.startTrack % 2, entry.startSector, kSizeCode, 0, size);
                });
  std::fflush(out);
  return 0;
}

}  // namespace d88extract
