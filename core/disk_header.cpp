#include "core/disk_header.h"

namespace d88extract {

bool isD88Header(const DiskHeader& header) {
  return isD88MediaType(header.mediaType) &&
         (header.writeProtect == kWriteProtectOff || header.writeProtect == kWriteProtectOn) &&
         header.diskSize >= kMinDiskSize;
}

bool trackIsUsable(const DiskHeader& header, int32_t track) {
  if (track < 0 || track >= kTrackCount) return false;
  const uint32_t offset = header.trackOffsets[track];
  return offset != 0 && offset <= header.diskSize;
}

int64_t diskBytesPastEnd(const D88Image& reader, int32_t disk) {
  // The selected disk's header is the reader's; another's is read.
  DiskHeader read;
  const DiskHeader* header = reader.getCurrentDisk() == disk ? reader.getDiskHeader() : nullptr;
  if (header == nullptr) {
    if (!reader.readDiskHeader(disk, &read)) return 0;
    header = &read;
  }
  uint64_t imageSize = 0;
  if (!reader.getImageSize(&imageSize)) return 0;
  const uint64_t end = static_cast<uint64_t>(reader.getDiskOffset(disk)) + header->diskSize;
  return end > imageSize ? static_cast<int64_t>(end - imageSize) : 0;
}

bool ImageHeaders::load(const D88Image& reader) {
  headers.clear();
  for (int32_t disk = 0; disk < reader.getDiskCount(); ++disk) {
    DiskHeader header;
    if (!reader.readDiskHeader(disk, &header)) {
      headers.clear();
      return false;
    }
    headers.push_back(header);
  }
  return true;
}

const DiskHeader* ImageHeaders::disk(int32_t disk) const {
  if (disk < 0 || static_cast<std::size_t>(disk) >= headers.size()) return nullptr;
  // The pointer is good only until the next load or clear.
  return &headers[static_cast<std::size_t>(disk)];
}

}  // namespace d88extract
