#ifndef D88EXTRACT_CORE_DISK_HEADER_H_
#define D88EXTRACT_CORE_DISK_HEADER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/media_type.h"
#include "image/d88_format.h"
#include "image/d88_image.h"

// What a disk header (D88Image::readDiskHeader) tells beside what the reader keeps of it:
// whether the file is a D88 image, and which tracks the reader reads.
namespace d88extract {

// The smallest disk size, a header alone.
constexpr uint32_t kMinDiskSize = kDiskHeaderSize;

// The message for a file whose first disk header is not what a D88 writer gives.
constexpr char kNotD88ImageText[] = "not a D88 image";

// Whether header is what a D88 writer gives: its media type one of kMediaTypes (isD88MediaType),
// its write-protect byte kWriteProtectOff or kWriteProtectOn, its disk size at least kMinDiskSize.
// Nothing else is looked at: real images have names that run into the reserved bytes, track
// offsets below kDiskHeaderSize and disk sizes past the end of the file.
bool isD88Header(const DiskHeader& header);

// Whether the reader reads track index `track` of the disk with this header: an index from 0 to
// 163 whose offset is neither 0 nor above the disk size.
bool trackIsUsable(const DiskHeader& header, int32_t track);

// Returns how many bytes of disk `disk` of the image reader holds, by its header's disk size,
// lie past the image's end: 0 when it ends within the image, or when the header or the
// image's length cannot be told. The selected disk's header is the one selectDisk read; any
// other disk's is read from the image.
int64_t diskBytesPastEnd(const D88Image& reader, int32_t disk);

// The headers of the disks of the image a reader holds, decoded.
class ImageHeaders {
 public:
  // Reads the header of every disk reader found. Returns false, holding none, when one can no
  // longer be read in full.
  bool load(const D88Image& reader);
  // Drops the headers held.
  void clear() { headers.clear(); }
  // The header of disk `disk`; null when none is held for it.
  const DiskHeader* disk(int32_t disk) const;

 private:
  std::vector<DiskHeader> headers;
};

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_DISK_HEADER_H_
