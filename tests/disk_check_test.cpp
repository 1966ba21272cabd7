// What d88ls finds on a disk: an entry's status from its size, the bytes that read and the
// errors among them; each entry of a disk checked as extraction would read it; and when a disk
// passes.

#include "core/disk_check.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/layout.h"
#include "core/layout_check.h"
#include "image/d88_image.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/open_image.h"

namespace d88extract::test {
namespace {

using EntryStatusTest = InProcessTest;
using DiskCheckTest = InProcessTest;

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

TEST_F(DiskCheckTest, EachEntryAsExtractionWouldReadIt) {
  // Track 2 sector 3 has an error status, track 2 sector 1 deleted data; track 3 has no sector
  // 5, so a read that runs into it stops there, before track 4 sector 1's error; there is no
  // track 5.
  Disk disk = toolDisk({{"GOOD", 2, 1, 2, 2},
                        {"BAD", 2, 3, 2, 3},
                        {"SHORT", 3, 4, 4, 1},
                        {"LOST", 5, 1, 5, 1},
                        {"NONE", 3, 2, 3, 1},
                        {"A:B", 3, 1, 3, 1}},
                       5);
  disk.name = "CHECKED";
  disk.mediaType = 0x10;
  disk.tracks[2][2].status = 0xB0;
  disk.tracks[2][0].deletedMark = 1;
  disk.tracks[3].pop_back();
  for (SectorRecord& record : disk.tracks[3]) record.sectorCount = 4;
  disk.tracks[4][0].status = 0xB0;
  OpenImage image({disk, toolDisk({}, 2)});
  uint8_t directory[d88extract::kDirectorySize];
  std::vector<uint8_t> fileBuffer(kFileBufferSize);
  const DiskCheck check = checkDisk(image.reader, 0, directory, fileBuffer.data());
  EXPECT_TRUE(check.selected);
  EXPECT_EQ(check.name, "CHECKED");
  EXPECT_EQ(check.mediaType, 0x10);
  EXPECT_EQ(check.directoryBytes, static_cast<int32_t>(kDirectorySize));
  EXPECT_EQ(check.layout.verdict, LayoutVerdict::kThisLayout);
  struct Row {
    std::size_t slot;
    std::string name;
    int32_t size;
    int32_t readable;
    EntryStatus status;
    bool nameWritten;
    int32_t errors;
    int32_t deleted;
  };
  const std::vector<Row> rows = {
      {1, "GOOD", 2048, 2048, EntryStatus::kOk, true, 0, 1},
      {2, "BAD", 1024, 1024, EntryStatus::kDamaged, true, 1, 0},
      {3, "SHORT", 3072, 1024, EntryStatus::kShort, true, 0, 0},
      {4, "LOST", 1024, 0, EntryStatus::kUnreadable, true, 0, 0},
      {5, "NONE", 0, 0, EntryStatus::kEmpty, true, 0, 0},
      {6, "A:B", 1024, 1024, EntryStatus::kOk, false, 0, 0},
  };
  ASSERT_EQ(check.entries.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CheckedEntry& got = check.entries[i];
    const Row& want = rows[i];
    EXPECT_EQ(got.slot, want.slot) << want.name;
    EXPECT_EQ(got.entry.name, want.name) << want.name;
    EXPECT_EQ(got.size, want.size) << want.name;
    EXPECT_EQ(got.readable, want.readable) << want.name;
    EXPECT_EQ(got.status, want.status) << want.name;
    EXPECT_EQ(got.nameWritten, want.nameWritten) << want.name;
    EXPECT_EQ(got.marks.errors, want.errors) << want.name;
    EXPECT_EQ(got.marks.deleted, want.deleted) << want.name;
  }
  EXPECT_FALSE(diskIsGood(check));

  // Disk 1 of the image has no file; there is no disk 2.
  const DiskCheck empty = checkDisk(image.reader, 1, directory, fileBuffer.data());
  EXPECT_TRUE(empty.selected);
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_TRUE(diskIsGood(empty));
  const DiskCheck none = checkDisk(image.reader, 2, directory, fileBuffer.data());
  EXPECT_FALSE(none.selected);
  EXPECT_TRUE(none.entries.empty());
  EXPECT_EQ(none.mediaType, -1);
  EXPECT_FALSE(diskIsGood(none));
}

// Names judged as d88get writes them: raw, or with utf8Names in UTF-8 when valid Shift_JIS;
// and where the disk ends against the image's end.
TEST_F(DiskCheckTest, NamesAsTheyAreWrittenAndTheImageCutShort) {
  // ソフト and 表 end in 0x5C, a backslash as a raw name; the last is no Shift_JIS.
  const std::vector<DirEntry> entries = {{"\x83\x5c\x83\x74\x83\x67", 2, 1, 2, 1},
                                         {"\x95\x5c", 2, 1, 2, 1},
                                         {"A\\\x83", 2, 1, 2, 1},
                                         {"PLAIN", 2, 1, 2, 1}};
  Bytes bytes = buildImage({toolDisk(entries, 3)});
  std::vector<uint8_t> fileBuffer(kFileBufferSize);
  uint8_t directory[kDirectorySize];
  for (const bool utf8 : {false, true}) {
    OpenImage image(bytes);
    const DiskCheck check = checkDisk(image.reader, 0, directory, fileBuffer.data(), utf8);
    ASSERT_EQ(check.entries.size(), 4u);
    EXPECT_EQ(check.entries[0].nameWritten, utf8);
    EXPECT_EQ(check.entries[1].nameWritten, utf8);
    EXPECT_FALSE(check.entries[2].nameWritten);
    EXPECT_TRUE(check.entries[3].nameWritten);
    EXPECT_EQ(check.bytesPastEnd, 0);
  }
  for (const std::size_t missing : {std::size_t{1}, std::size_t{1040}, bytes.size() - 688}) {
    OpenImage image(Bytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(missing)));
    const DiskCheck check = checkDisk(image.reader, 0, directory, fileBuffer.data());
    EXPECT_EQ(check.bytesPastEnd, static_cast<int64_t>(missing));
    EXPECT_FALSE(diskIsGood(check));
  }
}

TEST_F(DiskCheckTest, ADiskIsGoodOnlyWhenNothingIsAmiss) {
  DiskCheck good;
  good.selected = true;
  good.directoryBytes = static_cast<int32_t>(kDirectorySize);
  good.layout.verdict = LayoutVerdict::kThisLayout;
  CheckedEntry entry{};
  entry.status = EntryStatus::kOk;
  entry.nameWritten = true;
  good.entries = {entry, entry};
  EXPECT_TRUE(diskIsGood(good));

  std::vector<std::pair<const char*, DiskCheck>> bad(6, {"", good});
  bad[0].first = "not selected";
  bad[0].second.selected = false;
  bad[1].first = "another layout";
  bad[1].second.layout.verdict = LayoutVerdict::kOtherLayout;
  bad[2].first = "the directory cut short";
  bad[2].second.directoryBytes = static_cast<int32_t>(kDirectorySize) - 1;
  bad[3].first = "an entry that is not ok";
  bad[3].second.entries[1].status = EntryStatus::kEmpty;
  bad[4].first = "a name that is not written";
  bad[4].second.entries[1].nameWritten = false;
  bad[5].first = "a disk that runs past the image's end";
  bad[5].second.bytesPastEnd = 1;
  for (const auto& [what, check] : bad) EXPECT_FALSE(diskIsGood(check)) << what;
}

}  // namespace
}  // namespace d88extract::test
