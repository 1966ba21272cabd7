#include "core/disk_header.h"

#include <algorithm>
#include <iterator>

#include "host/buffered_file_reader.h"
#include "host/file_kind.h"
#include "image/little_endian.h"

namespace d88extract {
namespace {

constexpr std::size_t kWriteProtectOffset = 26;
constexpr std::size_t kMediaTypeOffset = 27;
constexpr std::size_t kDiskSizeOffset = 28;
constexpr std::size_t kTrackTableOffset = 32;
constexpr std::size_t kTrackOffsetSize = 4;

}  // namespace

DiskHeader decodeDiskHeader(const uint8_t* bytes) {
  DiskHeader header;
  header.writeProtect = bytes[kWriteProtectOffset];
  header.mediaType = bytes[kMediaTypeOffset];
  header.diskSize = decodeLe32(bytes + kDiskSizeOffset);
  for (int t = 0; t < D88Image::kTrackCount; ++t) {
    header.trackOffsets[t] = decodeLe32(bytes + kTrackTableOffset + kTrackOffsetSize * t);
  }
  return header;
}

bool isD88MediaType(int mediaType) {
  return std::find(std::begin(kMediaTypes), std::end(kMediaTypes), mediaType) !=
         std::end(kMediaTypes);
}

bool isD88Header(const DiskHeader& header) {
  return isD88MediaType(header.mediaType) &&
         (header.writeProtect == kWriteProtectOff || header.writeProtect == kWriteProtectOn) &&
         header.diskSize >= kMinDiskSize;
}

bool trackIsUsable(const DiskHeader& header, int32_t track) {
  if (track < 0 || track >= D88Image::kTrackCount) return false;
  const uint32_t offset = header.trackOffsets[track];
  return offset != 0 && offset <= header.diskSize;
}

bool ImageHeaders::load(const char* path, const D88Image& reader) {
  headers.clear();
  if (path == nullptr || !readsTheSameAgain(path)) return false;
  // Only the headers are read, each straight from the file.
  BufferedFileReader file{D88Image::kDiskHeaderSize, 0};
  if (!file.open(path)) return false;
  FileIdentity held;
  FileIdentity opened;
  if (reader.getFileIdentity(&held) && (!file.getIdentity(&opened) || !(opened == held))) {
    return false;
  }
  uint8_t bytes[D88Image::kDiskHeaderSize];
  uint32_t offset = 0;  // wraps modulo 2^32, as the reader's does
  while (headers.size() < static_cast<std::size_t>(D88Image::kMaxDisks)) {
    if (!file.seek(offset) ||
        file.readUnbuffered(bytes, D88Image::kDiskHeaderSize) < D88Image::kDiskHeaderSize) {
      break;
    }
    headers.push_back(decodeDiskHeader(bytes));
    offset += headers.back().diskSize;
  }
  if (static_cast<int>(headers.size()) != reader.getDiskCount()) {
    headers.clear();
    return false;
  }
  return true;
}

const DiskHeader* ImageHeaders::disk(int32_t disk) const {
  if (disk < 0 || static_cast<std::size_t>(disk) >= headers.size()) return nullptr;
  return &headers[static_cast<std::size_t>(disk)];
}

}  // namespace d88extract
