#include "tool/run.h"

#include <cstring>

#include "tool/directory.h"
#include "tool/extract.h"
#include "tool/layout.h"
#include "tool/tool_state.h"

namespace d88extract {

D88Image reader;
uint8_t directoryBuffer[kDirectorySize];
uint8_t fileBuffer[kFileBufferSize];

namespace {

// "ファイルをオープンできません.\n" in Shift_JIS, byte for byte on every host.
constexpr char kOpenFailureMessage[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1\x2E\x0A";

}  // namespace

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
  // A disk that cannot be selected leaves every read failing and so the directory empty.
  reader.selectDisk(0);
  reader.setSectorRange(kFirstSector, kLastSector);
  std::memset(directoryBuffer, 0, sizeof directoryBuffer);
  reader.readSectors(kDirectoryTrack, kDirectoryCylinder, kDirectoryHead, kFirstSector, kSizeCode,
                     directoryBuffer, static_cast<int32_t>(kDirectorySize));
  // Bytes that could not be read invert to 0xFF, an end marker.
  for (uint8_t& byte : directoryBuffer) byte = static_cast<uint8_t>(~byte);

  for (std::size_t slot = 1; slot < kSlotCount; ++slot) {  // slot 0 holds no entry
    const uint8_t* bytes = directoryBuffer + slot * kSlotSize;
    if (bytes[0] == kEndMarker) break;
    const DirectoryEntry entry = decodeEntry(bytes);
    const int32_t size = entrySize(entry);
    printListingLine(out, entry, size);
    extractFile(entry.name, entry.startTrack, entry.startTrack / 2, entry.startTrack % 2,
                entry.startSector, kSizeCode, 0, size);
  }
  std::fflush(out);
  return 0;
}

}  // namespace d88extract
