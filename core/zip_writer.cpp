#include "core/zip_writer.h"

#include <array>

namespace d88extract {
namespace {

constexpr uint32_t kCrcPolynomial = 0xEDB88320;
constexpr uint32_t kCrcInvert = 0xFFFFFFFF;

// Entry i is the CRC state of byte i after eight right shifts, each one that drops a 1 bit XORing
// in the polynomial. For i = 0x80, seven shifts bring the bit down to 1 and the eighth yields
// 0xEDB88320, so table[0x80] is the polynomial itself.
constexpr std::array<uint32_t, 256> makeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < table.size(); ++i) {
    uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit)
      value = (value & 1) ? (value >> 1) ^ kCrcPolynomial : value >> 1;
    table[i] = value;
  }
  return table;
}
constexpr std::array<uint32_t, 256> kCrcTable = makeCrcTable();

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndRecordSize = 22;

constexpr uint16_t kVersionNeeded = 10;             // 1.0: stored files, folders in names
constexpr uint16_t kVersionMadeBy = (3 << 8) | 20;  // a Unix host (3), version 2.0
constexpr uint16_t kFlagUtf8Name = 1 << 11;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kDosTime = 0;                        // 00:00:00
constexpr uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;  // 1980-01-01
constexpr int kDosFirstYear = 1980;
constexpr int kDosLastYear = kDosFirstYear + 127;
constexpr int kMonths = 12;
constexpr int kLongestMonth = 31;
constexpr int kHours = 24;
constexpr int kMinutes = 60;
constexpr int kLastSecond = 59;
constexpr int kLeapSecond = 60;
constexpr int kYearShift = 9;
constexpr int kMonthShift = 5;
constexpr int kHourShift = 11;
constexpr int kMinuteShift = 5;
constexpr int kSecondsPerUnit = 2;
constexpr uint32_t kUnixRegularFile = 0100644;  // S_IFREG | rw-r--r--
constexpr int kUnixModeShift = 16;              // the mode is the attributes' high half

// Bits above the low 16 are dropped silently, so callers must keep lengths and counts within
// 0xFFFF.
void appendLe16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Low half first: 0x04034B50 is written as the bytes 50 4B 03 04.
void appendLe32(std::vector<uint8_t>& out, uint32_t value) {
  appendLe16(out, value & 0xFFFF);
  appendLe16(out, value >> 16);
}

}  // namespace

uint64_t zipEntrySize(std::size_t nameSize, uint64_t size) {
  return kLocalHeaderSize + uint64_t{nameSize} + size;
}

uint64_t zipCentralRecordSize(std::size_t nameSize) {
  return kCentralHeaderSize + uint64_t{nameSize};
}

uint64_t zipEndSize() { return kEndRecordSize; }

ZipWriter::ZipWriter(uint64_t limit)
    : maxArchiveSize(limit < kMaxArchiveSize ? limit : kMaxArchiveSize),
      dosTime(kDosTime),
      dosDate(kDosDate) {}

bool ZipWriter::setTime(const ZipTime& time) {
  if (time.year < kDosFirstYear || time.year > kDosLastYear || time.month < 1 ||
      time.month > kMonths || time.day < 1 || time.day > kLongestMonth || time.hour < 0 ||
      time.hour >= kHours || time.minute < 0 || time.minute >= kMinutes || time.second < 0 ||
      time.second > kLeapSecond) {
    return false;
  }
  const int second = time.second == kLeapSecond ? kLastSecond : time.second;
  dosDate = static_cast<uint16_t>(((time.year - kDosFirstYear) << kYearShift) |
                                  (time.month << kMonthShift) | time.day);
  dosTime = static_cast<uint16_t>((time.hour << kHourShift) | (time.minute << kMinuteShift) |
                                  (second / kSecondsPerUnit));
  return true;
}

std::vector<uint8_t> ZipWriter::takeWritten() {
  std::vector<uint8_t> out;
  if (finished) return out;
  out.swap(archive);
  handedOut += out.size();
  return out;
}

// Inverting on entry undoes the inversion on the way out, so the result for one piece can be
// passed as crc for the next. With size 0 the crc comes back unchanged.
uint32_t crc32(const uint8_t* data, std::size_t size, uint32_t crc) {
  crc ^= kCrcInvert;
  for (std::size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ kCrcInvert;
}

bool ZipWriter::addFile(const std::string& name, const uint8_t* data, std::size_t size,
                        bool utf8Name) {
  if (finished || name.empty() || name.size() > kMaxNameSize || fileCount >= kMaxFiles) {
    return false;
  }
  // The whole archive, its central directory and end record included, must stay within the
  // limit, which keeps every offset and size within its 32-bit field.
  const uint64_t total = handedOut + archive.size() + central.size() + kLocalHeaderSize +
                         kCentralHeaderSize + 2 * uint64_t{name.size()} + size + kEndRecordSize;
  if (total > maxArchiveSize) return false;

  const uint32_t crc = crc32(data, size);
  const uint32_t offset = static_cast<uint32_t>(handedOut + archive.size());
  const uint16_t flags = utf8Name ? kFlagUtf8Name : 0;
  const uint32_t length = static_cast<uint32_t>(size);
  const uint32_t nameLength = static_cast<uint32_t>(name.size());

  appendLe32(archive, kLocalHeaderSignature);
  appendLe16(archive, kVersionNeeded);
  appendLe16(archive, flags);
  appendLe16(archive, kMethodStored);
  appendLe16(archive, dosTime);
  appendLe16(archive, dosDate);
  appendLe32(archive, crc);
  appendLe32(archive, length);  // compressed size
  appendLe32(archive, length);  // uncompressed size
  appendLe16(archive, nameLength);
  appendLe16(archive, 0);  // extra field length
  archive.insert(archive.end(), name.begin(), name.end());
  archive.insert(archive.end(), data, data + size);

  appendLe32(central, kCentralHeaderSignature);
  appendLe16(central, kVersionMadeBy);
  appendLe16(central, kVersionNeeded);
  appendLe16(central, flags);
  appendLe16(central, kMethodStored);
  appendLe16(central, dosTime);
  appendLe16(central, dosDate);
  appendLe32(central, crc);
  appendLe32(central, length);
  appendLe32(central, length);
  appendLe16(central, nameLength);
  appendLe16(central, 0);  // extra field length
  appendLe16(central, 0);  // comment length
  appendLe16(central, 0);  // disk number start
  appendLe16(central, 0);  // internal attributes
  appendLe32(central, kUnixRegularFile << kUnixModeShift);
  appendLe32(central, offset);
  central.insert(central.end(), name.begin(), name.end());
  ++fileCount;
  return true;
}

std::vector<uint8_t> ZipWriter::finish() {
  if (finished) return {};
  finished = true;
  std::vector<uint8_t> out = std::move(archive);
  const uint32_t centralOffset = static_cast<uint32_t>(handedOut + out.size());
  out.insert(out.end(), central.begin(), central.end());
  appendLe32(out, kEndSignature);
  appendLe16(out, 0);                                 // this disk's number
  appendLe16(out, 0);                                 // the disk the central directory starts on
  appendLe16(out, static_cast<uint32_t>(fileCount));  // records on this disk
  appendLe16(out, static_cast<uint32_t>(fileCount));  // records in all
  appendLe32(out, static_cast<uint32_t>(central.size()));
  appendLe32(out, centralOffset);
  appendLe16(out, 0);  // comment length
  archive.clear();
  central.clear();
  central.shrink_to_fit();
  return out;
}

}  // namespace d88extract
