// The media type bytes a D88 writer gives and their names, for every byte a header can hold.

#include "core/media_type.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using MediaTypeTest = InProcessTest;

TEST_F(MediaTypeTest, FiveBytesHaveNamesAndNoOther) {
  const std::map<int, std::string> named = {
      {0x00, "2D"}, {0x10, "2DD"}, {0x20, "2HD"}, {0x30, "1D"}, {0x40, "1DD"},
  };
  for (int byte = -1; byte <= 0x100; ++byte) {
    const auto found = named.find(byte);
    const char* name = mediaTypeName(byte);
    if (found == named.end()) {
      EXPECT_EQ(name, nullptr) << byte;
      EXPECT_FALSE(isD88MediaType(byte)) << byte;
    } else {
      ASSERT_NE(name, nullptr) << byte;
      EXPECT_EQ(name, found->second) << byte;
      EXPECT_TRUE(isD88MediaType(byte)) << byte;
    }
  }
}

}  // namespace
}  // namespace d88extract::test
