// Extraction: the files the tool writes into its working directory, byte for byte, and the
// files it must leave alone.

#include "core/extract.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_name.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/listing_line.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

namespace fs = std::filesystem;

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

class ExtractTest : public ::testing::Test {
 protected:
  ToolResult runOn(const Disk& disk, RunAs as = RunAs::kSelf) {
    writeFile(imagePath(), buildImage({disk}));
    return runTool({imagePath()}, work.path(), as);
  }
  std::string imagePath() const { return images.file("disk.d88"); }
  Bytes written(const std::string& name) const { return readFile(work.file(name)); }

  ScratchDir images;
  ScratchDir work;
};

TEST_F(ExtractTest, WritesEveryReadableFileUnchanged) {
  const std::vector<DirEntry> entries = {
      {"ONE", 2, 1, 2, 1},          // a single sector
      {"CROSS", 2, 4, 3, 1},        // sectors 4 and 5 of track 2, then sector 1 of track 3
      {"LARGE", 4, 1, 85, 5},       // 410 sectors: more than the fixed file buffer holds
      {"PASTEND", 160, 1, 170, 5},  // runs past track index 163: cut short after 20 sectors
      {"NOSTART", 200, 1, 200, 2},  // starts on no track: nothing to write
  };
  const Disk disk = toolDisk(entries);
  const ToolResult result = runOn(disk);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, listingLine("ONE", 2, 1, 2, 1, 0x400) +
                            listingLine("CROSS", 2, 4, 3, 1, 0xC00) +
                            listingLine("LARGE", 4, 1, 85, 5, 410 * 1024) +
                            listingLine("PASTEND", 160, 1, 170, 5, 55 * 1024) +
                            listingLine("NOSTART", 200, 1, 200, 2, 0x800));
  EXPECT_EQ(work.list(), (std::vector<std::string>{"CROSS", "LARGE", "ONE", "PASTEND"}));
  EXPECT_EQ(written("ONE"), sectorRun(disk, 2, 1, 1));
  const Bytes cross = written("CROSS");
  ASSERT_EQ(cross.size(), 3072u);
  Bytes expected = sectorRun(disk, 2, 4, 2);
  const Bytes track3 = sectorRun(disk, 3, 1, 1);
  expected.insert(expected.end(), track3.begin(), track3.end());
  EXPECT_EQ(cross, expected);
  EXPECT_EQ(written("LARGE"), sectorRun(disk, 4, 1, 410));
  EXPECT_EQ(written("PASTEND").size(), 20u * 1024);
  EXPECT_EQ(written("PASTEND"), sectorRun(disk, 160, 1, 20));
}

TEST_F(ExtractTest, PartlyReadableFileHoldsOnlyTheBytesRead) {
  // LARGE first fills the file buffer, so anything left over from it would show in SHORT.
  Disk disk = toolDisk({{"LARGE", 2, 1, 9, 5}, {"SHORT", 2, 1, 9, 5}, {"GAP", 10, 1, 12, 5}});
  disk.tracks[11].clear();  // GAP cannot be read past track 10
  const ToolResult result = runOn(disk);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(written("GAP"), sectorRun(disk, 10, 1, 5));

  // A sector whose data is shorter than 1,024 bytes ends the file before it.
  disk.tracks[3][2].data.resize(500);
  writeFile(imagePath(), buildImage({disk}));
  EXPECT_EQ(runTool({imagePath()}, work.path()).status, 0);
  EXPECT_EQ(written("SHORT"), sectorRun(disk, 2, 1, 7));
}

TEST_F(ExtractTest, LaterEntryOfTheSameNameWinsOnlyWhenItReads) {
  const Disk disk = toolDisk(
      {{"DUP", 2, 1, 2, 1}, {"DUP", 3, 2, 3, 2}, {"KEEP", 4, 1, 4, 1}, {"KEEP", 200, 1, 200, 1}});
  EXPECT_EQ(runOn(disk).status, 0);
  EXPECT_EQ(written("DUP"), sectorRun(disk, 3, 2, 1));
  EXPECT_EQ(written("KEEP"), sectorRun(disk, 4, 1, 1));
}

TEST_F(ExtractTest, ExistingFileIsReplacedNotAppendedTo) {
  writeFile(work.file("GAME"), Bytes(5000, 'x'));
  const Disk disk = toolDisk({{"GAME", 2, 1, 2, 1}});
  EXPECT_EQ(runOn(disk).status, 0);
  EXPECT_EQ(written("GAME"), sectorRun(disk, 2, 1, 1));
}

TEST_F(ExtractTest, EmptyOrNegativeSizeLeavesExistingFileUntouched) {
  const Bytes before = textBytes("keep me");
  writeFile(work.file("ZERO"), before);
  writeFile(work.file("BACK"), before);
  const ToolResult result = runOn(toolDisk({{"ZERO", 3, 2, 3, 1}, {"BACK", 3, 1, 1, 5}}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out,
            listingLine("ZERO", 3, 2, 3, 1, 0) + listingLine("BACK", 3, 1, 1, 5, 0xFFFFEC00u));
  EXPECT_EQ(written("ZERO"), before);
  EXPECT_EQ(written("BACK"), before);
  EXPECT_EQ(work.list(), (std::vector<std::string>{"BACK", "ZERO"}));
}

TEST_F(ExtractTest, NamesThatAreNotPlainFileNamesAreNeverWritten) {
  // The working directory sits inside a folder of its own, so a name that climbed out of it
  // would leave a file beside it.
  ScratchDir outer;
  const std::string inner = outer.file("work");
  fs::create_directory(inner);
  const std::vector<std::string> unsafe = {"",     ".",    "..",  "...",     "../ESC",
                                           "/ESC", "A\\B", "C:D", "..\\ESC", "SUB/F"};
  std::vector<std::string> safe = {".HIDDEN", "..A", "A.B", "-N"};
  if (!underWine()) safe.push_back("\xB1\xB2");  // half-width katakana, as bytes
  std::vector<DirEntry> entries;
  for (const std::string& name : unsafe) entries.push_back({name, 2, 1, 2, 1});
  for (const std::string& name : safe) entries.push_back({name, 2, 1, 2, 1});
  fs::create_directory(inner + "/SUB");
  const Disk disk = toolDisk(entries, 3);
  writeFile(imagePath(), buildImage({disk}));
  const ToolResult result = runTool({imagePath()}, inner);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'),
            static_cast<long>(entries.size()));
  EXPECT_EQ(outer.list(), std::vector<std::string>{"work"});
  EXPECT_TRUE(fs::is_empty(inner + "/SUB"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(inner)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = safe;
  expected.push_back("SUB");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  for (const std::string& name : safe)
    EXPECT_EQ(readFile(inner + "/" + name), sectorRun(disk, 2, 1, 1));

  for (const std::string& name : unsafe) EXPECT_FALSE(d88extract::isPlainFileName(name.c_str()));
  for (const std::string& name : safe) EXPECT_TRUE(d88extract::isPlainFileName(name.c_str()));
}

TEST_F(ExtractTest, TheImageItselfIsNeverOverwritten) {
  // The image stands in the working directory under an entry's name, as a hard link and behind
  // a symbolic link; every entry reads, and each would truncate the image.
  const Disk disk = toolDisk(
      {{"DISK.D88", 2, 1, 2, 5}, {"LINK", 2, 1, 2, 5}, {"SYM", 2, 1, 2, 5}, {"OTHER", 2, 1, 2, 1}});
  const Bytes image = buildImage({disk});
  const std::string path = work.file("DISK.D88");
  writeFile(path, image);
  fs::create_hard_link(path, work.file("LINK"));
  fs::create_symlink("DISK.D88", work.file("SYM"));
  const ToolResult result = runTool({"DISK.D88"}, work.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 4);
  EXPECT_EQ(readFile(path), image);
  EXPECT_EQ(written("OTHER"), sectorRun(disk, 2, 1, 1));
}

TEST_F(ExtractTest, OnlyRegularFilesAreWritten) {
  // A FIFO under an entry's name would stall the run until something read it; a device behind a
  // link is no file either. Both are left as they are, and the run goes on.
  ASSERT_EQ(mkfifo(work.file("PIPE").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", work.file("NULL"));
  const Disk disk = toolDisk({{"PIPE", 2, 1, 2, 1}, {"NULL", 2, 1, 2, 1}, {"AFTER", 2, 2, 2, 2}});
  const ToolResult result = runOn(disk);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, listingLine("PIPE", 2, 1, 2, 1, 0x400) +
                            listingLine("NULL", 2, 1, 2, 1, 0x400) +
                            listingLine("AFTER", 2, 2, 2, 2, 0x400));
  EXPECT_TRUE(fs::is_fifo(work.file("PIPE")));
  EXPECT_EQ(written("AFTER"), sectorRun(disk, 2, 2, 1));
}

TEST_F(ExtractTest, SymbolicLinksAreNeverWrittenThroughHardLinksAreReplaced) {
  if (underWine()) {
    GTEST_SKIP() << "Wine shows a Unix symbolic link to a Windows program as the file it leads "
                    "to, not as a reparse point, so a Windows build cannot tell it from a file";
  }
  // The links lead out of the working directory: to a file, to a name not yet there, and a
  // hard link names a file that lives elsewhere too.
  ScratchDir elsewhere;
  const Bytes before = textBytes("not yours");
  writeFile(elsewhere.file("target"), before);
  writeFile(elsewhere.file("shared"), before);
  fs::create_symlink(elsewhere.file("target"), work.file("EVIL"));
  fs::create_symlink(elsewhere.file("newfile"), work.file("DANGLE"));
  fs::create_hard_link(elsewhere.file("shared"), work.file("HARD"));
  const Disk disk = toolDisk(
      {{"EVIL", 2, 1, 2, 1}, {"DANGLE", 2, 2, 2, 2}, {"HARD", 2, 3, 2, 3}, {"AFTER", 2, 4, 2, 4}});
  const ToolResult result = runOn(disk);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            listingLine("EVIL", 2, 1, 2, 1, 0x400) + listingLine("DANGLE", 2, 2, 2, 2, 0x400) +
                listingLine("HARD", 2, 3, 2, 3, 0x400) + listingLine("AFTER", 2, 4, 2, 4, 0x400));
  EXPECT_EQ(readFile(elsewhere.file("target")), before);
  EXPECT_EQ(elsewhere.list(), (std::vector<std::string>{"shared", "target"}));
  EXPECT_TRUE(fs::is_symlink(work.file("EVIL")));
  EXPECT_TRUE(fs::is_symlink(work.file("DANGLE")));
  // A hard link is a file of this directory like any other: its data is replaced in place.
  EXPECT_EQ(written("HARD"), sectorRun(disk, 2, 3, 1));
  EXPECT_EQ(readFile(elsewhere.file("shared")), sectorRun(disk, 2, 3, 1));
  EXPECT_EQ(written("AFTER"), sectorRun(disk, 2, 4, 1));
}

TEST_F(ExtractTest, TheListingsOwnFilesAreNeverOverwritten) {
  if (underWine()) {
    GTEST_SKIP() << "under Wine the standard streams a Windows program inherits from a Unix "
                    "parent show no file identity matching the file opened by name, so the "
                    "check cannot be seen to work there; the Unix build is tested";
  }
  // As `d88extract disk.d88 > LIST 2> ERR` run in the directory the files go to.
  const Disk disk = toolDisk({{"LIST", 2, 1, 2, 5}, {"ERR", 2, 1, 2, 1}, {"OTHER", 2, 2, 2, 2}});
  writeFile(imagePath(), buildImage({disk}));
  RunSetup setup;
  setup.outPath = work.file("LIST");
  setup.errPath = work.file("ERR");
  const ToolResult result = runToolWith({imagePath()}, work.path(), setup);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, listingLine("LIST", 2, 1, 2, 5, 0x1400) +
                            listingLine("ERR", 2, 1, 2, 1, 0x400) +
                            listingLine("OTHER", 2, 2, 2, 2, 0x400));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(written("OTHER"), sectorRun(disk, 2, 2, 1));
}

// The listing lines of `count` one-sector entries F000, F001, ..., and the disk that holds them.
Disk manyFilesDisk(int count, std::string* listing) {
  std::vector<DirEntry> entries;
  for (int i = 0; i < count; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "F%03d", i);
    entries.push_back({name, 2, 1, 2, 1});
    *listing += listingLine(name, 2, 1, 2, 1, 0x400);
  }
  return toolDisk(entries, 3);
}

TEST_F(ExtractTest, ListingToAPipeNobodyReadsStillWritesEveryFile) {
  if (underWine()) GTEST_SKIP() << "Windows has no SIGPIPE; the test is of the Unix build";
  // 319 listing lines are more than one buffer of standard output: the first write to the pipe
  // comes early in the run.
  std::string listing;
  const Disk disk = manyFilesDisk(kSlotCount - 1, &listing);
  writeFile(imagePath(), buildImage({disk}));
  RunSetup setup;
  setup.outToClosedPipe = true;
  const ToolResult result = runToolWith({imagePath()}, work.path(), setup);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  ASSERT_EQ(work.list().size(), static_cast<std::size_t>(kSlotCount - 1));
  EXPECT_EQ(written("F318"), sectorRun(disk, 2, 1, 1));
}

TEST_F(ExtractTest, FileSizeLimitCutsOnlyTheFilesPastIt) {
  if (underWine()) GTEST_SKIP() << "Windows has no file size limit; the test is of the Unix build";
  const Disk disk = toolDisk({{"BIG", 2, 1, 2, 3}, {"SMALL", 2, 4, 2, 4}});
  writeFile(imagePath(), buildImage({disk}));
  RunSetup setup;
  setup.fileSizeLimit = 2048;
  const ToolResult result = runToolWith({imagePath()}, work.path(), setup);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            listingLine("BIG", 2, 1, 2, 3, 0xC00) + listingLine("SMALL", 2, 4, 2, 4, 0x400));
  EXPECT_EQ(written("BIG"), sectorRun(disk, 2, 1, 2));  // as far as the limit lets it grow
  EXPECT_EQ(written("SMALL"), sectorRun(disk, 2, 4, 1));
}

TEST_F(ExtractTest, ReadOnlyDirectoryGetsNoFilesAndTheListingGoesOn) {
  if (underWine() && geteuid() == 0) {
    GTEST_SKIP() << "Wine refuses a prefix another user owns, so the tool cannot run as an "
                    "unprivileged user here, and permission bits do not bind root";
  }
  const Disk disk = toolDisk({{"A", 2, 1, 2, 1}, {"B", 2, 2, 2, 2}});
  writeFile(imagePath(), buildImage({disk}));
  // Readable by the unprivileged user the test runs the tool as when it runs as root.
  fs::permissions(images.path(), fs::perms::owner_all | fs::perms::others_read |
                                     fs::perms::others_exec | fs::perms::group_read |
                                     fs::perms::group_exec);
  fs::permissions(imagePath(), fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::others_read);
  fs::permissions(work.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  const ToolResult result = runTool({imagePath()}, work.path(), RunAs::kUnprivileged);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, listingLine("A", 2, 1, 2, 1, 0x400) + listingLine("B", 2, 2, 2, 2, 0x400));
  EXPECT_TRUE(work.list().empty());
}

// extractFile's result, called in-process on a reader of the test's own, into a scratch folder.
class ExtractFileTest : public InProcess<ExtractTest> {
 protected:
  void SetUp() override {
    InProcess::SetUp();
    if (IsSkipped()) return;
    disk = toolDisk({}, 6);
    writeFile(imagePath(), buildImage({disk}));
    ASSERT_TRUE(reader.open(imagePath().c_str()));
    ASSERT_TRUE(reader.selectDisk(0));
    reader.setSectorRange(1, 5);
  }
  bool extract(const char* name, int32_t track, int32_t c, int32_t h, int32_t r, int32_t skip,
               int32_t size) {
    return d88extract::extractFile(reader, KeptFiles(), fileBuffer.data(), work.path(), name,
                                   {track, c, h, r, 3, skip, size});
  }
  Disk disk;
  D88Image reader;
  std::vector<uint8_t> fileBuffer = std::vector<uint8_t>(d88extract::kFileBufferSize);
};

TEST_F(ExtractFileTest, ResultTellsWhetherTheFileWasWritten) {
  EXPECT_TRUE(extract("F", 2, 1, 0, 4, 0, 3072));
  EXPECT_EQ(written("F"), sectorRun(disk, 2, 4, 3));
  // skip: the leading bytes are read but not written.
  EXPECT_TRUE(extract("S", 2, 1, 0, 1, 1000, 1048));
  const Bytes two = sectorRun(disk, 2, 1, 2);
  EXPECT_EQ(written("S"), Bytes(two.begin() + 1000, two.end()));
  EXPECT_FALSE(extract("Z", 2, 1, 0, 1, 0, 0));
  EXPECT_FALSE(extract("N", 2, 1, 0, 1, 0, -1024));
  EXPECT_FALSE(extract("K", 2, 1, 0, 1, -1, 1024));
  EXPECT_FALSE(extract("M", 9, 4, 1, 1, 0, 1024));
  EXPECT_FALSE(extract("..", 2, 1, 0, 1, 0, 1024));
  EXPECT_EQ(work.list(), (std::vector<std::string>{"F", "S"}));
}

TEST_F(ExtractFileTest, FailedWriteIsReportedAsFailure) {
  // Files may grow to 2,048 bytes only: a write past that fails, as on a full disk.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  small.rlim_cur = 2048;
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool bigWritten = extract("BIG", 2, 1, 0, 1, 0, 3072);
  const bool smallWritten = extract("SMALL", 2, 1, 0, 1, 0, 2048);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(bigWritten);
  EXPECT_TRUE(smallWritten);
  EXPECT_EQ(written("SMALL"), sectorRun(disk, 2, 1, 2));
}

TEST_F(ExtractFileTest, FilesReadIntoTheFixedBufferUnlessTooLarge) {
  const d88extract::FileExtent small = {2, 1, 0, 1, 3, 0, 2048};
  const d88extract::FileExtent large = {2, 1, 0, 1, 3, 0, 401 * 1024};  // one sector too many
  std::vector<uint8_t> largeBuffer;
  const uint8_t* data = nullptr;
  EXPECT_EQ(d88extract::readFileBytes(reader, small, fileBuffer.data(), &largeBuffer, &data), 2048);
  EXPECT_EQ(data, fileBuffer.data());
  EXPECT_TRUE(largeBuffer.empty());
  // The disk has six tracks: the read stops after track index 5.
  EXPECT_EQ(d88extract::readFileBytes(reader, large, fileBuffer.data(), &largeBuffer, &data),
            20 * 1024);
  EXPECT_EQ(data, largeBuffer.data());
  EXPECT_EQ(largeBuffer.size(), 401u * 1024);
  EXPECT_EQ(Bytes(data, data + 20 * 1024), sectorRun(disk, 2, 1, 20));
  EXPECT_EQ(d88extract::readFileBytes(reader, {9, 4, 1, 1, 3, 0, 1024}, fileBuffer.data(),
                                      &largeBuffer, &data),
            0);
  EXPECT_TRUE(work.list().empty());  // reading writes nothing
}

}  // namespace
}  // namespace d88extract::test
