#ifndef D88EXTRACT_TESTS_SUPPORT_IN_PROCESS_TEST_H_
#define D88EXTRACT_TESTS_SUPPORT_IN_PROCESS_TEST_H_

#include <gtest/gtest.h>

#include "tests/support/tool_runner.h"

namespace d88extract::test {

// A test of this build's code called in-process, which runs no binary. When the tests are
// pointed at a Windows build under Wine it would only check the native code again, so it skips.
class InProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (underWine()) {
      GTEST_SKIP() << "in-process: checks the code of this build, not the binary run under Wine";
    }
  }
};

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_IN_PROCESS_TEST_H_
