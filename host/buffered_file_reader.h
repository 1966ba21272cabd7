#ifndef D88EXTRACT_HOST_BUFFERED_FILE_READER_H_
#define D88EXTRACT_HOST_BUFFERED_FILE_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/file_identity.h"

namespace d88extract {

// Reads one file in binary by position, through a buffer of its own: seeks only move the read
// position, and only a read that the buffer cannot serve reaches the file. A file that cannot
// seek (a pipe or a socket) is read whole into memory when opened, and every read is served
// from there.
class BufferedFileReader {
 public:
  // The most bytes kept of a file that cannot seek; those beyond are taken for past its end.
  // 256 MiB: well above 64 disks of the largest real format (about 1.6 MB each).
  static constexpr std::size_t kUnseekableFileCap = 256u << 20;

  // A reader with a buffer of bufferSize bytes. A fill that follows on from a full buffer keeps
  // its last keptBytes, so that a seek back by up to that many bytes stays inside it. A file
  // that cannot seek is kept up to unseekableCap bytes. Requires keptBytes < bufferSize.
  BufferedFileReader(std::size_t bufferSize, std::size_t keptBytes,
                     std::size_t unseekableCap = kUnseekableFileCap)
      : bufferSize(bufferSize), keptBytes(keptBytes), unseekableCap(unseekableCap) {}
  ~BufferedFileReader();
  BufferedFileReader(const BufferedFileReader&) = delete;
  BufferedFileReader& operator=(const BufferedFileReader&) = delete;

  // Closes any file held, then opens path for binary reading at position 0. Returns false, and
  // holds no file, when it cannot be opened or names a directory. A pipe or socket is read to
  // its end, or to unseekableCap bytes, before open returns; a read error ends it early, as the
  // end would.
  bool open(const char* path);

  // Closes the file, if one is open.
  void close();

  bool isOpen() const { return file != nullptr; }

  // Sets the read position to offset bytes from the start of the file; a position past the end
  // of the file is allowed and reads nothing. Returns false only when no file is open.
  bool seek(uint64_t offset) {
    if (file == nullptr) return false;
    position = offset;
    return true;
  }

  // The read position.
  uint64_t tell() const { return position; }

  // Moves the read position forward by count bytes. Returns false only when no file is open.
  bool skip(uint64_t count) {
    if (file == nullptr) return false;
    position = count > UINT64_MAX - position ? UINT64_MAX : position + count;
    return true;
  }

  // Reads up to count bytes at the read position into dest and advances the position by the
  // bytes delivered. Returns their number: fewer than count at the end of the file or on a
  // read error, 0 when no file is open.
  std::size_t read(uint8_t* dest, std::size_t count) {
    if (count > 0 && count <= bufferLength && position >= bufferStart &&
        position - bufferStart <= bufferLength - count) {
      std::memcpy(dest, buffer.get() + (position - bufferStart), count);
      position += count;
      return count;
    }
    return readThroughBuffer(dest, count);
  }

  // As read(), but unbuffered: straight from the file, leaving the buffer as it is. For small
  // scattered reads that would waste a buffer fill each.
  std::size_t readUnbuffered(uint8_t* dest, std::size_t count);

  // Stores the identity of the open file in *out. Returns false when no file is open or the
  // host gives files no identity (then *out is unchanged).
  bool getIdentity(FileIdentity* out) const;

 private:
  // read() for a range not wholly inside the buffer.
  std::size_t readThroughBuffer(uint8_t* dest, std::size_t count);
  // Reads count bytes at file offset `at` straight into dest; returns the bytes read.
  std::size_t readAt(uint64_t at, uint8_t* dest, std::size_t count);
  // Refills the buffer with the bytes at the read position; returns false if none arrive.
  bool fill();
  // Reads the stream from where it stands into `whole`, up to unseekableCap bytes.
  void readWhole();

  const std::size_t bufferSize;
  const std::size_t keptBytes;
  const std::size_t unseekableCap;
  std::FILE* file = nullptr;
  bool readsByOffset = false;  // a regular file, read with pread; others through the stream
  bool inMemory = false;       // a file that cannot seek, read whole into `whole`
  std::vector<uint8_t> whole;
  bool hasIdentity = false;
  FileIdentity identity;
  uint64_t position = 0;  // read position, as set by seek, skip and read
  static constexpr uint64_t kUnknownOffset = UINT64_MAX;
  uint64_t fileOffset = kUnknownOffset;  // where the stream stands; kUnknownOffset after a failure
  std::unique_ptr<uint8_t[]> buffer;
  uint64_t bufferStart = 0;       // file offset of buffer[0]
  std::size_t bufferLength = 0;   // valid bytes in buffer
  bool bufferReachesEnd = false;  // the fill that made the buffer stopped at the end of the file
};

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_BUFFERED_FILE_READER_H_
