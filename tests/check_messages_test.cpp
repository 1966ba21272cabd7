// The one choice of what is said about an image and its disks, which d88ls and the browser
// page both print: how an image stands before its disks are checked, and every message, in
// order, with the disk it belongs under.

#include "core/check_messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/disk_check.h"
#include "core/disk_header.h"
#include "core/layout.h"
#include "core/layout_check.h"
#include "frontend/json.h"
#include "image/d88_image.h"
#include "image/memory_source.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/scratch_dir.h"

namespace d88extract::test {
namespace {

using ImageStandingTest = InProcessTest;
using CheckMessagesTest = InProcessTest;

// Flattens messages to plain pairs, so one comparison checks the text, the disk index and the
// order at once; a message too many or too few fails it too.
std::vector<std::pair<int32_t, std::string>> pairs(const std::vector<CheckMessage>& messages) {
  std::vector<std::pair<int32_t, std::string>> out;
  for (const CheckMessage& message : messages) out.emplace_back(message.disk, message.text);
  return out;
}

TEST_F(ImageStandingTest, TellsEachStandingFromTheHeaderOrTheReader) {
  ScratchDir dir;
  D88Image reader;
  EXPECT_EQ(imageStanding(false, reader, nullptr), ImageStanding::kCannotOpen);

  writeFile(dir.file("short.d88"), Bytes(kDiskHeaderSize - 1, 0));
  ASSERT_TRUE(reader.open(dir.file("short.d88").c_str()));
  EXPECT_EQ(imageStanding(true, reader, nullptr), ImageStanding::kNoDisk);

  Disk disk = toolDisk({{"A", 2, 1, 2, 1}}, 4);
  const Bytes good = buildImage({disk});
  disk.mediaType = 0x50;
  const Bytes otherMedia = buildImage({disk});
  writeFile(dir.file("good.d88"), good);
  writeFile(dir.file("other.d88"), otherMedia);
  const DiskHeader goodHeader = decodeDiskHeader(good.data());
  const DiskHeader otherHeader = decodeDiskHeader(otherMedia.data());

  // The header read on its own decides; without it, the reader's media type byte does.
  ASSERT_TRUE(reader.open(dir.file("good.d88").c_str()));
  EXPECT_EQ(imageStanding(true, reader, &goodHeader), ImageStanding::kDisks);
  EXPECT_EQ(imageStanding(true, reader, &otherHeader), ImageStanding::kNotD88Image);
  EXPECT_EQ(imageStanding(true, reader, nullptr), ImageStanding::kDisks);
  ASSERT_TRUE(reader.open(dir.file("other.d88").c_str()));
  EXPECT_EQ(imageStanding(true, reader, &goodHeader), ImageStanding::kDisks);
  EXPECT_EQ(imageStanding(true, reader, nullptr), ImageStanding::kNotD88Image);

  // Cut below one header once open: neither header reads, and nothing says the file is no D88
  // image; the disk's own check says its header cannot be read.
  ASSERT_TRUE(reader.open(dir.file("good.d88").c_str()));
  std::filesystem::resize_file(dir.file("good.d88"), kDiskHeaderSize - 1);
  ImageHeaders headers;
  EXPECT_FALSE(headers.load(reader));
  EXPECT_FALSE(reader.selectDisk(0));
  EXPECT_EQ(imageStanding(true, reader, headers.disk(0)), ImageStanding::kDisks);
}

// A compressed file's first bytes name its kind; a file that only starts like one does not.
TEST_F(ImageStandingTest, CompressedFilesAreToldByTheirFirstBytes) {
  struct Case {
    Bytes bytes;
    const char* kind;  // null: none
  };
  const std::vector<Case> cases = {
      {{0x1F, 0x8B, 0x08}, "gzip"},
      {{0x1F, 0x8B, 0x07}, nullptr},  // no other method than deflate
      {{0x1F, 0x8B}, nullptr},
      {{'B', 'Z', 'h', '1', 0x31, 0x41, 0x59, 0x26, 0x53, 0x59, 0xFF}, "bzip2"},
      {{'B', 'Z', 'h', '9', 0x17, 0x72, 0x45, 0x38, 0x50, 0x90}, "bzip2"},
      {{'B', 'Z', 'h', '0', 0x31, 0x41, 0x59, 0x26, 0x53, 0x59}, nullptr},
      {{'B', 'Z', 'h', '9', 'D', 'I', 'S', 'K', 0, 0}, nullptr},  // a disk named "BZh9DISK"
      {{'B', 'Z', 'h', '9', 0x31, 0x41, 0x59, 0x26, 0x53}, nullptr},
      {{0xFD, '7', 'z', 'X', 'Z', 0x00}, "xz"},
      {{0xFD, '7', 'z', 'X', 'Z', 0x01}, nullptr},
      {{0x28, 0xB5, 0x2F, 0xFD}, "zstd"},
      {{0x28, 0xB5, 0x2F, 0xFC}, nullptr},
      {{'P', 'K', 0x03, 0x04}, "zip"},
      {{'P', 'K', 0x05, 0x06}, "zip"},
      {{'P', 'K', 0x01, 0x02}, nullptr},
      {{'G', 'A', 'M', 'E'}, nullptr},
      {{}, nullptr},
  };
  for (const Case& c : cases) {
    const auto named = [](const char* kind) {
      return std::string(kind == nullptr ? "none" : kind);
    };
    EXPECT_EQ(named(compressionKind(c.bytes.data(), c.bytes.size())), named(c.kind))
        << c.bytes.size();
    MemoryByteSource source(c.bytes);
    EXPECT_EQ(named(compressionKind(source)), named(c.kind)) << c.bytes.size();
  }
  // A compressed file is no D88 image, whatever its headers say.
  ScratchDir dir;
  D88Image reader;
  Bytes good = buildImage({toolDisk({{"A", 2, 1, 2, 1}}, 4)});
  writeFile(dir.file("good.d88"), good);
  ASSERT_TRUE(reader.open(dir.file("good.d88").c_str()));
  EXPECT_EQ(imageStanding(true, reader, nullptr, "gzip"), ImageStanding::kNotD88Image);
  writeFile(dir.file("short.d88"), {0x1F, 0x8B, 0x08});
  ASSERT_TRUE(reader.open(dir.file("short.d88").c_str()));
  EXPECT_EQ(imageStanding(true, reader, nullptr, "gzip"), ImageStanding::kNotD88Image);
  EXPECT_EQ(imageStanding(false, reader, nullptr, "gzip"), ImageStanding::kCannotOpen);
}

TEST_F(CheckMessagesTest, TheImageAsAWholeWithWhy) {
  EXPECT_EQ(standingText(ImageStanding::kCannotOpen, "No such file or directory"),
            "cannot open the image: No such file or directory");
  EXPECT_EQ(standingText(ImageStanding::kNotD88Image, "", "xz"),
            "not a D88 image (xz-compressed: decompress it first)");
  EXPECT_EQ(standingText(ImageStanding::kNoDisk, "", nullptr), "no disk in the image");
  EXPECT_EQ(pairs(checkMessages(ImageStanding::kNotD88Image, {}, "zstd")),
            (std::vector<std::pair<int32_t, std::string>>{
                {kWholeImage, "not a D88 image (zstd-compressed: decompress it first)"}}));
}

TEST_F(CheckMessagesTest, TheImageAsAWhole) {
  using Said = std::vector<std::pair<int32_t, std::string>>;
  EXPECT_EQ(pairs(checkMessages(ImageStanding::kCannotOpen, {})),
            (Said{{kWholeImage, "cannot open the image"}}));
  EXPECT_EQ(pairs(checkMessages(ImageStanding::kNoDisk, {})),
            (Said{{kWholeImage, "no disk in the image"}}));
  EXPECT_EQ(pairs(checkMessages(ImageStanding::kNotD88Image, {})),
            (Said{{kWholeImage, "not a D88 image"}}));
  // Opened disks with nothing to say give an empty list, not a message that all is well.
  EXPECT_EQ(pairs(checkMessages(ImageStanding::kDisks, {})), Said{});
}

// Sets three fields only; a test whose message quotes sector counts or sizes must fill in
// layout.records and layout.sizeCodes itself.
DiskCheck diskCheck(bool selected, LayoutVerdict verdict, int32_t directoryBytes) {
  DiskCheck check;
  check.selected = selected;
  check.layout.verdict = verdict;
  check.directoryBytes = directoryBytes;
  return check;
}

DiskCheck cutDisk(int64_t bytesPastEnd, int32_t directoryBytes) {
  DiskCheck check = diskCheck(true, LayoutVerdict::kThisLayout, directoryBytes);
  check.bytesPastEnd = bytesPastEnd;
  return check;
}

TEST_F(CheckMessagesTest, EachDiskInOrderUnderItsIndex) {
  constexpr int32_t kFull = static_cast<int32_t>(kDirectorySize);
  DiskCheck other = diskCheck(true, LayoutVerdict::kOtherLayout, 0);
  other.layout.records = 16;
  other.layout.sizeCodes = {1};
  DiskCheck otherRead = diskCheck(true, LayoutVerdict::kOtherLayout, 3072);
  otherRead.layout.records = 3;
  otherRead.layout.sizeCodes = {3};
  const std::vector<DiskCheck> disks = {
      diskCheck(true, LayoutVerdict::kThisLayout, kFull),
      diskCheck(false, LayoutVerdict::kUnformatted, 0),
      other,
      diskCheck(true, LayoutVerdict::kThisLayout, 1024),
      otherRead,
      diskCheck(true, LayoutVerdict::kUnformatted, 0),
      diskCheck(true, LayoutVerdict::kThisLayout, 0),
      diskCheck(true, LayoutVerdict::kNoTrackOne, kFull),
      cutDisk(1, kFull),
      cutDisk(108688, 1024),
  };
  const std::vector<std::pair<int32_t, std::string>> expected = {
      {1, "disk 1: its header cannot be read"},
      {2, "disk 2: not this layout: track 1 holds 16 sectors of 256 bytes"},
      {3, "disk 3: the directory track read only 1024 of 5120 bytes"},
      {4, "disk 4: not this layout: track 1 holds 3 sectors of 1024 bytes"},
      {4, "disk 4: the directory track read only 3072 of 5120 bytes"},
      {5, "disk 5: unformatted: no track holds a sector"},
      {6, "disk 6: the directory track read only 0 of 5120 bytes"},
      {7, "disk 7: not this layout: track 1 holds no sector"},
      {8, "disk 8: the image ends 1 byte before the disk's end"},
      {9, "disk 9: the image ends 108688 bytes before the disk's end"},
      {9, "disk 9: the directory track read only 1024 of 5120 bytes"},
  };
  EXPECT_EQ(pairs(checkMessages(ImageStanding::kDisks, disks)), expected);

  // Each with its code and args, for a front end that words it itself.
  const std::vector<std::string> coded = {
      "1 header_unread {}",
      "2 other_layout {\"records\":16,\"more_than\":false,\"size_codes\":[1],\"sizes\":"
      "[\"256\"],\"ids_wrong\":false}",
      "3 directory_short {\"read\":1024,\"of\":5120}",
      "4 other_layout {\"records\":3,\"more_than\":false,\"size_codes\":[3],\"sizes\":"
      "[\"1024\"],\"ids_wrong\":false}",
      "4 directory_short {\"read\":3072,\"of\":5120}",
      "5 unformatted {}",
      "6 directory_short {\"read\":0,\"of\":5120}",
      "7 no_track_one {}",
      "8 cut_disk {\"bytes\":1}",
      "9 cut_disk {\"bytes\":108688}",
      "9 directory_short {\"read\":1024,\"of\":5120}",
  };
  std::vector<std::string> got;
  for (const CheckMessage& message : checkMessages(ImageStanding::kDisks, disks)) {
    std::string args;
    appendMessageArgs(&args, message.args);
    got.push_back(std::to_string(message.disk) + " " + message.code + " " + args);
  }
  EXPECT_EQ(got, coded);
}

TEST_F(CheckMessagesTest, EveryLayoutVerdictsArgs) {
  LayoutCheck cut;
  cut.verdict = LayoutVerdict::kOtherLayout;
  cut.records = 4096;
  cut.cut = true;
  cut.sizeCodes = {0, 3, 200};
  LayoutCheck ids;
  ids.verdict = LayoutVerdict::kOtherLayout;
  ids.records = 5;
  ids.sizeCodes = {3};
  const struct {
    LayoutCheck layout;
    std::string text;
    std::string args;
  } cases[] = {
      {cut,
       "not this layout: track 1 holds more than 4096 sectors of 128, 1024 and 128 << 200 bytes",
       "{\"records\":4096,\"more_than\":true,\"size_codes\":[0,3,200],\"sizes\":[\"128\","
       "\"1024\",\"128 << 200\"],\"ids_wrong\":false}"},
      {ids, "not this layout: track 1 holds 5 sectors of 1024 bytes, not C 0, H 1, R 1 to 5",
       "{\"records\":5,\"more_than\":false,\"size_codes\":[3],\"sizes\":[\"1024\"],"
       "\"ids_wrong\":true}"},
  };
  for (const auto& c : cases) {
    const std::vector<CheckMessage> notes =
        diskNotes(4, true, c.layout, static_cast<int32_t>(kDirectorySize), 0);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].disk, 4);
    EXPECT_EQ(notes[0].text, c.text);
    EXPECT_STREQ(notes[0].code, "other_layout");
    std::string args;
    appendMessageArgs(&args, notes[0].args);
    EXPECT_EQ(args, c.args);
  }
  // The image as a whole.
  const struct {
    CheckMessage message;
    const char* code;
    std::string args;
  } whole[] = {
      {standingMessage(ImageStanding::kCannotOpen, "Permission denied"), "cannot_open",
       "{\"reason\":\"Permission denied\"}"},
      {standingMessage(ImageStanding::kNoDisk), "no_disk", "{}"},
      {standingMessage(ImageStanding::kNotD88Image), "not_d88_image", "{}"},
      {standingMessage(ImageStanding::kNotD88Image, "", "bzip2"), "compressed",
       "{\"kind\":\"bzip2\"}"},
      {standingMessage(ImageStanding::kDisks), "", "{}"},
  };
  for (const auto& c : whole) {
    EXPECT_STREQ(c.message.code, c.code);
    EXPECT_EQ(c.message.disk, kWholeImage);
    std::string args;
    appendMessageArgs(&args, c.message.args);
    EXPECT_EQ(args, c.args) << c.code;
  }
}

TEST_F(CheckMessagesTest, AnImageIsGoodWhenItHasDisksAndEachPasses) {
  constexpr int32_t kFull = static_cast<int32_t>(kDirectorySize);
  const DiskCheck good = diskCheck(true, LayoutVerdict::kThisLayout, kFull);
  DiskCheck refused = good;
  refused.entries.push_back(CheckedEntry{1, {}, 1024, 1024, EntryStatus::kOk, false, {}});
  DiskCheck shortFile = good;
  shortFile.entries.push_back(CheckedEntry{1, {}, 2048, 1024, EntryStatus::kShort, true, {}});
  DiskCheck fine = good;
  fine.entries.push_back(CheckedEntry{1, {}, 1024, 1024, EntryStatus::kOk, true, {}});
  EXPECT_TRUE(imageIsGood(ImageStanding::kDisks, {good}));
  EXPECT_TRUE(imageIsGood(ImageStanding::kDisks, {fine, good, fine}));
  for (const ImageStanding standing :
       {ImageStanding::kCannotOpen, ImageStanding::kNoDisk, ImageStanding::kNotD88Image}) {
    EXPECT_FALSE(imageIsGood(standing, {good})) << static_cast<int>(standing);
  }
  // One disk that does not pass, wherever it is, and the image does not either.
  for (const DiskCheck& bad : {refused, shortFile, diskCheck(false, LayoutVerdict::kThisLayout, 0),
                               diskCheck(true, LayoutVerdict::kOtherLayout, kFull),
                               diskCheck(true, LayoutVerdict::kThisLayout, kFull - 1)}) {
    EXPECT_FALSE(imageIsGood(ImageStanding::kDisks, {bad}));
    EXPECT_FALSE(imageIsGood(ImageStanding::kDisks, {good, bad}));
    EXPECT_FALSE(imageIsGood(ImageStanding::kDisks, {bad, good}));
  }
}

// A disk's verdict: faults for a file whose status is not ok; a notice for a disk with no file
// or one something is said of; else good, whatever the names.
TEST_F(CheckMessagesTest, ADisksVerdictWeighsItsFilesApartFromWhatIsSaidOfIt) {
  constexpr int32_t kFull = static_cast<int32_t>(kDirectorySize);
  const auto entry = [](EntryStatus status, bool nameWritten) {
    return CheckedEntry{1,      {},          2048, status == EntryStatus::kOk ? 2048 : 1024,
                        status, nameWritten, {}};
  };
  const DiskCheck good = diskCheck(true, LayoutVerdict::kThisLayout, kFull);
  const struct {
    const char* what;
    DiskCheck check;
    std::vector<CheckedEntry> entries;
    DiskVerdict verdict;
  } cases[] = {
      {"files that read",
       good,
       {entry(EntryStatus::kOk, true), entry(EntryStatus::kOk, true)},
       DiskVerdict::kGood},
      {"a name not written", good, {entry(EntryStatus::kOk, false)}, DiskVerdict::kGood},
      {"a short file",
       good,
       {entry(EntryStatus::kOk, true), entry(EntryStatus::kShort, true)},
       DiskVerdict::kFaults},
      {"an unreadable file", good, {entry(EntryStatus::kUnreadable, true)}, DiskVerdict::kFaults},
      {"a damaged file", good, {entry(EntryStatus::kDamaged, true)}, DiskVerdict::kFaults},
      {"an empty entry", good, {entry(EntryStatus::kEmpty, true)}, DiskVerdict::kFaults},
      {"no file", good, {}, DiskVerdict::kNotice},
      {"a header not read",
       diskCheck(false, LayoutVerdict::kUnformatted, 0),
       {},
       DiskVerdict::kNotice},
      {"cut, its files read",
       cutDisk(1, kFull),
       {entry(EntryStatus::kOk, true)},
       DiskVerdict::kNotice},
      {"cut, a file short",
       cutDisk(1, kFull),
       {entry(EntryStatus::kShort, true)},
       DiskVerdict::kFaults},
      {"a short directory, its files read",
       diskCheck(true, LayoutVerdict::kThisLayout, kFull - 1),
       {entry(EntryStatus::kOk, true)},
       DiskVerdict::kNotice},
      {"another layout, its files read",
       diskCheck(true, LayoutVerdict::kOtherLayout, kFull),
       {entry(EntryStatus::kOk, true)},
       DiskVerdict::kNotice},
      {"another layout, no file",
       diskCheck(true, LayoutVerdict::kOtherLayout, 0),
       {},
       DiskVerdict::kNotice},
      {"no track 1", diskCheck(true, LayoutVerdict::kNoTrackOne, 0), {}, DiskVerdict::kNotice},
      {"unformatted", diskCheck(true, LayoutVerdict::kUnformatted, 0), {}, DiskVerdict::kNotice},
  };
  for (const auto& c : cases) {
    DiskCheck check = c.check;
    check.entries = c.entries;
    EXPECT_EQ(diskVerdictWord(diskVerdict(check)), std::string(diskVerdictWord(c.verdict)))
        << c.what;
  }
}

}  // namespace
}  // namespace d88extract::test
