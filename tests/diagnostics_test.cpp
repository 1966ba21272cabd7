// The front ends' diagnostics sink (frontend/diagnostics.h): its messages byte for byte, after
// what standard output holds; the run's highest status; output lost on either stream.

#include "frontend/diagnostics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/scratch_dir.h"

namespace d88extract::test {
namespace {

constexpr int kLost = 7;  // the status of a run whose output was lost, apart from the others

class DiagnosticsTest : public InProcessTest {
 protected:
  // Opens path for writing, unbuffered when asked: a message then reaches the file at once.
  std::FILE* open(const std::string& name, bool buffered = true) {
    std::FILE* stream = std::fopen(dir.file(name).c_str(), "ab");
    EXPECT_NE(stream, nullptr);
    if (!buffered) std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
  }
  std::string contents(const std::string& name) {
    const Bytes bytes = readFile(dir.file(name));
    return std::string(bytes.begin(), bytes.end());
  }

  ScratchDir dir;
};

TEST_F(DiagnosticsTest, MessagesHaveOneFormAndKeepTheHighestStatus) {
  std::FILE* out = open("out");
  std::FILE* err = open("err");
  Diagnostics sink("prog", kLost);
  sink.start(out, err);
  sink.tell("a.d88", "cannot open the image", 2);
  sink.tell("a.d88", 3, "not this layout", 1);
  // The subject shown as a path is shown, the name as a --tsv field.
  sink.tell("x\ty\\z.d88", kNoDisk, "N\x01\\", "no such file", 0);
  sink.tell("b.d88", 0, "GAME", "short, 1 of 2 bytes", 1);
  EXPECT_EQ(sink.getStatus(), 2);
  EXPECT_EQ(sink.raise(1), 2);
  EXPECT_EQ(sink.finish(), 2);
  EXPECT_FALSE(sink.outputLostTold());
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(contents("err"),
            "prog: a.d88: cannot open the image\n"
            "prog: a.d88: disk 3: not this layout\n"
            "prog: x\\ty\\z.d88: N\\x01\\\\: no such file\n"
            "prog: b.d88: disk 0: GAME: short, 1 of 2 bytes\n");
  EXPECT_EQ(contents("out"), "");
}

// Subjects are shown as paths, names as d88ls shows them: for a terminal that takes UTF-8,
// Shift_JIS names converted and UTF-8 paths kept; for another, every byte from 0x80 up escaped.
TEST_F(DiagnosticsTest, PathsAndNamesAreShownForTheTerminal) {
  for (const bool utf8 : {true, false}) {
    const std::string name = utf8 ? "utf8" : "plain";
    std::FILE* out = open(name + ".out");
    std::FILE* err = open(name + ".err");
    Diagnostics sink("prog", kLost);
    sink.start(out, err, utf8);
    EXPECT_EQ(sink.showsUtf8(), utf8);
    sink.tell("\xe3\x82\xbd\xff.d88", kNoDisk, "\x83\x5c\x83\x74\x83\x67", "name not written", 1);
    sink.finish();
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(contents(name + ".err"),
              utf8 ? "prog: \xe3\x82\xbd\\xff.d88: \xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88: name not "
                     "written\n"
                   : "prog: \\xe3\\x82\\xbd\\xff.d88: \\x83\\\\\\x83t\\x83g: name not written\n");
  }
}

TEST_F(DiagnosticsTest, AMessageFollowsWhatOutputHoldsSoFar) {
  // Both streams append to one file; standard output's bytes wait in its buffer.
  std::FILE* out = open("both");
  std::FILE* err = open("both", false);
  Diagnostics sink("prog", kLost);
  sink.start(out, err);
  EXPECT_TRUE(sink.write("rows\n"));
  sink.tell("a.d88", "said", 0);
  EXPECT_TRUE(sink.write("more\n"));
  sink.tell("a.d88", "said again", 0);
  EXPECT_EQ(sink.finish(), 0);
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(contents("both"), "rows\nprog: a.d88: said\nmore\nprog: a.d88: said again\n");
}

// Messages for a file apart from standard output's go in blocks of whole lines, a block one
// write of at most kMessageBlock bytes: nothing is written until a block is full, or the next
// line would not fit, or the run flushes or finishes; a line longer than a block goes alone.
TEST_F(DiagnosticsTest, MessagesToAnotherFileGoInBlocksOfWholeLines) {
  std::FILE* out = open("out");
  std::FILE* err = open("err", false);
  Diagnostics sink("prog", kLost);
  sink.start(out, err);
  const std::string prefix = "prog: a.d88: ";
  constexpr std::size_t kLine = 128;  // 32 to a block
  const std::string text(kLine - prefix.size() - 1, 'x');
  const std::size_t perBlock = Diagnostics::kMessageBlock / kLine;
  std::string said;
  const auto tell = [&](const std::string& words) {
    sink.tell("a.d88", words, 0);
    said += prefix + words + "\n";
  };
  for (std::size_t i = 0; i + 1 < perBlock; ++i) tell(text);
  EXPECT_EQ(contents("err"), "");
  tell(text);  // the block is full
  EXPECT_EQ(contents("err"), said);
  for (std::size_t i = 0; i + 1 < perBlock; ++i) tell(text);
  const std::string before = said;
  tell(std::string(2 * kLine, 'y'));  // does not fit: the lines before go first
  EXPECT_EQ(contents("err"), before);
  sink.flushMessages();
  EXPECT_EQ(contents("err"), said);
  tell(std::string(Diagnostics::kMessageBlock, 'z'));
  EXPECT_EQ(contents("err"), said);
  tell(text);
  EXPECT_EQ(sink.finish(), 0);
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(contents("err"), said);
}

TEST_F(DiagnosticsTest, UsageErrorNamesTheProgram) {
  std::FILE* out = open("out");
  std::FILE* err = open("err");
  Diagnostics sink("prog", kLost);
  sink.start(out, err);
  sink.usageError("no image given", "Usage: prog IMAGE\n", 2);
  EXPECT_EQ(sink.getStatus(), 2);
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(contents("err"),
            "prog: no image given\nUsage: prog IMAGE\nTry 'prog --help' for more information.\n");
}

TEST_F(DiagnosticsTest, LostOutputIsToldOnceAndSetsItsStatus) {
  writeFile(dir.file("readonly"), Bytes{});
  std::FILE* out = std::fopen(dir.file("readonly").c_str(), "rb");  // every write to it fails
  ASSERT_NE(out, nullptr);
  std::FILE* err = open("err");
  Diagnostics sink("prog", kLost);
  sink.start(out, err);
  EXPECT_FALSE(sink.outputLost());
  sink.raise(1);
  // Buffered, the bytes seem taken; the failure comes with the flush, before a message.
  sink.write(std::string(10, 'x'));
  sink.tell("a.d88", "said", 0);
  EXPECT_TRUE(sink.outputLost());
  EXPECT_EQ(sink.getStatus(), 1);
  EXPECT_EQ(sink.finish(), kLost);
  EXPECT_TRUE(sink.outputLostTold());
  EXPECT_EQ(sink.finish(), kLost);  // told once
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(contents("err"), "prog: a.d88: said\nprog: write error: Bad file descriptor\n");

  // A new run starts afresh.
  std::FILE* good = open("out");
  err = open("err2");
  sink.start(good, err);
  EXPECT_TRUE(sink.write("fine\n"));
  EXPECT_EQ(sink.finish(), 0);
  EXPECT_FALSE(sink.outputLostTold());
  std::fclose(good);
  std::fclose(err);
  EXPECT_EQ(contents("err2"), "");
}

TEST_F(DiagnosticsTest, AWriteTooLargeForTheBufferFailsAtOnce) {
  writeFile(dir.file("readonly"), Bytes{});
  std::FILE* out = std::fopen(dir.file("readonly").c_str(), "rb");
  ASSERT_NE(out, nullptr);
  std::setvbuf(out, nullptr, _IONBF, 0);
  std::FILE* err = open("err");
  Diagnostics sink("prog", kLost);
  sink.start(out, err);
  EXPECT_FALSE(sink.write("bytes"));
  EXPECT_TRUE(sink.write(""));  // nothing to write, nothing lost by it
  EXPECT_EQ(sink.finish(), kLost);
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(contents("err"), "prog: write error: Bad file descriptor\n");
}

TEST_F(DiagnosticsTest, LostMessagesSetTheLostOutputStatus) {
  writeFile(dir.file("readonly"), Bytes{});
  std::FILE* out = open("out");
  std::FILE* err = std::fopen(dir.file("readonly").c_str(), "rb");
  ASSERT_NE(err, nullptr);
  Diagnostics sink("prog", kLost);
  sink.start(out, err);
  sink.tell("a.d88", "said", 1);
  EXPECT_EQ(sink.getStatus(), 1);
  EXPECT_EQ(sink.finish(), kLost);
  std::fclose(out);
  std::fclose(err);
}

}  // namespace
}  // namespace d88extract::test
