#ifndef D88EXTRACT_TESTS_SUPPORT_IN_PROCESS_TEST_H_
#define D88EXTRACT_TESTS_SUPPORT_IN_PROCESS_TEST_H_

#include <gtest/gtest.h>

#include "tests/support/tool_runner.h"

namespace d88extract::test {

// A test of this build's code called in-process, which runs no binary: when the tests are
// pointed at a Windows build under Wine it would only check the native code again, so it
// skips. Base is the fixture it extends (a plain test by default); its SetUp runs after the
// skip, so a fixture that prepares files prepares none for a skipped test.
template <class Base = ::testing::Test>
class InProcess : public Base {
 protected:
  void SetUp() override {
    if (underWine()) {
      GTEST_SKIP() << "in-process: checks the code of this build, not the binary run under Wine";
    }
    Base::SetUp();
  }
};

using InProcessTest = InProcess<>;

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_IN_PROCESS_TEST_H_
