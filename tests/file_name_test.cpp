// Which entry names a file is written under: plain file names of the current directory, and on
// Windows none that the host takes for a device.

#include "core/file_name.h"

#include <gtest/gtest.h>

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
  for (const char* device : {"CON", "con", "Nul.txt", "AUX.D88", "PRN", "COM0", "com9", "LPT1",
                             "LPT\xB9", "CONIN$", "conout$.x", "CLOCK$"}) {
    EXPECT_TRUE(d88extract::isWindowsDeviceName(device)) << device;
  }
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

}  // namespace
}  // namespace d88extract::test
