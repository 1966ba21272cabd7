#include "core/file_name.h"

#include <cstddef>
#include <cstring>

#include "core/sjis.h"
#include "host/output_file.h"

namespace d88extract {
namespace {

// Changes ASCII letters only, whatever the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr std::size_t kLongestDeviceName = 7;  // CONOUT$
constexpr std::size_t kNumberedDeviceLength = 4;
constexpr std::size_t kNumberedPrefixLength = 3;
constexpr unsigned char kSuperscriptOne = 0xB9;  // in the Windows code page
constexpr unsigned char kSuperscriptTwo = 0xB2;
constexpr unsigned char kSuperscriptThree = 0xB3;

}  // namespace

bool isPlainFileName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (std::strpbrk(name, "/\\:") != nullptr) return false;
  return name[std::strspn(name, ".")] != '\0';  // "." and ".." name directories
}

bool isWindowsDeviceName(const char* name) {
  // The part before the first dot decides; the extension does not matter.
  const std::size_t length = std::strcspn(name, ".");
  char base[kLongestDeviceName + 1] = {};
  // A longer base matches no device; a shorter one stays terminated by the zero fill.
  if (length >= sizeof base) return false;
  for (std::size_t i = 0; i < length; ++i) base[i] = upper(name[i]);
  static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  for (const char* device : kDevices) {
    if (std::strcmp(base, device) == 0) return true;
  }
  // "com1.txt" has the base COM1 and goes on to the digit test; COM10 is five characters and is no
  // device.
  if (length != kNumberedDeviceLength || (std::strncmp(base, "COM", kNumberedPrefixLength) != 0 &&
                                          std::strncmp(base, "LPT", kNumberedPrefixLength) != 0)) {
    return false;
  }
  // Where char is signed, the superscript bytes would be negative and never match without this
  // cast.
  const unsigned char digit = static_cast<unsigned char>(base[kNumberedPrefixLength]);
  return (digit >= '0' && digit <= '9') || digit == kSuperscriptOne || digit == kSuperscriptTwo ||
         digit == kSuperscriptThree;
}

bool isWritableFileName(const char* name) {
  // The plain-name test must come first, because it rejects null, which isWindowsDeviceName would
  // dereference.
  return isPlainFileName(name) && !(kHostReservesDeviceNames && isWindowsDeviceName(name));
}

HostName nameToWrite(const std::string& raw, bool utf8) {
  std::string converted;
  if (utf8 && sjisToUtf8(raw, &converted)) return HostName{converted, true};
  return HostName{raw, false};
}

bool writtenOnlyInUtf8(const std::string& raw, std::string* converted) {
  if (isWritableFileName(raw.c_str())) return false;
  const HostName written = nameToWrite(raw, true);
  if (!written.utf8 || !isWritableFileName(written.bytes.c_str())) return false;
  *converted = written.bytes;
  return true;
}

std::string diskFolderName(int32_t disk) { return "disk-" + std::to_string(disk); }

}  // namespace d88extract
