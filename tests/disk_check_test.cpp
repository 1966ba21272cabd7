// What d88ls finds on a disk, told without an image: an entry's status from its size, the bytes
// that read and the errors among them.

#include "core/disk_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using EntryStatusTest = InProcessTest;

TEST_F(EntryStatusTest, EmptyThenUnreadableThenShortThenDamaged) {
  struct Case {
    int32_t size;
    int32_t readable;
    int32_t errors;
    EntryStatus status;
  };
  const std::vector<Case> cases = {
      {0, 0, 1, EntryStatus::kEmpty},         {-1024, 0, 0, EntryStatus::kEmpty},
      {1024, 0, 1, EntryStatus::kUnreadable}, {2048, 1024, 1, EntryStatus::kShort},
      {2048, 2047, 0, EntryStatus::kShort},   {2048, 2048, 1, EntryStatus::kDamaged},
      {2048, 2048, 0, EntryStatus::kOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entryStatus(c.size, c.readable, c.errors), c.status)
        << c.size << " " << c.readable << " " << c.errors;
  }
  EXPECT_STREQ(statusWord(EntryStatus::kDamaged), "damaged");
}

}  // namespace
}  // namespace d88extract::test
