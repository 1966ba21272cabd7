#include "d88extract/run.h"

#include <string>

#include "core/directory.h"
#include "core/extract.h"

namespace d88extract {
namespace {

// "ファイルをオープンできません.\n" in Shift_JIS, byte for byte on every host.
constexpr char kOpenFailureMessage[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1\x2E\x0A";

}  // namespace

bool Extractor::extractFile(const char* name, int32_t track, int32_t c, int32_t h, int32_t r,
                            int32_t n, int32_t skip, int32_t size) {
  return d88extract::extractFile(reader, streams, fileBuffer, std::string(), name,
                                 FileExtent{track, c, h, r, n, skip, size});
}

int Extractor::run(int argc, char** argv, std::FILE* out, std::FILE* err) {
  if (argc != 2) {
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "(null)";
    std::fprintf(err, "Usage: %s [d88file]\n", program);
    return 1;
  }
  if (!reader.open(argv[1])) {
    std::fwrite(kOpenFailureMessage, 1, sizeof kOpenFailureMessage - 1, err);
    return 1;
  }
  // An image that the listing or a message would go into is one this run cannot take: it is
  // never changed, so nothing is written, as cat refuses it; not even the message when that
  // would go into the image too.
  FileIdentity image;
  if (reader.getFileIdentity(&image)) {
    const bool intoErrors = streamSharesStorage(err, image);
    if (intoErrors || streamSharesStorage(out, image)) {
      reader.close();
      if (!intoErrors) std::fwrite(kOpenFailureMessage, 1, sizeof kOpenFailureMessage - 1, err);
      return 1;
    }
  }
  // An entry named like the file the listing goes to must not overwrite it.
  streams = filesOfStreams(out, err);
  readDirectory(reader, 0, directoryBuffer);
  forEachEntry(directoryBuffer, [this, out](std::size_t, const DirectoryEntry& entry) {
    const FileExtent extent = entryExtent(entry);
    printListingLine(out, entry, extent.size);
    extractFile(entry.name, extent.track, extent.c, extent.h, extent.r, extent.n, extent.skip,
                extent.size);
  });
  std::fflush(out);
  return 0;
}

}  // namespace d88extract
