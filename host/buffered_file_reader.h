#ifndef D88EXTRACT_HOST_BUFFERED_FILE_READER_H_
#define D88EXTRACT_HOST_BUFFERED_FILE_READER_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/file_identity.h"
#include "image/byte_source.h"

namespace d88extract {

// Reads one file in binary by position, as the reader's byte source. Reads go through a main
// window that follows a sequential reader, and small side windows for reads far from it; only a
// read no window can serve reaches the file. A file that cannot seek (a pipe, a socket, a
// character device) is read whole into memory when opened, and every read is served from there.
class BufferedFileReader : public ByteSource {
 public:
  // The main window's size, and the bytes a slide keeps of it: a walk over a track's records
  // goes back to read their data, up to seven 1,024-byte sectors behind.
  static constexpr std::size_t kBufferSize = 128 * 1024;
  static constexpr std::size_t kKeptBytes = 8 * 1024;
  // Side windows: how many, and their size as a part of the main window's.
  static constexpr std::size_t kSideWindowCount = 4;
  static constexpr std::size_t kSideWindowDivisor = 8;
  // The most bytes kept of a file that cannot seek; those beyond are taken for past its end.
  // 256 MiB: well above 64 disks of the largest real format (about 1.6 MB each).
  static constexpr std::size_t kUnseekableFileCap = 256u << 20;

  // A reader whose main window holds bufferSize bytes, keeping keptBytes when it slides on to
  // the bytes that follow it; a file that cannot seek is kept up to unseekableCap bytes.
  // Requires keptBytes < bufferSize and bufferSize >= kSideWindowDivisor * 2.
  explicit BufferedFileReader(std::size_t bufferSize = kBufferSize,
                              std::size_t keptBytes = kKeptBytes,
                              std::size_t unseekableCap = kUnseekableFileCap);
  ~BufferedFileReader() override;
  BufferedFileReader(const BufferedFileReader&) = delete;
  BufferedFileReader& operator=(const BufferedFileReader&) = delete;

  // Closes any file held, then opens path for binary reading. Returns false, and holds no file,
  // when it cannot be opened or names a directory, storing in *error (when not null) the C
  // library's errno for why: EISDIR for a directory on every host. A file that cannot seek is
  // read to its end, or to unseekableCap bytes, before open returns; a read error ends it
  // early, as the end would.
  bool open(const char* path, int* error = nullptr);
  // Closes the file, if one is open.
  void close();
  bool isOpen() const { return file != nullptr; }

  // ByteSource: 0 bytes when no file is open. readOnce always reads the file itself.
  std::size_t readAt(uint64_t offset, uint8_t* dest, std::size_t count) override;
  std::size_t readOnce(uint64_t offset, uint8_t* dest, std::size_t count) override;
  // The size of a regular file when it was opened, or of what was read of one that cannot seek.
  bool getSize(uint64_t* out) const override;
  bool getIdentity(FileIdentity* out) const override;

  // How many reads of the file itself (system calls) this reader has made since it was made.
  uint64_t getFileReadCount() const { return fileReads; }

 private:
  struct Window {
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t start = 0;
    std::size_t length = 0;  // valid bytes
    uint64_t lastUse = 0;    // for choosing the side window to refill
    bool holds(uint64_t at) const { return length > 0 && at >= start && at - start < length; }
    uint64_t end() const { return start + length; }
  };

  // The window that holds byte `at`, or null.
  Window* windowHolding(uint64_t at);
  // Whether a read at `at`, outside the full window, lies within the reach of a slide: past its
  // end by less than what a slide reads.
  static bool followsOn(const Window& window, std::size_t windowSize, std::size_t kept,
                        uint64_t at);
  // Whether a read at `at` outside every window goes to the main window: it holds nothing yet,
  // or the read follows on from it.
  bool nearMain(uint64_t at) const;
  // Fills window w (of size `size`, keeping `kept` when it slides) with the bytes at `at`.
  // Returns whether it then holds `at`.
  bool fill(Window* w, std::size_t size, std::size_t kept, uint64_t at);
  // Reads count bytes at file offset `at` straight into dest; returns the bytes read.
  std::size_t readFile(uint64_t at, uint8_t* dest, std::size_t count);
  // Reads the stream from where it stands into `whole`, up to unseekableCap bytes.
  void readWhole();

  const std::size_t bufferSize;
  const std::size_t keptBytes;
  const std::size_t sideSize;
  const std::size_t sideKept;
  const std::size_t unseekableCap;
  std::FILE* file = nullptr;
  bool readsByOffset = false;  // a regular file, read with pread; others through the stream
  bool inMemory = false;       // a file that cannot seek, read whole into `whole`
  std::vector<uint8_t> whole;
  bool hasIdentity = false;
  FileIdentity identity;
  bool hasSize = false;
  uint64_t size = 0;
  static constexpr uint64_t kUnknownOffset = UINT64_MAX;
  uint64_t streamOffset = kUnknownOffset;  // where the stream stands; unknown after a failure
  uint64_t endSeen = kUnknownOffset;       // where the last short fill found the file's end
  Window main;
  Window sides[kSideWindowCount];
  uint64_t uses = 0;
  uint64_t fileReads = 0;
};

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_BUFFERED_FILE_READER_H_
