#include "tests/support/zip_reader.h"

#include "image/little_endian.h"

namespace d88extract::test {
namespace {

constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kCentralSize = 46;

}  // namespace

bool readZip(const std::vector<uint8_t>& zip, std::vector<ZipFile>* files, std::string* fault) {
  files->clear();
  fault->clear();
  // Notes the first fault; returns whether `holds`.
  const auto expect = [fault](bool holds, const std::string& what) {
    if (!holds && fault->empty()) *fault = what;
    return holds;
  };
  if (!expect(zip.size() >= kZipEndSize, "shorter than an end record")) return false;
  const uint8_t* end = zip.data() + zip.size() - kZipEndSize;
  expect(decodeLe32(end) == kEndSignature, "the end record's signature");
  const uint16_t count = decodeLe16(end + 10);
  expect(decodeLe16(end + 8) == count, "the end record's two file counts");
  const uint32_t centralSize = decodeLe32(end + 12);
  const uint32_t centralOffset = decodeLe32(end + 16);
  expect(decodeLe16(end + 20) == 0, "the end record's comment length");
  expect(uint64_t{centralOffset} + centralSize + kZipEndSize == zip.size(),
         "the central directory ends at the end record");
  std::size_t at = centralOffset;
  for (uint16_t i = 0; i < count; ++i) {
    const std::string where = "file " + std::to_string(i) + ": ";
    if (!expect(at + kCentralSize <= zip.size(), where + "its central record runs past the end")) {
      return false;
    }
    const uint8_t* record = zip.data() + at;
    expect(decodeLe32(record) == kCentralSignature, where + "the central record's signature");
    ZipFile file;
    file.madeBy = decodeLe16(record + 4);
    file.flags = decodeLe16(record + 8);
    expect(decodeLe16(record + 10) == 0, where + "the method, stored");
    file.time = decodeLe16(record + 12);
    file.date = decodeLe16(record + 14);
    file.crc = decodeLe32(record + 16);
    const uint32_t compressed = decodeLe32(record + 20);
    const uint32_t size = decodeLe32(record + 24);
    expect(compressed == size, where + "the compressed size is the size");
    const uint16_t nameLength = decodeLe16(record + 28);
    expect(decodeLe16(record + 30) == 0, where + "the central extra field's length");
    expect(decodeLe16(record + 32) == 0, where + "the central comment's length");
    file.externalAttributes = decodeLe32(record + 38);
    const uint32_t localOffset = decodeLe32(record + 42);
    if (!expect(at + kCentralSize + nameLength <= zip.size(),
                where + "its name runs past the end")) {
      return false;
    }
    file.name.assign(record + kCentralSize, record + kCentralSize + nameLength);
    at += kCentralSize + nameLength;

    if (!expect(uint64_t{localOffset} + kLocalSize + nameLength + size <= zip.size(),
                where + "its local header and data run past the end")) {
      return false;
    }
    const uint8_t* local = zip.data() + localOffset;
    expect(decodeLe32(local) == kLocalSignature, where + "the local header's signature");
    expect(decodeLe16(local + 6) == file.flags, where + "the local flags");
    expect(decodeLe16(local + 8) == 0, where + "the local method");
    expect(decodeLe16(local + 10) == file.time, where + "the local time");
    expect(decodeLe16(local + 12) == file.date, where + "the local date");
    expect(decodeLe32(local + 14) == file.crc, where + "the local CRC");
    expect(decodeLe32(local + 18) == size, where + "the local compressed size");
    expect(decodeLe32(local + 22) == size, where + "the local size");
    expect(decodeLe16(local + 26) == nameLength, where + "the local name length");
    expect(decodeLe16(local + 28) == 0, where + "the local extra field's length");
    expect(std::string(local + kLocalSize, local + kLocalSize + nameLength) == file.name,
           where + "the local name");
    const uint8_t* data = local + kLocalSize + nameLength;
    file.data.assign(data, data + size);
    files->push_back(file);
  }
  expect(at == uint64_t{centralOffset} + centralSize, "the central records fill their size");
  return fault->empty();
}

}  // namespace d88extract::test
