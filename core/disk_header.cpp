#include "core/disk_header.h"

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

bool ImageHeaders::load(const D88Image& reader) {
  headers.clear();
  uint8_t bytes[D88Image::kDiskHeaderSize];
  for (int32_t disk = 0; disk < reader.getDiskCount(); ++disk) {
    if (!reader.readDiskHeader(disk, bytes)) {
      headers.clear();
      return false;
    }
    headers.push_back(decodeDiskHeader(bytes));
  }
  return true;
}

const DiskHeader* ImageHeaders::disk(int32_t disk) const {
  if (disk < 0 || static_cast<std::size_t>(disk) >= headers.size()) return nullptr;
  return &headers[static_cast<std::size_t>(disk)];
}

}  // namespace d88extract
