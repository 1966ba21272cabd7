#ifndef D88EXTRACT_CORE_LAYOUT_H_
#define D88EXTRACT_CORE_LAYOUT_H_

#include <cstddef>
#include <cstdint>

// The disk layout the tool reads: five 1,024-byte sectors (numbered 1 to 5, size code 3) on
// every track, and the directory, every bit inverted, filling track index 1.
namespace d88extract {

constexpr int32_t kFirstSector = 1;
constexpr int32_t kLastSector = 5;
constexpr int32_t kSectorsPerTrack = kLastSector - kFirstSector + 1;
constexpr int32_t kSizeCode = 3;
constexpr int32_t kSectorSize = 1024;

constexpr int32_t kDirectoryTrack = 1;
constexpr int32_t kDirectoryCylinder = kDirectoryTrack / 2;
constexpr int32_t kDirectoryHead = kDirectoryTrack % 2;
constexpr std::size_t kDirectorySize = kSectorsPerTrack * kSectorSize;
constexpr std::size_t kSlotSize = 16;
constexpr std::size_t kSlotCount = kDirectorySize / kSlotSize;
constexpr uint8_t kEndMarker = 0xFF;  // first byte of the slot that ends the directory

// The fixed buffer files are read into; a larger file gets a buffer of its own.
constexpr std::size_t kFileBufferSize = 400 * kSectorSize;

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_LAYOUT_H_
