#include "image/d88_format.h"

#include <algorithm>

#include "image/little_endian.h"

namespace d88extract {

DiskHeader decodeDiskHeader(const uint8_t* bytes) {
  DiskHeader header;
  std::copy_n(bytes + kDiskNameOffset, kDiskNameSize, header.name);
  header.writeProtect = bytes[kWriteProtectOffset];
  header.mediaType = bytes[kMediaTypeOffset];
  header.diskSize = decodeLe32(bytes + kDiskSizeOffset);
  for (int t = 0; t < kTrackCount; ++t) {
    header.trackOffsets[t] = decodeLe32(bytes + kTrackOffsetsOffset + kTrackOffsetSize * t);
  }
  return header;
}

}  // namespace d88extract
