#ifndef D88EXTRACT_IMAGE_D88_FORMAT_H_
#define D88EXTRACT_IMAGE_D88_FORMAT_H_

#include <cstddef>
#include <cstdint>

// The D88 container, as the reader reads it. A file holds one or more disks one after another,
// the first at offset 0, each a DiskHeader followed by its tracks; the next disk starts
// diskSize bytes after the start of this one. A track is a chain of sector records, each a
// SectorHeader followed by dataSize bytes of data, the next record at once after them.
//
// Every 16- and 32-bit field is unsigned little-endian (image/little_endian.h assembles them);
// every one-byte field is unsigned. Offsets below are from the start of their header.

namespace d88extract {

// ---- DiskHeader, 688 bytes -------------------------------------------------------------------

constexpr std::size_t kDiskNameOffset = 0;       // the disk's name, zero-terminated when shorter
constexpr std::size_t kDiskNameSize = 16;        //   than 16 bytes
constexpr std::size_t kWriteProtectOffset = 26;  // 1 byte: kWriteProtectOff or kWriteProtectOn
constexpr std::size_t kMediaTypeOffset = 27;     // 1 byte: one of the media types below
constexpr std::size_t kDiskSizeOffset = 28;      // 4 bytes: this disk's length, header included
constexpr std::size_t kTrackOffsetsOffset = 32;  // kTrackCount offsets from the disk's start,
constexpr std::size_t kTrackOffsetSize = 4;      //   entry t for track index t; 0: no track
constexpr int kTrackCount = 164;                 // track index t: cylinder t / 2, head t % 2
constexpr std::size_t kDiskHeaderSize = 688;
static_assert(kTrackOffsetsOffset + kTrackOffsetSize * kTrackCount == kDiskHeaderSize,
              "the track offset table ends the disk header");
// The other bytes (16 to 25) are the 17th name byte and reserved bytes; nothing reads them.

// The write-protect byte's two values.
constexpr uint8_t kWriteProtectOff = 0x00;
constexpr uint8_t kWriteProtectOn = 0x10;

// The media type byte's values, as writers give them.
constexpr uint8_t kMedia2D = 0x00;
constexpr uint8_t kMedia2DD = 0x10;
constexpr uint8_t kMedia2HD = 0x20;
constexpr uint8_t kMedia1D = 0x30;
constexpr uint8_t kMedia1DD = 0x40;

// The most disks the reader finds in one file.
constexpr int kMaxDisks = 64;

// ---- SectorHeader, 16 bytes, in front of every sector's data ---------------------------------

constexpr std::size_t kCylinderOffset = 0;     // C of the sector ID
constexpr std::size_t kHeadOffset = 1;         // H of the sector ID
constexpr std::size_t kRecordOffset = 2;       // R, the sector number, of the sector ID
constexpr std::size_t kSizeCodeOffset = 3;     // N of the sector ID: kBaseSectorLength << N
constexpr std::size_t kSectorCountOffset = 4;  // 2 bytes: the number of sectors in the track
constexpr std::size_t kDensityOffset = 6;      // 1 byte: the recording density
constexpr std::size_t kDeletedMarkOffset = 7;  // 1 byte: not 0 for a deleted-data mark
constexpr std::size_t kStatusOffset = 8;       // 1 byte: what the controller reported
constexpr std::size_t kDataSizeOffset = 14;    // 2 bytes: the data bytes after this header
constexpr std::size_t kSectorHeaderSize = 16;  // bytes 9 to 13 are reserved
constexpr int32_t kBaseSectorLength = 128;     // the nominal length of a sector of N 0
constexpr int32_t kMaxSizeCode = 23;           // the largest N whose length fits an int32_t
static_assert((int64_t{kBaseSectorLength} << kMaxSizeCode) <= INT32_MAX &&
                  (int64_t{kBaseSectorLength} << (kMaxSizeCode + 1)) > INT32_MAX,
              "kMaxSizeCode is the largest N of a positive 32-bit length");

// ---- Decoded ---------------------------------------------------------------------------------

// A DiskHeader's fields.
struct DiskHeader {
  uint8_t name[kDiskNameSize] = {};  // as stored, zero bytes included
  uint8_t writeProtect = 0;
  uint8_t mediaType = 0;
  uint32_t diskSize = 0;
  uint32_t trackOffsets[kTrackCount] = {};
};

// Decodes the DiskHeader whose kDiskHeaderSize bytes start at bytes.
DiskHeader decodeDiskHeader(const uint8_t* bytes);

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_D88_FORMAT_H_
