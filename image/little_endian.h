#ifndef D88EXTRACT_IMAGE_LITTLE_ENDIAN_H_
#define D88EXTRACT_IMAGE_LITTLE_ENDIAN_H_

#include <cstddef>
#include <cstdint>

// Every 16- and 32-bit field of a D88 file is unsigned little-endian. These assemble one
// byte by byte, lowest first, so the result does not depend on the host's byte order.

namespace d88extract {

// Returns the unsigned 16-bit value stored at bytes[0..1].
inline uint16_t decodeLe16(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (static_cast<unsigned>(bytes[1]) << 8));
}

// Returns the unsigned 32-bit value stored at bytes[0..3].
inline uint32_t decodeLe32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_LITTLE_ENDIAN_H_
