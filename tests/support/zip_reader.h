#ifndef D88EXTRACT_TESTS_SUPPORT_ZIP_READER_H_
#define D88EXTRACT_TESTS_SUPPORT_ZIP_READER_H_

// Reads back the zips the zip writer makes (every file stored, no zip64), field by field as
// the zip format lays them out: the tests' own reader, sharing no code with the writer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d88extract::test {

constexpr std::size_t kZipEndSize = 22;  // the end record, alone in an empty archive
constexpr uint16_t kZipUtf8Flag = 0x0800;

// One file as the central directory and its local header both describe it.
struct ZipFile {
  std::string name;
  uint16_t flags;
  uint16_t time;  // DOS time and date, the same in the local header and the central record
  uint16_t date;
  uint32_t crc;
  uint32_t externalAttributes;
  uint16_t madeBy;
  std::vector<uint8_t> data;
};

// Reads zip from its end record back into *files, checking that every local header agrees
// with its central record and that the records and data fill the archive. Returns false, with
// *fault naming the first disagreement and *files holding what was read before it, otherwise.
bool readZip(const std::vector<uint8_t>& zip, std::vector<ZipFile>* files, std::string* fault);

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_ZIP_READER_H_
