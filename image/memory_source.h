#ifndef D88EXTRACT_IMAGE_MEMORY_SOURCE_H_
#define D88EXTRACT_IMAGE_MEMORY_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "image/byte_source.h"

namespace d88extract {

// An image held in memory: for tests, fuzzers and hosts without files. It has no identity.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<uint8_t> bytes) : bytes(std::move(bytes)) {}

  std::size_t readAt(uint64_t offset, uint8_t* dest, std::size_t count) override;
  bool getSize(uint64_t* out) const override {
    *out = bytes.size();
    return true;
  }
  bool getIdentity(FileIdentity*) const override { return false; }

 private:
  std::vector<uint8_t> bytes;
};

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_MEMORY_SOURCE_H_
