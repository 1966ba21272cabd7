// Which entry names a file is written under: plain file names of the current directory, and on
// Windows none that the host takes for a device.

#include "core/file_name.h"

#include <gtest/gtest.h>

#include <string>

#include "host/output_file.h"
#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using FileNameTest = InProcessTest;

TEST_F(FileNameTest, PlainNamesNameNoOtherPlace) {
  for (const char* name : {"", ".", "..", "...", "../ESC", "/ESC", "A/", "A\\B", "\\", "C:D", ":",
                           "..\\ESC", "SUB/F"}) {
    EXPECT_FALSE(isPlainFileName(name)) << name;
  }
  EXPECT_FALSE(isPlainFileName(nullptr));
  for (const char* name : {"A", ".HIDDEN", "..A", "A.", "A.B", "-N", " ", "\xB1\xB2", "CON"}) {
    EXPECT_TRUE(isPlainFileName(name)) << name;
  }
}

TEST_F(FileNameTest, WindowsDeviceNamesAreToldApartFromFilesLikeThem) {
  // Byte 0xB9, superscript one in Latin-1, passes as the digit after LPT.
  for (const char* device : {"CON", "con", "Nul.txt", "AUX.D88", "PRN", "COM0", "com9", "LPT1",
                             "LPT\xB9", "CONIN$", "conout$.x", "CLOCK$"}) {
    EXPECT_TRUE(d88extract::isWindowsDeviceName(device)) << device;
  }
  // COM lacks its one digit and COM10 has two.
  for (const char* file : {"CONS", "NUL_", "COM", "COM10", "LPTA", "XCON", "A.CON", ".CON", ""}) {
    EXPECT_FALSE(d88extract::isWindowsDeviceName(file)) << file;
  }
}

TEST_F(FileNameTest, WritableNamesArePlainAndOnWindowsNoDevice) {
  for (const char* name : {"GAME", "A.B", "CONS"}) EXPECT_TRUE(isWritableFileName(name)) << name;
  for (const char* name : {"", "..", "A/B", "C:D"}) EXPECT_FALSE(isWritableFileName(name)) << name;
  // A device name is a plain name; only a host that reserves device names refuses it.
  for (const char* device : {"CON", "nul.txt", "COM1", "LPT\xB2"}) {
    EXPECT_EQ(isWritableFileName(device), !kHostReservesDeviceNames) << device;
  }
}

TEST_F(FileNameTest, WrittenNamesAreShiftJisConvertedWhenAskedAndValid) {
  const std::string soft = "\x83\x5C\x83\x74\x83\x67";  // ソフト, its first trail byte 0x5C
  const struct {
    std::string raw;
    std::string utf8;  // the name written with utf8 asked for
    bool converted;
  } cases[] = {
      {"README", "README", true},
      {"", "", true},
      {soft, "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88", true},
      {"\xB9\xDE", "\xEF\xBD\xB9\xEF\xBE\x9E", true},  // half-width katakana
      {"\x81\x58\xFD", "\x81\x58\xFD", false},         // 0xFD starts no character
      {"A\x81", "A\x81", false},                       // a lead byte at the end
  };
  for (const auto& c : cases) {
    const HostName asked = nameToWrite(c.raw, true);
    EXPECT_EQ(asked.bytes, c.utf8) << c.raw;
    EXPECT_EQ(asked.utf8, c.converted) << c.raw;
    const HostName raw = nameToWrite(c.raw, false);
    EXPECT_EQ(raw.bytes, c.raw);
    EXPECT_FALSE(raw.utf8) << c.raw;
  }
}

// Only a name refused as it is whose UTF-8 form is written is one that -u alone writes.
TEST_F(FileNameTest, NamesWrittenOnlyInUtf8) {
  const struct {
    std::string raw;
    const char* converted;  // null: not one
  } cases[] = {
      {"\x83\x5C\x83\x74\x83\x67", "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88"},  // ソフト
      {"\x95\x5C", "\xE8\xA1\xA8"},                                          // 表
      {"README", nullptr},                                                   // written as it is
      {"\xB9\xDE", nullptr},             // written as it is too: no 0x5C
      {"A\\\x83", nullptr},              // no Shift_JIS, refused either way
      {"..", nullptr},                   // refused either way
      {"\x81\x5C..", "\xE2\x80\x95.."},  // ―..: a backslash raw, a plain name in UTF-8
      {"/\x95\x5C", nullptr},            // a slash in both
  };
  for (const auto& c : cases) {
    std::string converted = "untouched";
    EXPECT_EQ(writtenOnlyInUtf8(c.raw, &converted), c.converted != nullptr) << c.raw;
    EXPECT_EQ(converted, c.converted != nullptr ? c.converted : "untouched") << c.raw;
  }
}

TEST_F(FileNameTest, DiskFoldersAreNamedByTheirIndex) {
  EXPECT_EQ(diskFolderName(0), "disk-0");
  EXPECT_EQ(diskFolderName(15), "disk-15");
}

}  // namespace
}  // namespace d88extract::test
