// The counts of a checked disk's files and the summary line of them, which d88ls prints under
// a disk's rows and the page shows under its table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/disk_check.h"
#include "frontend/report.h"
#include "tests/support/in_process_test.h"

namespace d88extract::test {
namespace {

using FileSummaryTest = InProcessTest;

CheckedEntry checked(int32_t size, int32_t readable, EntryStatus status, bool nameWritten) {
  CheckedEntry entry{};
  entry.size = size;
  entry.readable = readable;
  entry.status = status;
  entry.nameWritten = nameWritten;
  return entry;
}

DiskCheck diskOf(const std::vector<CheckedEntry>& entries) {
  DiskCheck check;
  check.selected = true;
  check.entries = entries;
  return check;
}

TEST_F(FileSummaryTest, CountsAndTheirLine) {
  struct Case {
    std::vector<CheckedEntry> entries;
    std::string line;
  };
  std::vector<Case> cases = {
      {{},
       "0 files, 0 bytes, 0 readable: 0 ok, 0 damaged, 0 short, 0 unreadable, 0 empty, "
       "0 refused names"},
      {{checked(1, 1, EntryStatus::kOk, false)},
       "1 file, 1 bytes, 1 readable: 1 ok, 0 damaged, 0 short, 0 unreadable, 0 empty, "
       "1 refused name"},
      // An empty entry's size below 0 adds nothing to the bytes listed.
      {{checked(2048, 2048, EntryStatus::kOk, true), checked(-1024, 0, EntryStatus::kEmpty, false),
        checked(3072, 1024, EntryStatus::kShort, false)},
       "3 files, 5120 bytes, 3072 readable: 1 ok, 0 damaged, 1 short, 0 unreadable, 1 empty, "
       "2 refused names"},
  };
  // A count of each status that tells every place apart: 1 ok, 2 damaged, ..., 5 empty.
  Case each;
  const EntryStatus order[] = {EntryStatus::kOk, EntryStatus::kDamaged, EntryStatus::kShort,
                               EntryStatus::kUnreadable, EntryStatus::kEmpty};
  for (int place = 0; place < kEntryStatusCount; ++place) {
    for (int i = 0; i <= place; ++i) each.entries.push_back(checked(0, 0, order[place], true));
  }
  each.line =
      "15 files, 0 bytes, 0 readable: 1 ok, 2 damaged, 3 short, 4 unreadable, 5 empty, "
      "0 refused names";
  cases.push_back(each);

  for (const Case& c : cases) {
    const FileSummary summary = summarizeFiles(diskOf(c.entries));
    EXPECT_EQ(summary.files, static_cast<int64_t>(c.entries.size()));
    EXPECT_EQ(fileSummaryText(summary), c.line);
  }
}

TEST_F(FileSummaryTest, TheCountsThemselves) {
  const FileSummary summary = summarizeFiles(diskOf({
      checked(1024, 1024, EntryStatus::kOk, true),
      checked(2048, 2048, EntryStatus::kDamaged, false),
      checked(1024, 0, EntryStatus::kUnreadable, true),
      checked(0, 0, EntryStatus::kEmpty, true),
  }));
  EXPECT_EQ(summary.files, 4);
  EXPECT_EQ(summary.bytes, 4096);
  EXPECT_EQ(summary.readable, 3072);
  EXPECT_EQ(summary.byStatus[static_cast<int>(EntryStatus::kOk)], 1);
  EXPECT_EQ(summary.byStatus[static_cast<int>(EntryStatus::kDamaged)], 1);
  EXPECT_EQ(summary.byStatus[static_cast<int>(EntryStatus::kShort)], 0);
  EXPECT_EQ(summary.byStatus[static_cast<int>(EntryStatus::kUnreadable)], 1);
  EXPECT_EQ(summary.byStatus[static_cast<int>(EntryStatus::kEmpty)], 1);
  EXPECT_EQ(summary.refused, 1);
}

}  // namespace
}  // namespace d88extract::test
