#ifndef D88EXTRACT_IMAGE_BYTE_SOURCE_H_
#define D88EXTRACT_IMAGE_BYTE_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace d88extract {

// Which file a source reads, as the host tells files apart: device and inode (volume and file
// index on Windows).
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

// The bytes of an image, read by position. The reader reads its image through one of these and
// nothing else; the host layer makes them for files, and MemoryByteSource holds bytes given.
class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Copies up to count bytes from byte `offset` on into dest (which holds count bytes) and
  // returns how many: fewer than count only at the end of the bytes or on a read error.
  virtual std::size_t readAt(uint64_t offset, uint8_t* dest, std::size_t count) = 0;

  // As readAt, for bytes read once (a disk header): a source that buffers may read them
  // straight into dest, keeping what it buffers for the reads around them.
  virtual std::size_t readOnce(uint64_t offset, uint8_t* dest, std::size_t count) {
    return readAt(offset, dest, count);
  }

  // Stores the number of bytes in *out. Returns false when the source cannot tell.
  virtual bool getSize(uint64_t* out) const = 0;

  // Stores the identity of the file read in *out. Returns false when there is none.
  virtual bool getIdentity(FileIdentity* out) const = 0;
};

// Opens the file at path (passed to the host as it is) for reading as a source. Returns null
// when it cannot be opened or is a directory, storing the host's words for why in *reason when
// reason is not null ("No such file or directory", "Is a directory"). Defined by the host layer.
std::unique_ptr<ByteSource> openFileSource(const char* path, std::string* reason = nullptr);

}  // namespace d88extract

#endif  // D88EXTRACT_IMAGE_BYTE_SOURCE_H_
