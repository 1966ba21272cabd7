/*
 * Checks that a name counts as a device by its part before the dot, in either case.
 */
#include "core/file_name.h"

#include <gtest/gtest.h>

#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using FileNameTest = InProcessTest;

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

}  // namespace
}  // namespace d88extract::test
