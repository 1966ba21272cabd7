#ifndef D88EXTRACT_CORE_ZIP_WRITER_H_
#define D88EXTRACT_CORE_ZIP_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes a zip archive into memory, whole or a file at a time: every file stored as it is
// (method 0), with its CRC-32, dated 1980-01-01 00:00 or the time set, marked as a regular file
// of mode 0644 made on a Unix host. No zip64: an archive stays below 4 GiB and 65,535 files.
namespace d88extract {

// Returns the CRC-32 (the zip's and PNG's, reflected polynomial 0xEDB88320) of size bytes of
// data, continuing from crc (0 for a new run).
uint32_t crc32(const uint8_t* data, std::size_t size, uint32_t crc = 0);

// A local time as the zip's DOS fields hold it.
struct ZipTime {
  int year = 1980;  // 1980 to 2107
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int hour = 0;     // 0 to 23
  int minute = 0;   // 0 to 59
  int second = 0;   // 0 to 59, stored in twos (rounded down); 60, a leap second, as 59
};

// The local header and the data of a file called name of size bytes, what an archive holds for
// it before its central directory.
uint64_t zipEntrySize(std::size_t nameSize, uint64_t size);
// The central record of a file called name, and the end record an archive ends with.
uint64_t zipCentralRecordSize(std::size_t nameSize);
uint64_t zipEndSize();

class ZipWriter {
 public:
  static constexpr std::size_t kMaxNameSize = 0xFFFF;
  static constexpr std::size_t kMaxFiles = 0xFFFF;
  static constexpr uint64_t kMaxArchiveSize = 0xFFFFFFFF;

  // A writer with no file yet whose finished archive may hold at most limit bytes, and never
  // more than kMaxArchiveSize.
  explicit ZipWriter(uint64_t limit = kMaxArchiveSize);

  // Appends a file called name holding size bytes of data (copied). utf8Name sets the flag that
  // says name is UTF-8 (bit 11); without it, readers take the name's bytes as they are. A name
  // with '/' puts the file in that folder. Returns false, adding nothing, when name is empty or
  // longer than kMaxNameSize, kMaxFiles are already in, or the finished archive would pass its
  // size limit; also after finish.
  bool addFile(const std::string& name, const uint8_t* data, std::size_t size, bool utf8Name);

  // Dates the files added from now on time. Returns false, changing nothing, when time is no
  // date and time the DOS fields hold (a year outside 1980 to 2107, a month 13, ...).
  bool setTime(const ZipTime& time);

  // Returns the archive's bytes written so far and lets go of them: the local headers and the
  // data of the files added since the last call, so that an archive is handed out one file at
  // a time; finish() then returns what is left (the central directory and the end record).
  std::vector<uint8_t> takeWritten();

  // Ends the archive (its central directory) and returns it, or what of it takeWritten has not
  // handed out; the writer then holds nothing and takes no more files. Returns an empty vector
  // when called a second time.
  std::vector<uint8_t> finish();

  // The number of files added so far.
  std::size_t getFileCount() const { return fileCount; }

 private:
  std::vector<uint8_t> archive;  // the local headers and the files' data
  std::vector<uint8_t> central;  // the central directory's records
  uint64_t maxArchiveSize;
  uint64_t handedOut = 0;  // the bytes takeWritten returned
  uint16_t dosTime;
  uint16_t dosDate;
  std::size_t fileCount = 0;
  bool finished = false;
};

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_ZIP_WRITER_H_
