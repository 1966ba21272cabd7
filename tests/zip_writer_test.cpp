// The zip writer, read back field by field as the zip format lays them out, by the tests' own
// zip reader.

#include "core/zip_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/in_process_test.h"
#include "tests/support/zip_reader.h"

namespace d88extract::test {
namespace {

using ZipWriterTest = InProcessTest;

// Reads zip back with the tests' zip reader, failing the test on any disagreement in it.
std::vector<ZipFile> readBack(const std::vector<uint8_t>& zip) {
  std::vector<ZipFile> files;
  std::string fault;
  EXPECT_TRUE(readZip(zip, &files, &fault)) << fault;
  return files;
}

std::vector<uint8_t> bytesOf(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(ZipWriterTest, Crc32OfKnownInputs) {
  // "123456789" is the customary check input for CRC-32. The last input is built with an explicit
  // length because it contains zero bytes, at which a plain C string would end.
  const struct {
    std::string input;
    uint32_t crc;
  } cases[] = {
      {"", 0x00000000},
      {"a", 0xE8B7BE43},
      {"123456789", 0xCBF43926},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339},
      {std::string("\x00\xFF\x00\xFF", 4), 0xB2DE047C},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = bytesOf(c.input);
    EXPECT_EQ(crc32(bytes.data(), bytes.size()), c.crc) << c.input;
  }
  // In two runs, the second continuing from the first.
  const std::vector<uint8_t> digits = bytesOf("123456789");
  // The inner call covers "1234" and its result seeds the outer one over "56789"; together they
  // must equal the CRC of all nine digits.
  EXPECT_EQ(crc32(digits.data() + 4, 5, crc32(digits.data(), 4)), 0xCBF43926u);
}

TEST_F(ZipWriterTest, FilesComeBackWithNamesFlagsCrcsAndData) {
  std::vector<uint8_t> big(409600);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 + i / 256);
  const std::vector<uint8_t> text = bytesOf("A sample disk.\n");
  const std::string sjisRaw = "\x83\x5C\x83\x74\x83\x67";  // ソフト in Shift_JIS

  ZipWriter writer;
  ASSERT_TRUE(writer.addFile("README", text.data(), text.size(), false));
  ASSERT_TRUE(
      writer.addFile("disk-1/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88", big.data(), big.size(), true));
  ASSERT_TRUE(writer.addFile("EMPTY", nullptr, 0, true));
  ASSERT_TRUE(writer.addFile(sjisRaw, text.data(), 3, false));
  EXPECT_EQ(writer.getFileCount(), 4u);
  const std::vector<uint8_t> zip = writer.finish();

  const std::vector<ZipFile> files = readBack(zip);
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].name, "README");
  EXPECT_EQ(files[0].flags, 0u);
  EXPECT_EQ(files[0].data, text);
  EXPECT_EQ(files[1].name, "disk-1/\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88");
  EXPECT_EQ(files[1].flags, kZipUtf8Flag);
  EXPECT_EQ(files[1].data, big);
  EXPECT_EQ(files[2].name, "EMPTY");
  EXPECT_EQ(files[2].flags, kZipUtf8Flag);
  EXPECT_TRUE(files[2].data.empty());
  EXPECT_EQ(files[3].name, sjisRaw);
  EXPECT_EQ(files[3].flags, 0u);
  EXPECT_EQ(files[3].data, std::vector<uint8_t>(text.begin(), text.begin() + 3));
  for (const ZipFile& file : files) {
    EXPECT_EQ(file.crc, crc32(file.data.data(), file.data.size())) << file.name;
    EXPECT_EQ(file.madeBy >> 8, 3) << "made on a Unix host, so the mode below is read";
    EXPECT_EQ(file.externalAttributes >> 16, 0100644u) << file.name;
  }
}

TEST_F(ZipWriterTest, AnEmptyArchiveIsAnEndRecordAlone) {
  ZipWriter writer;
  const std::vector<uint8_t> zip = writer.finish();
  ASSERT_EQ(zip.size(), kZipEndSize);
  EXPECT_TRUE(readBack(zip).empty());
  EXPECT_TRUE(writer.finish().empty()) << "a second finish";
  const uint8_t byte = 1;
  EXPECT_FALSE(writer.addFile("LATE", &byte, 1, false));
}

TEST_F(ZipWriterTest, RefusedFilesLeaveTheArchiveAsItWas) {
  const uint8_t byte = 'x';
  ZipWriter writer;
  EXPECT_FALSE(writer.addFile("", &byte, 1, false));
  EXPECT_FALSE(writer.addFile(std::string(ZipWriter::kMaxNameSize + 1, 'n'), &byte, 1, false));
  EXPECT_TRUE(writer.addFile(std::string(ZipWriter::kMaxNameSize, 'n'), &byte, 1, false));
  EXPECT_EQ(writer.getFileCount(), 1u);
  const std::vector<ZipFile> files = readBack(writer.finish());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name.size(), ZipWriter::kMaxNameSize);
}

TEST_F(ZipWriterTest, TheArchiveSizeLimitCountsEveryByte) {
  // One file named "F" holding 10 bytes makes an archive of 30 + 1 + 10 + 46 + 1 + 22 bytes.
  constexpr uint64_t kOneFileArchive = 110;
  const std::vector<uint8_t> data(10, 0xAA);
  ZipWriter exact(kOneFileArchive);
  ASSERT_TRUE(exact.addFile("F", data.data(), data.size(), false));
  // Even an empty file with a one-letter name would add 30 + 1 + 46 + 1 = 78 bytes of headers.
  EXPECT_FALSE(exact.addFile("G", nullptr, 0, false)) << "nothing more fits";
  // The result fills the limit exactly, so addFile must already have allowed for the central
  // record and the end record that finish appends.
  EXPECT_EQ(exact.finish().size(), kOneFileArchive);

  ZipWriter tight(kOneFileArchive - 1);
  EXPECT_FALSE(tight.addFile("F", data.data(), data.size(), false));
  // Nine data bytes bring the archive to 109, exactly this limit. It also shows that the refusal
  // just before used up none of the room.
  EXPECT_TRUE(tight.addFile("F", data.data(), data.size() - 1, false));
}

TEST_F(ZipWriterTest, AtMostTheFileCountTheEndRecordHolds) {
  ZipWriter writer;
  for (std::size_t i = 0; i < ZipWriter::kMaxFiles; ++i) {
    ASSERT_TRUE(writer.addFile("f" + std::to_string(i), nullptr, 0, false)) << i;
  }
  EXPECT_FALSE(writer.addFile("one too many", nullptr, 0, false));
  const std::vector<ZipFile> files = readBack(writer.finish());
  ASSERT_EQ(files.size(), ZipWriter::kMaxFiles);
  EXPECT_EQ(files.back().name, "f" + std::to_string(ZipWriter::kMaxFiles - 1));
}

// Handed out a file at a time, the archive is the same bytes as made whole.
TEST_F(ZipWriterTest, AnArchiveHandedOutAFileAtATimeIsTheWholeOne) {
  const std::vector<uint8_t> one = bytesOf("first file");
  const std::vector<uint8_t> two = bytesOf("second");
  ZipWriter whole;
  ZipWriter pieces;
  std::vector<uint8_t> streamed;
  for (ZipWriter* zip : {&whole, &pieces}) {
    ASSERT_TRUE(zip->addFile("a", one.data(), one.size(), true));
    if (zip == &pieces) {
      const std::vector<uint8_t> piece = zip->takeWritten();
      EXPECT_EQ(piece.size(), zipEntrySize(1, one.size()));
      streamed.insert(streamed.end(), piece.begin(), piece.end());
      EXPECT_TRUE(zip->takeWritten().empty()) << "nothing written since";
    }
    ASSERT_TRUE(zip->addFile("dir/b", two.data(), two.size(), false));
    if (zip == &pieces) {
      const std::vector<uint8_t> piece = zip->takeWritten();
      EXPECT_EQ(piece.size(), zipEntrySize(5, two.size()));
      streamed.insert(streamed.end(), piece.begin(), piece.end());
    }
  }
  const std::vector<uint8_t> made = whole.finish();
  const std::vector<uint8_t> rest = pieces.finish();
  EXPECT_EQ(rest.size(), zipCentralRecordSize(1) + zipCentralRecordSize(5) + zipEndSize());
  streamed.insert(streamed.end(), rest.begin(), rest.end());
  EXPECT_EQ(streamed, made);
  EXPECT_EQ(readBack(streamed).size(), 2u);
  EXPECT_TRUE(pieces.takeWritten().empty()) << "after finish";
}

// The time set dates every file from then on, in DOS fields; a time they cannot hold is refused.
TEST_F(ZipWriterTest, FilesAreDatedTheTimeSet) {
  const std::vector<uint8_t> data = bytesOf("x");
  ZipWriter zip;
  ASSERT_TRUE(zip.addFile("before", data.data(), data.size(), true));
  struct Case {
    ZipTime time;
    bool taken;
  };
  const Case cases[] = {
      {{2027, 1, 2, 22, 16, 37}, true},   {{1980, 1, 1, 0, 0, 0}, true},
      {{2107, 12, 31, 23, 59, 60}, true}, {{1979, 12, 31, 23, 59, 59}, false},
      {{2108, 1, 1, 0, 0, 0}, false},     {{2027, 0, 1, 0, 0, 0}, false},
      {{2027, 13, 1, 0, 0, 0}, false},    {{2027, 1, 0, 0, 0, 0}, false},
      {{2027, 1, 32, 0, 0, 0}, false},    {{2027, 1, 1, 24, 0, 0}, false},
      {{2027, 1, 1, 0, 60, 0}, false},    {{2027, 1, 1, 0, 0, 61}, false},
      {{2027, 1, 1, -1, 0, 0}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ZipWriter().setTime(c.time), c.taken) << c.time.year;
  ASSERT_TRUE(zip.setTime({2027, 1, 2, 22, 16, 37}));
  ASSERT_TRUE(zip.addFile("after", data.data(), data.size(), true));
  EXPECT_FALSE(zip.setTime({2027, 13, 2, 22, 16, 37}));  // keeps the time set
  ASSERT_TRUE(zip.addFile("later", data.data(), data.size(), true));
  ASSERT_TRUE(zip.setTime({2107, 12, 31, 23, 59, 60}));
  ASSERT_TRUE(zip.addFile("last", data.data(), data.size(), true));
  const std::vector<ZipFile> files = readBack(zip.finish());
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].date, (1 << 5) | 1);
  EXPECT_EQ(files[0].time, 0);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(files[i].date, ((2027 - 1980) << 9) | (1 << 5) | 2) << i;
    EXPECT_EQ(files[i].time, (22 << 11) | (16 << 5) | 18) << i;
  }
  EXPECT_EQ(files[3].date, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(files[3].time, (23 << 11) | (59 << 5) | 29);
}

}  // namespace
}  // namespace d88extract::test
