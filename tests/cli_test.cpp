// The command line, its messages and exit status, and the listing, byte for byte, from the
// built binary run as a process.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "d88extract/run.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/listing_line.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

using CliInProcessTest = InProcessTest;

// Spelled as byte escapes, so the encoding of this source cannot alter what is compared; the last
// byte is the newline.
const std::string kOpenFailure =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1\x2E\x0A";

// Keeps the image and the working directory apart, so work.list() shows only what the tool itself
// created.
class CliTest : public ::testing::Test {
 protected:
  // Writes bytes as the image and runs the tool on it in the working directory.
  ToolResult runOn(const Bytes& image) {
    // Every call writes to the same path, so a loop can run image after image; work is not emptied
    // between calls.
    writeFile(imagePath(), image);
    return runTool({imagePath()}, work.path());
  }
  std::string imagePath() const { return images.file("disk.d88"); }

  ScratchDir images;  // the image lives outside the working directory
  ScratchDir work;
};

TEST_F(CliTest, WrongArgumentCountPrintsUsage) {
  if (underWine()) {
    GTEST_SKIP() << "under Wine argv[0] is the Windows path of the .exe; "
                    "WineCliTest.UsageNamesTheProgramByItsWindowsPath checks it";
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a.d88", "b.d88"}}) {
    const ToolResult result = runTool(args, work.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Usage: " + toolBinary() + " [d88file]\n");
  }
  // Checked after both runs: a usage error must leave no file behind.
  EXPECT_TRUE(work.list().empty());
}

// Calls run directly, with argc 0 and a null argv[0], and temporary files standing in for the two
// output streams.
TEST_F(CliInProcessTest, MissingProgramNamePrintsNull) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  ASSERT_TRUE(out && err);
  char* argv[] = {nullptr};
  EXPECT_EQ(std::make_unique<d88extract::Extractor>()->run(0, argv, out, err), 1);
  char text[64] = {};
  // C requires a repositioning call between writing a stream and reading it back; without it the
  // read is undefined.
  std::rewind(err);
  // Reads up to 63 bytes, more than the 24 expected, so extra text after the usage line would
  // show.
  const std::size_t got = std::fread(text, 1, sizeof text - 1, err);
  EXPECT_EQ(std::string(text, got), "Usage: (null) [d88file]\n");
  // Output would have moved the position, so 0 means nothing was written to out.
  EXPECT_EQ(std::ftell(out), 0);
  std::fclose(out);
  std::fclose(err);
}

TEST_F(CliTest, UnopenableImagePrintsShiftJisMessage) {
  // Pins the length of the constant first, so a dropped or doubled escape fails here and not as a
  // puzzling mismatch below.
  ASSERT_EQ(kOpenFailure.size(), 30u);
  // A directory is tried as well as a missing file, as some systems let a directory be opened for
  // reading; both must end in the same message.
  for (const std::string& path : {images.file("missing.d88"), images.path()}) {
    const ToolResult result = runTool({path}, work.path());
    EXPECT_EQ(result.status, 1) << path;
    EXPECT_EQ(result.out, "") << path;
    EXPECT_EQ(result.err, kOpenFailure) << path;
  }
}

// Having nothing to list is not an error: each image gives status 0 and silence on both streams,
// unlike one that cannot be opened.
TEST_F(CliTest, ImagesWithoutADirectoryListNothing) {
  Disk noDirectoryTrack = toolDisk({{"GAME", 2, 1, 2, 5}}, 10);
  // The entry for GAME goes with its track, so there is no directory left to walk.
  noDirectoryTrack.tracks.erase(kDirectoryTrack);
  // With no entries the walk meets its end at slot 1, the first slot that is listed.
  Disk zeroSlotOne = toolDisk({}, 4);
  const Bytes empty;
  const Bytes partialHeader(kDiskHeaderSize - 1, 0);
  for (const Bytes& image :
       {empty, partialHeader, buildImage({noDirectoryTrack}), buildImage({zeroSlotOne})}) {
    const ToolResult result = runOn(image);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
  }
  EXPECT_TRUE(work.list().empty());
}

TEST_F(CliTest, ListsTheWorkedExample) {
  // Five sectors a track: from 2/1 to 3/5 is (3 - 2) * 5 + (5 - 1) + 1 = 10 sectors, and 10 *
  // 0x400 = 0x2800.
  const ToolResult result = runOn(buildImage({toolDisk({{"GAME", 2, 1, 3, 5}}, 4)}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, listingLine("GAME", 2, 1, 3, 5, 0x2800));
  EXPECT_EQ(result.err, "");
}

// The one place the listing line is spelled out byte for byte; the other tests build it with
// listingLine, which is checked against these lines here.
TEST_F(CliTest, ListingLineFormatsNamesAndSizes) {
  struct Case {
    DirEntry entry;
    std::string line;
  };
  // Names stop at the first space or zero byte, so " NAME" prints as blanks yet is still listed;
  // bytes above 0x7F pass unchanged. SIZE has at least four hex digits and wraps as 32 bits: BACK
  // gives (1 - 3) * 5 + (5 - 1) + 1 = -5 sectors, -5120 bytes, printed as ffffec00. The string
  // with an inner zero needs its explicit length, or it would end at AB.
  const std::vector<Case> cases = {
      {{"ABCDEFGH", 2, 1, 2, 1}, "ABCDEFGH   START:02 01    END:02 01   SIZE:0400\n"},
      {{"A B", 2, 1, 2, 2}, "A          START:02 01    END:02 02   SIZE:0800\n"},
      {{" NAME", 2, 1, 2, 1}, "           START:02 01    END:02 01   SIZE:0400\n"},
      {{std::string("AB\0CD", 5), 2, 1, 2, 1}, "AB         START:02 01    END:02 01   SIZE:0400\n"},
      {{"\xB1\xB2\x83\x41", 2, 1, 2, 1},
       "\xB1\xB2\x83\x41       START:02 01    END:02 01   SIZE:0400\n"},
      {{"SAME", 3, 2, 3, 2}, "SAME       START:03 02    END:03 02   SIZE:0400\n"},
      {{"BACK", 3, 1, 1, 5}, "BACK       START:03 01    END:01 05   SIZE:ffffec00\n"},
      {{"ZERO", 3, 2, 3, 1}, "ZERO       START:03 02    END:03 01   SIZE:0000\n"},
      {{"FAR", 0xA4, 0xFF, 0xFF, 0xAB}, "FAR        START:a4 ff    END:ff ab   SIZE:5d000\n"},
      {{"BIG", 0, 0, 0xFF, 0xFF}, "BIG        START:00 00    END:ff ff   SIZE:17ec00\n"},
  };
  // All cases share one directory, so the lines must also come out in slot order, and odd entries
  // such as BACK or ZERO must not end the walk.
  std::vector<DirEntry> entries;
  std::string expected;
  for (const Case& c : cases) {
    entries.push_back(c.entry);
    expected += c.line;
  }
  // Ties the helper to the literal lines. The indexes follow the order of cases, so a case
  // inserted earlier means changing them.
  EXPECT_EQ(cases[0].line, listingLine("ABCDEFGH", 2, 1, 2, 1, 0x400));
  EXPECT_EQ(cases[6].line, listingLine("BACK", 3, 1, 1, 5, 0xFFFFEC00u));
  EXPECT_EQ(cases[8].line, listingLine("FAR", 0xA4, 0xFF, 0xFF, 0xAB, 0x5D000));
  const ToolResult result = runOn(buildImage({toolDisk(entries, 4)}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, expected);
}

TEST_F(CliTest, DirectoryWithoutEndMarkerListsAll319Slots) {
  // Fills every slot after slot 0, which leaves no end marker: the walk has to stop at the slot
  // count.
  std::vector<DirEntry> entries(kSlotCount - 1, DirEntry{"F", 2, 1, 2, 1});
  const ToolResult result = runOn(buildImage({toolDisk(entries, 3)}));
  EXPECT_EQ(result.status, 0);
  std::string expected;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    expected += listingLine("F", 2, 1, 2, 1, 0x400);
  }
  EXPECT_EQ(result.out, expected);
}

TEST_F(CliTest, UnreadDirectorySectorsEndTheWalk) {
  // Sectors 1 and 2 hold slots 0 to 127; the rest of the directory cannot be read.
  std::vector<DirEntry> entries(kSlotCount - 1, DirEntry{"F", 2, 1, 2, 1});
  Disk disk = toolDisk(entries, 3);
  // Keeps the first two sectors, 64 slots of 16 bytes each.
  disk.tracks[kDirectoryTrack].resize(2);
  const ToolResult result = runOn(buildImage({disk}));
  EXPECT_EQ(result.status, 0);
  std::string expected;
  // Starts at 1 because slot 0 is not listed, so 127 lines are expected.
  for (int i = 1; i < 128; ++i) expected += listingLine("F", 2, 1, 2, 1, 0x400);
  EXPECT_EQ(result.out, expected);
}

TEST_F(CliTest, OnlyTheFirstDiskIsListed) {
  Disk first = toolDisk({{"FIRST", 2, 1, 2, 1}}, 3);
  Disk second = toolDisk({{"SECOND", 2, 1, 2, 1}}, 3);
  // Both disks hold a valid directory, so a walk that went on to the second would add a SECOND
  // line.
  const ToolResult result = runOn(buildImage({first, second}));
  EXPECT_EQ(result.out, listingLine("FIRST", 2, 1, 2, 1, 0x400));
}

TEST_F(CliTest, ImageFromAPipeListsAndExtractsAsTheSameFileDoes) {
  if (underWine()) GTEST_SKIP() << "/dev/stdin is a Unix path; the test is of the Unix build";
  // The directory lies behind track 0 and the files behind it: reading them seeks back.
  const Disk disk = toolDisk({{"BACK", 2, 1, 2, 3},
                              {"FAR", 160, 1, 163, 5},
                              {"NEAR", 3, 5, 4, 1},
                              {"GONE", 200, 1, 200, 1}});
  const Bytes image = buildImage({disk, toolDisk({{"SECOND", 2, 1, 2, 1}}, 3)});
  const ToolResult fromFile = runOn(image);
  ASSERT_EQ(fromFile.status, 0);
  // Makes sure the run to compare with did extract files, so the two directories cannot match by
  // both being empty. GONE lies on track 200, past the last track index 163, and leaves no file.
  ASSERT_EQ(work.list(), (std::vector<std::string>{"BACK", "FAR", "NEAR"}));
  // A directory of its own, so files from the first run cannot pass for files of the piped one.
  ScratchDir piped;
  RunSetup setup;
  setup.inFromPipe = true;
  setup.inBytes = image;
  const ToolResult fromPipe = runToolWith({"/dev/stdin"}, piped.path(), setup);
  EXPECT_EQ(fromPipe.status, fromFile.status);
  EXPECT_EQ(fromPipe.out, fromFile.out);
  EXPECT_EQ(fromPipe.err, fromFile.err);
  // Comparing the names first means the loop below, which goes by the first run's list, misses no
  // extra file.
  EXPECT_EQ(piped.list(), work.list());
  for (const std::string& name : work.list()) {
    EXPECT_EQ(readFile(piped.file(name)), readFile(work.file(name))) << name;
  }
}

TEST_F(CliTest, NothingIsWrittenIntoTheImage) {
  if (underWine()) GTEST_SKIP() << "inherited streams show no identity matching the file by name";
  const Bytes bytes = buildImage({toolDisk({{"README", 2, 1, 2, 1}, {"GAME", 2, 2, 3, 5}}, 4)});
  writeFile(imagePath(), bytes);
  const std::string link = images.file("link.d88");
  std::filesystem::create_hard_link(imagePath(), link);
  // As `d88extract disk.d88 >>disk.d88`, through a second name too: taken as an image that
  // cannot be opened, before a byte is written into it or beside it.
  for (const std::string& output : {imagePath(), link}) {
    RunSetup setup;
    setup.outPath = output;
    setup.outAppended = true;
    const ToolResult result = runToolWith({imagePath()}, work.path(), setup);
    EXPECT_EQ(result.status, 1) << output;
    EXPECT_EQ(result.err, kOpenFailure) << output;
    EXPECT_EQ(readFile(imagePath()), bytes) << output;
    EXPECT_EQ(work.list(), std::vector<std::string>()) << output;
  }
  // The message would go into the image as well: not even that is written.
  RunSetup intoErrors;
  intoErrors.errPath = imagePath();
  intoErrors.errAppended = true;
  const ToolResult result = runToolWith({imagePath()}, work.path(), intoErrors);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(readFile(imagePath()), bytes);
  EXPECT_EQ(work.list(), std::vector<std::string>());
}

}  // namespace
}  // namespace d88extract::test
