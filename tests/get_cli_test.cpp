// d88get as a process: each option on a small disk, the files it writes and those it leaves
// alone, its messages and exit status, byte for byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/hostile_images.h"
#include "tests/support/image_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

namespace fs = std::filesystem;

const std::string kUsage =
    "Usage: d88get [-C DIR] [-d N | -a] [-n] [-p] [-u] [-v] IMAGE [NAME...]\n";
const std::string kTryHelp = "Try 'd88get --help' for more information.\n";
// Said of an image of two disks read without -d or -a.
const std::string kOneLeftOut = "1 other disk not read (-a reads it)";

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes joined(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The names in folder, sorted; temporary files would be among them.
std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every path below folder, relative to it, sorted; a folder's with a slash at its end.
std::vector<std::string> treeOf(const std::string& folder) {
  std::vector<std::string> paths;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    std::string path = entry.path().lexically_relative(folder).string();
    if (entry.is_directory() && !entry.is_symlink()) path += '/';
    paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The host's words for a failure: those of Linux, or of Windows when the tests run the Windows
// build under Wine.
std::string systemText(const std::string& linux, const std::string& windows) {
  return underWine() ? windows : linux;
}

// Tracks 0 to 3 hold data: a file runs short where it reaches track index 4.
constexpr int kTracks = 4;

// Three files that read in full.
const std::vector<DirEntry> kGoodEntries = {
    {"README", 2, 1, 2, 1},    // one sector
    {"GAME", 2, 2, 3, 5},      // from track 2 into track 3
    {"DATA.BIN", 0, 1, 0, 3},  // three sectors, an 8-byte name
};
const std::vector<std::string> kGoodNames = {"DATA.BIN", "GAME", "README"};

class GetCliTest : public ::testing::Test {
 protected:
  // Writes the disks as an image outside the working directory; returns its path.
  std::string image(const std::vector<Disk>& disks, const std::string& name = "disk.d88") {
    const std::string path = images.file(name);
    writeFile(path, buildImage(disks));
    return path;
  }
  ToolResult get(const std::vector<std::string>& args, const RunSetup& setup = RunSetup()) {
    return runGet(args, work.path(), setup);
  }
  Bytes written(const std::string& name) const { return readFile(work.file(name)); }
  // A line d88get writes on standard error about the image at path.
  static std::string line(const std::string& path, const std::string& what) {
    return "d88get: " + path + ": " + what + "\n";
  }
  // Checks that folder holds the files of `good`, and nothing else.
  void expectGoodFiles(const std::string& folder) const {
    EXPECT_EQ(namesIn(folder), kGoodNames) << folder;
    EXPECT_EQ(readFile(folder + "/README"), sectorRun(good, 2, 1, 1)) << folder;
    EXPECT_EQ(readFile(folder + "/GAME"), sectorRun(good, 2, 2, 9)) << folder;
    EXPECT_EQ(readFile(folder + "/DATA.BIN"), sectorRun(good, 0, 1, 3)) << folder;
  }

  const Disk good = toolDisk(kGoodEntries, kTracks);
  const Disk second = toolDisk({{"SECOND", 2, 1, 2, 1}, {"GAME", 2, 4, 2, 5}}, 3);
  ScratchDir images;
  ScratchDir work;
};

TEST_F(GetCliTest, ByDefaultWritesEveryFileOfDiskZeroSilently) {
  const ToolResult result = get({image({good})});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  expectGoodFiles(work.path());
}

// Without -d or -a, the disks of an image beyond disk 0 are named once, after everything
// else, and the status stays what it is.
TEST_F(GetCliTest, TheDisksLeftOutAreToldOnce) {
  const std::string two = image({good, second}, "two.d88");
  const std::string three = image({good, second, second}, "three.d88");
  const Disk shortDisk = toolDisk({{"SHORT", 3, 4, 4, 2}}, kTracks);
  const std::string faulty = image({shortDisk, second}, "faulty.d88");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{two}, 0, line(two, "1 other disk not read (-a reads it)")},
      {{three}, 0, line(three, "2 other disks not read (-a reads them)")},
      {{"-p", three, "README"}, 0, line(three, "2 other disks not read (-a reads them)")},
      {{faulty, "SHORT", "NONE"},
       1,
       line(faulty, "SHORT: short, 2048 of 4096 bytes") + line(faulty, "NONE: no such file") +
           line(faulty, "1 other disk not read (-a reads it)")},
      {{"-d", "0", two}, 0, ""},
      {{"-d1", three}, 0, ""},
      {{"-a", "-C", "all", two}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    ScratchDir here;
    const ToolResult result = runGet(c.args, here.path());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
  }
}

TEST_F(GetCliTest, EachFileNotWrittenInFullGetsALineAndStatusOne) {
  const Disk disk = toolDisk({{"OK", 2, 1, 2, 2},
                              {"SHORT", 3, 4, 4, 2},  // 4 sectors, of which track 3 holds 2
                              {"GONE", 5, 1, 5, 1},   // on a track the disk does not have
                              {"ZERO", 3, 2, 3, 1},   // ends before it starts: size 0
                              {"BACK", 3, 1, 1, 5},   // size -5 sectors
                              {"..", 2, 1, 2, 1},     // reads, but names a folder
                              {"A/B", 3, 4, 4, 2},    // a name not written, and short
                              {"SAME", 2, 3, 2, 3},
                              {"SAME", 3, 2, 3, 2}},  // the later one of a name wins
                             kTracks);
  const std::string path = image({disk});
  const ToolResult result = get({path});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, line(path, "SHORT: short, 2048 of 4096 bytes") +
                            line(path, "GONE: unreadable") + line(path, "ZERO: empty") +
                            line(path, "BACK: empty") + line(path, "..: name not written") +
                            line(path, "A/B: name not written; short, 2048 of 4096 bytes"));
  EXPECT_EQ(work.list(), (std::vector<std::string>{"OK", "SAME", "SHORT"}));
  EXPECT_EQ(written("OK"), sectorRun(disk, 2, 1, 2));
  EXPECT_EQ(written("SHORT"), sectorRun(disk, 3, 4, 2));
  EXPECT_EQ(written("SAME"), sectorRun(disk, 3, 2, 1));
}

TEST_F(GetCliTest, NamesAreEscapedAsInTheTsvListing) {
  const Disk disk =
      toolDisk({{"A\tB", 5, 1, 5, 1}, {"C\\D", 5, 1, 5, 1}, {"E\x01", 5, 1, 5, 1}}, 3);
  const std::string path = image({disk});
  const ToolResult result = get({path});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, line(path, "A\\tB: unreadable") + line(path, "C\\\\D: unreadable") +
                            line(path, "E\\x01: unreadable"));
}

TEST_F(GetCliTest, FolderIsCreatedWithItsParents) {
  const std::string path = image({good});
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-C", "a/b/c", path},
                                               std::vector<std::string>{"--directory=a/b/c", path},
                                               std::vector<std::string>{"--dir", "a/b/c", path},
                                               std::vector<std::string>{path, "-Ca/b/c"}}) {
    SCOPED_TRACE(args[0]);
    const ToolResult result = get(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(work.list(), std::vector<std::string>{"a"});
    expectGoodFiles(work.file("a/b/c"));
    fs::remove_all(work.file("a"));
  }
  // A folder that is there already is written into.
  fs::create_directory(work.file("there"));
  EXPECT_EQ(get({"-C", "there", path}).status, 0);
  expectGoodFiles(work.file("there"));
}

TEST_F(GetCliTest, AFolderThatCannotBeCreatedEndsTheRunWithStatusTwo) {
  const std::string path = image({good});
  writeFile(work.file("file"), textBytes("a file"));
  const ToolResult onFile = get({"-C", "file", path});
  EXPECT_EQ(onFile.status, 2);
  EXPECT_EQ(onFile.out, "");
  EXPECT_EQ(onFile.err, "d88get: file: cannot create the folder: " +
                            systemText("Not a directory", "Directory name invalid") + "\n");
  const ToolResult below = get({"-C", "file/sub", path});
  EXPECT_EQ(below.status, 2);
  EXPECT_EQ(below.err, "d88get: file/sub: cannot create the folder: " +
                           systemText("Not a directory", "Directory name invalid") + "\n");
  EXPECT_EQ(work.list(), std::vector<std::string>{"file"});
  EXPECT_EQ(written("file"), textBytes("a file"));
}

TEST_F(GetCliTest, DiskOptionReadsThatDisk) {
  const std::string path = image({good, second});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-d", "1", path}, std::vector<std::string>{"--disk=1", path},
        std::vector<std::string>{"-d1", path}}) {
    SCOPED_TRACE(args[0]);
    ScratchDir here;
    const ToolResult result = runGet(args, here.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(here.list(), (std::vector<std::string>{"GAME", "SECOND"}));
    EXPECT_EQ(readFile(here.file("GAME")), sectorRun(second, 2, 4, 2));
  }
  EXPECT_EQ(get({"-d", "0", path}).status, 0);
  expectGoodFiles(work.path());
}

TEST_F(GetCliTest, ADiskThatDoesNotExistIsAUsageError) {
  const std::string path = image({good, second});
  const std::string empty = images.file("empty.d88");
  writeFile(empty, Bytes());
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"-d", "2", path}, line(path, "no disk 2: the image holds 2 disks")},
      {{"-d", "2147483647", path}, line(path, "no disk 2147483647: the image holds 2 disks")},
      {{"-d", "0", empty}, line(empty, "no disk 0: the image holds 0 disks")},
  };
  for (const Case& c : cases) {
    const ToolResult result = get(c.args);
    EXPECT_EQ(result.status, 2) << c.args[1];
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_TRUE(work.list().empty());
}

TEST_F(GetCliTest, AllDisksGoEachIntoAFolderOfItsOwn) {
  const std::string two = image({good, second}, "two.d88");
  const ToolResult result = get({"-a", two});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(work.list(), (std::vector<std::string>{"disk-0", "disk-1"}));
  expectGoodFiles(work.file("disk-0"));
  EXPECT_EQ(namesIn(work.file("disk-1")), (std::vector<std::string>{"GAME", "SECOND"}));
  EXPECT_EQ(readFile(work.file("disk-1/GAME")), sectorRun(second, 2, 4, 2));
  EXPECT_EQ(readFile(work.file("disk-1/SECOND")), sectorRun(second, 2, 1, 1));

  // Even a single disk has a folder of its own, and every line names its disk.
  const std::string one = image({toolDisk({{"ONE", 2, 1, 2, 1}, {"GONE", 5, 1, 5, 1}}, 3)});
  const ToolResult single = get({"--all-disks", "-v", "-C", "out", one});
  EXPECT_EQ(single.status, 1);
  EXPECT_EQ(single.err, line(one, "disk 0: ONE: written to out/disk-0/ONE, 1024 bytes") +
                            line(one, "disk 0: GONE: unreadable"));
  EXPECT_EQ(namesIn(work.file("out")), std::vector<std::string>{"disk-0"});
  EXPECT_EQ(namesIn(work.file("out/disk-0")), std::vector<std::string>{"ONE"});
}

TEST_F(GetCliTest, NamesChooseFilesByShellPattern) {
  const std::string path = image({good});
  struct Case {
    std::vector<std::string> patterns;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {{"GAME"}, {"GAME"}},
      {{"*"}, kGoodNames},
      {{"*.BIN"}, {"DATA.BIN"}},
      {{"?AME"}, {"GAME"}},
      {{"[GR]*"}, {"GAME", "README"}},
      {{"[!GR]*"}, {"DATA.BIN"}},
      {{"*[[:digit:].]*"}, {"DATA.BIN"}},
      {{"GAME", "G*", "README"}, {"GAME", "README"}},  // a file chosen twice is written once
      {{"game"}, {}},                                  // case counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patterns[0]);
    ScratchDir here;
    std::vector<std::string> args = {path};
    args.insert(args.end(), c.patterns.begin(), c.patterns.end());
    const ToolResult result = runGet(args, here.path());
    EXPECT_EQ(here.list(), c.files);
    EXPECT_EQ(result.status, c.files.empty() ? 1 : 0);
    EXPECT_EQ(result.err, c.files.empty() ? line(path, c.patterns[0] + ": no such file") : "");
  }
  // A NAME that matches nothing is told, and the others are written.
  const ToolResult some = get({path, "NOPE", "README", "*.TXT"});
  EXPECT_EQ(some.status, 1);
  EXPECT_EQ(some.err, line(path, "NOPE: no such file") + line(path, "*.TXT: no such file"));
  EXPECT_EQ(work.list(), std::vector<std::string>{"README"});
  EXPECT_EQ(written("README"), sectorRun(good, 2, 1, 1));
}

TEST_F(GetCliTest, StdoutGetsTheFilesBytesInSlotOrderAndNoFileIsCreated) {
  const Disk cut = toolDisk({{"ONE", 2, 1, 2, 1}, {"SHORT", 2, 5, 3, 2}, {"TWO", 2, 3, 2, 4}}, 3);
  const std::string path = image({cut, second});
  const Bytes one = sectorRun(cut, 2, 1, 1);
  const Bytes shortFile = sectorRun(cut, 2, 5, 1);  // track 3 is missing
  const Bytes two = sectorRun(cut, 2, 3, 2);
  struct Case {
    std::vector<std::string> args;
    Bytes out;
    int status;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"-p", path},
       joined({one, shortFile, two}),
       1,
       line(path, "SHORT: short, 1024 of 3072 bytes") + line(path, kOneLeftOut)},
      {{"--stdout", path, "TWO", "ONE"}, joined({one, two}), 0, line(path, kOneLeftOut)},
      {{"-p", "-C", "not-made", "-n", path, "TWO"}, two, 0, line(path, kOneLeftOut)},
      {{"-pv", "-d1", path},
       joined({sectorRun(second, 2, 1, 1), sectorRun(second, 2, 4, 2)}),
       0,
       line(path, "SECOND: written to standard output, 1024 bytes") +
           line(path, "GAME: written to standard output, 2048 bytes")},
      {{"-pa", path, "[GT]*"}, joined({two, sectorRun(second, 2, 4, 2)}), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const ToolResult result = get(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, std::string(c.out.begin(), c.out.end()));
    EXPECT_EQ(result.err, c.err);
    EXPECT_TRUE(work.list().empty());
  }
}

TEST_F(GetCliTest, StdoutThatCannotBeWrittenIsStatusTwo) {
  if (underWine()) GTEST_SKIP() << "the test's streams are Unix pipes and devices";
  // 319 one-sector files, all of one sector (written with --shared-sectors): more than any
  // pipe buffer.
  const Disk many = toolDisk(std::vector<DirEntry>(kSlotCount - 1, {"F", 2, 1, 2, 1}), 3);
  const std::string path = image({many});
  RunSetup closedPipe;
  closedPipe.outToClosedPipe = true;
  // As cat: a reader that goes away ends the run by SIGPIPE, silently.
  const ToolResult ended = get({"-p", "--shared-sectors", path}, closedPipe);
  EXPECT_EQ(ended.signal, SIGPIPE);
  EXPECT_EQ(ended.err, "");
  // Started with SIGPIPE ignored, the failed write is told.
  closedPipe.pipeSignalIgnored = true;
  const ToolResult told = get({"-p", "--shared-sectors", path}, closedPipe);
  EXPECT_EQ(told.status, 2);
  EXPECT_EQ(told.err, "d88get: write error: Broken pipe\n");
  EXPECT_TRUE(work.list().empty());
}

TEST_F(GetCliTest, FilesThatShareSectorsAndDisksSeenBeforeAreLeftOut) {
  // B reads the end of A's sectors, A2 all of them; C and the unreadable U share nothing.
  const Disk disk = toolDisk({{"A", 2, 1, 2, 5},
                              {"B", 2, 4, 3, 1},
                              {"C", 3, 2, 3, 2},
                              {"A2", 2, 1, 2, 5},
                              {"U", 9, 1, 9, 1}},
                             kTracks);
  const std::string path = image({disk});
  const std::string refused = line(path, "B: shares its sectors with A, not written") +
                              line(path, "A2: shares its sectors with A, not written") +
                              line(path, "U: unreadable");
  const ToolResult files = get({"-C", "out", path});
  EXPECT_EQ(files.status, 1);
  EXPECT_EQ(files.err, refused);
  EXPECT_EQ(namesIn(work.file("out")), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(readFile(work.file("out/A")), sectorRun(disk, 2, 1, 5));
  const ToolResult bytes = get({"-p", path});
  EXPECT_EQ(bytes.status, 1);
  EXPECT_EQ(bytes.err, refused);
  EXPECT_EQ(textBytes(bytes.out), joined({sectorRun(disk, 2, 1, 5), sectorRun(disk, 3, 2, 1)}));
  // A file not written claims nothing: chosen alone, B is written.
  EXPECT_EQ(get({"-C", "only", path, "B"}).status, 0);
  EXPECT_EQ(readFile(work.file("only/B")), sectorRun(disk, 2, 4, 3));
  // --shared-sectors writes every file, as d88extract does.
  const ToolResult all = get({"--shared-sectors", "-C", "all", path});
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(all.err, line(path, "U: unreadable"));
  EXPECT_EQ(namesIn(work.file("all")), (std::vector<std::string>{"A", "A2", "B", "C"}));
  EXPECT_EQ(readFile(work.file("all/A2")), sectorRun(disk, 2, 1, 5));

  // Disk 1's size wraps round to disk 0: the reader finds the two by turns, 64 disks in all.
  // Each is read once; with the files of both, the run writes less than the image holds.
  const Bytes looping = loopingImage(disk, toolDisk({{"TWO", 2, 1, 2, 2}}, 3));
  writeFile(images.file("loop.d88"), looping);
  const ToolResult disks = get({"-a", "-C", "loop", images.file("loop.d88")});
  EXPECT_EQ(disks.status, 1);
  std::string said =
      line(images.file("loop.d88"), "disk 0: B: shares its sectors with A, not written") +
      line(images.file("loop.d88"), "disk 0: A2: shares its sectors with A, not written") +
      line(images.file("loop.d88"), "disk 0: U: unreadable") +
      line(images.file("loop.d88"),
           "disk 1: the image ends 4294929520 bytes before the disk's end");
  for (int d = 2; d < 64; ++d) {
    said += line(images.file("loop.d88"), "disk " + std::to_string(d) + ": the same disk as disk " +
                                              std::to_string(d % 2) + ", not read");
  }
  EXPECT_EQ(disks.err, said);
  EXPECT_EQ(namesIn(work.file("loop")), (std::vector<std::string>{"disk-0", "disk-1"}));
  EXPECT_EQ(namesIn(work.file("loop/disk-1")), std::vector<std::string>{"TWO"});
  std::uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(work.file("loop"))) {
    if (entry.is_regular_file()) total += entry.file_size();
  }
  EXPECT_LE(total, looping.size());
}

// The number of lines of text that hold part.
int linesHolding(const std::string& text, const std::string& part) {
  int count = 0;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    if (text.substr(start, end - start).find(part) != std::string::npos) ++count;
  }
  return count;
}

TEST_F(GetCliTest, AFileBombWritesItsSectorsOnce) {
  // Four disks on one set of tracks, five entries each over all of them: one file is written,
  // every other entry and disk told. With every disk's tables unlike, each disk's entries are
  // left out one by one.
  for (const bool varied : {false, true}) {
    SCOPED_TRACE(varied ? "varied" : "alike");
    const HostileImage bomb = sectorBomb(4, 5, varied);
    writeFile(images.file("bomb.d88"), bomb.bytes);
    const ToolResult run = get({"-a", "-p", images.file("bomb.d88")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(textBytes(run.out), bomb.files[0]);
    EXPECT_EQ(linesHolding(run.err, "disk 0: BOMB: shares its sectors with BOMB, not written"), 4);
    EXPECT_EQ(linesHolding(run.err, ": BOMB: shares its sectors with BOMB of disk 0, not written"),
              varied ? 15 : 0);
    EXPECT_EQ(linesHolding(run.err, ": the same disk as disk 0, not read"), varied ? 0 : 3);
  }
}

TEST_F(GetCliTest, AFileWhoseReadEndsBeforeTheSectorsItSharesIsWrittenAsFarAsItReads) {
  // Sector 2 of tracks 2 and 3 holds 512 bytes: a read from sector 1 ends after it. X is
  // judged free, ends there and takes sector 1 alone, so A is A's; X2 is judged at A2's
  // sector, which its read does not reach.
  Disk disk = toolDisk({{"X", 2, 1, 2, 5},
                        {"A", 2, 3, 2, 3},
                        {"Y", 2, 1, 2, 1},
                        {"A2", 3, 3, 3, 3},
                        {"X2", 3, 1, 3, 5}},
                       kTracks);
  disk.tracks[2][1].data.resize(512);
  disk.tracks[3][1].data.resize(512);
  const std::string path = image({disk});
  const ToolResult run = get({"-C", "out", path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, line(path, "X: short, 1024 of 5120 bytes") +
                         line(path, "Y: shares its sectors with X, not written") +
                         line(path, "X2: short, 1024 of 5120 bytes"));
  EXPECT_EQ(namesIn(work.file("out")), (std::vector<std::string>{"A", "A2", "X", "X2"}));
  EXPECT_EQ(readFile(work.file("out/X")), sectorRun(disk, 2, 1, 1));
  EXPECT_EQ(readFile(work.file("out/X2")), sectorRun(disk, 3, 1, 1));
}

TEST_F(GetCliTest, StdoutOnAFullDeviceIsStatusTwo) {
  const std::string path = image({good});
  RunSetup full;
  full.outPath = "/dev/full";
  // A file larger than the stream's buffer fails as it is written; a small one, and the help,
  // only when the stream is flushed at the end.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-p", path, "GAME"},
        std::vector<std::string>{"-p", path, "README"}, std::vector<std::string>{"--help"},
        std::vector<std::string>{"--version"}}) {
    SCOPED_TRACE(args.back());
    const ToolResult onFull = get(args, full);
    EXPECT_EQ(onFull.status, 2);
    EXPECT_EQ(onFull.err, "d88get: write error: No space left on device\n");
  }
  EXPECT_TRUE(work.list().empty());
  // Outside -p nothing goes to standard output: its loss is no failure, and the files are
  // written.
  const ToolResult files = get({"-C", "out", path}, full);
  EXPECT_EQ(files.status, 0);
  EXPECT_EQ(files.err, "");
  expectGoodFiles(work.file("out"));
}

TEST_F(GetCliTest, StdoutNotOpenIsNoFailureUnlessWrittenTo) {
  if (underWine()) GTEST_SKIP() << "a Windows program given no standard output gets another";
  const std::string path = image({good});
  RunSetup closed;
  closed.outClosed = true;
  const ToolResult files = get({path}, closed);
  EXPECT_EQ(files.status, 0);
  EXPECT_EQ(files.err, "");
  expectGoodFiles(work.path());
  const ToolResult bytes = get({"-p", path, "README"}, closed);
  EXPECT_EQ(bytes.status, 2);
  EXPECT_EQ(bytes.err, "d88get: write error: Bad file descriptor\n");
}

TEST_F(GetCliTest, VerboseTellsEachFileWritten) {
  const std::string path = image({good});
  const ToolResult result = get({"--verbose", "-C", "out/", path});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, line(path, "README: written to out/README, 1024 bytes") +
                            line(path, "GAME: written to out/GAME, 9216 bytes") +
                            line(path, "DATA.BIN: written to out/DATA.BIN, 3072 bytes"));
  const ToolResult here = get({"-v", path, "README"});
  EXPECT_EQ(here.err, line(path, "README: written to README, 1024 bytes"));
}

TEST_F(GetCliTest, LostMessagesAreStatusTwo) {
  if (underWine()) GTEST_SKIP() << "/dev/full is a Linux device";
  const std::string path = image({good});
  RunSetup full;
  full.errPath = "/dev/full";
  const ToolResult told = get({"-v", "-C", "told", path}, full);
  EXPECT_EQ(told.status, 2);
  expectGoodFiles(work.file("told"));  // the files are written all the same
  const ToolResult quiet = get({"-C", "quiet", path}, full);
  EXPECT_EQ(quiet.status, 0);
  expectGoodFiles(work.file("quiet"));
}

TEST_F(GetCliTest, ExistingRegularFilesAreReplacedWhole) {
  // Longer and shorter than what replaces them, and a hard link to a file elsewhere: the
  // name gets a new file, the file the link shared keeps its data.
  writeFile(work.file("README"), Bytes(5000, 'x'));
  writeFile(work.file("GAME"), textBytes("old"));
  ScratchDir elsewhere;
  writeFile(elsewhere.file("shared"), textBytes("shared"));
  fs::create_hard_link(elsewhere.file("shared"), work.file("DATA.BIN"));
  const ToolResult result = get({image({good})});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  expectGoodFiles(work.path());
  EXPECT_EQ(readFile(elsewhere.file("shared")), textBytes("shared"));
}

TEST_F(GetCliTest, NoClobberLeavesEverythingThereAsItIs) {
  // Each in sectors of its own, so that none is a file that shares another's when the first
  // run writes it (LINK and DANGLE, where there are no links).
  const Disk disk = toolDisk({{"FILE", 2, 1, 2, 1},
                              {"FOLDER", 2, 1, 2, 1},
                              {"LINK", 2, 4, 2, 4},
                              {"DANGLE", 2, 5, 2, 5},
                              {"NEW", 2, 2, 2, 2},
                              {"NEW", 2, 3, 2, 3}},  // its own file of a moment before
                             3);
  const std::string path = image({disk});
  ScratchDir elsewhere;
  writeFile(work.file("FILE"), textBytes("mine"));
  fs::create_directory(work.file("FOLDER"));
  const bool links = !underWine();  // Wine shows a link as the file it leads to
  if (links) {
    writeFile(elsewhere.file("target"), textBytes("target"));
    fs::create_symlink(elsewhere.file("target"), work.file("LINK"));
    fs::create_symlink(elsewhere.file("nothing"), work.file("DANGLE"));
  }
  // Left alone, as unzip -n and tar -k leave them: no fault, and said only with -v.
  const ToolResult result = get({"--no-clobber", path});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  const ToolResult verbose = get({"-nv", path});
  EXPECT_EQ(verbose.status, 0);
  // (Without links, the first run wrote LINK and DANGLE: they are there now all the same.)
  EXPECT_EQ(verbose.err,
            line(path, "FILE: exists, not replaced") + line(path, "FOLDER: exists, not replaced") +
                line(path, "LINK: exists, not replaced") +
                line(path, "DANGLE: exists, not replaced") +
                line(path, "NEW: exists, not replaced") + line(path, "NEW: exists, not replaced"));
  EXPECT_EQ(written("FILE"), textBytes("mine"));
  EXPECT_TRUE(fs::is_empty(work.file("FOLDER")));
  EXPECT_EQ(written("NEW"), sectorRun(disk, 2, 2, 1));
  if (links) {
    EXPECT_EQ(work.list(), (std::vector<std::string>{"DANGLE", "FILE", "FOLDER", "LINK", "NEW"}));
    EXPECT_EQ(fs::read_symlink(work.file("LINK")), elsewhere.file("target"));
    EXPECT_EQ(fs::read_symlink(work.file("DANGLE")), elsewhere.file("nothing"));
    EXPECT_EQ(elsewhere.list(), std::vector<std::string>{"target"});
    EXPECT_EQ(readFile(elsewhere.file("target")), textBytes("target"));
  }
}

TEST_F(GetCliTest, OnlyRegularFilesAreReplaced) {
  if (underWine()) GTEST_SKIP() << "symbolic links and FIFOs are Unix ones";
  // A link to a file outside, a dangling one, a folder and a FIFO with a reader waiting: none is
  // replaced, none is written through, and the FIFO is not even opened.
  ScratchDir elsewhere;
  writeFile(elsewhere.file("target"), textBytes("target"));
  fs::create_symlink(elsewhere.file("target"), work.file("LINK"));
  fs::create_symlink(elsewhere.file("nothing"), work.file("DANGLE"));
  fs::create_directory(work.file("FOLDER"));
  ASSERT_EQ(mkfifo(work.file("FIFO").c_str(), 0644), 0);
  const int fifoReader = ::open(work.file("FIFO").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifoReader, 0);
  const Disk disk = toolDisk({{"LINK", 2, 1, 2, 1},
                              {"DANGLE", 2, 1, 2, 1},
                              {"FOLDER", 2, 1, 2, 1},
                              {"FIFO", 2, 1, 2, 1},
                              {"AFTER", 2, 2, 2, 2}},
                             3);
  const std::string path = image({disk});
  const ToolResult result = get({path});
  struct pollfd waiting = {fifoReader, POLLIN, 0};
  ASSERT_EQ(poll(&waiting, 1, 0), 0) << "a writer opened the FIFO";
  ::close(fifoReader);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            line(path, "LINK: not a regular file") + line(path, "DANGLE: not a regular file") +
                line(path, "FOLDER: not a regular file") + line(path, "FIFO: not a regular file"));
  EXPECT_EQ(work.list(), (std::vector<std::string>{"AFTER", "DANGLE", "FIFO", "FOLDER", "LINK"}));
  EXPECT_TRUE(fs::is_symlink(work.file("LINK")));
  EXPECT_TRUE(fs::is_symlink(work.file("DANGLE")));
  EXPECT_TRUE(fs::is_fifo(work.file("FIFO")));
  EXPECT_TRUE(fs::is_empty(work.file("FOLDER")));
  EXPECT_EQ(elsewhere.list(), std::vector<std::string>{"target"});
  EXPECT_EQ(readFile(elsewhere.file("target")), textBytes("target"));
  EXPECT_EQ(written("AFTER"), sectorRun(disk, 2, 2, 1));
}

TEST_F(GetCliTest, TheImageIsNeverReplaced) {
  // The image in the folder under an entry's name, and a hard link to it under another.
  const Disk disk =
      toolDisk({{"DISK.D88", 2, 1, 2, 5}, {"LINK", 2, 1, 2, 5}, {"OTHER", 2, 1, 2, 1}}, 3);
  const Bytes bytes = buildImage({disk});
  writeFile(work.file("DISK.D88"), bytes);
  fs::create_hard_link(work.file("DISK.D88"), work.file("LINK"));
  const ToolResult result = get({"DISK.D88"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            line("DISK.D88", "DISK.D88: is the image") + line("DISK.D88", "LINK: is the image"));
  EXPECT_EQ(written("DISK.D88"), bytes);
  EXPECT_EQ(fs::hard_link_count(work.file("LINK")), 2u);
  EXPECT_EQ(written("OTHER"), sectorRun(disk, 2, 1, 1));
  EXPECT_EQ(work.list(), (std::vector<std::string>{"DISK.D88", "LINK", "OTHER"}));
}

TEST_F(GetCliTest, TheFilesStandardStreamsGoToAreNeverReplaced) {
  if (underWine()) GTEST_SKIP() << "inherited streams show no identity matching the file by name";
  // As `d88get -C DIR disk.d88 > DIR/LIST 2> DIR/ERR`.
  const Disk disk = toolDisk({{"LIST", 2, 1, 2, 5}, {"ERR", 2, 1, 2, 1}, {"OTHER", 2, 2, 2, 2}}, 3);
  const std::string path = image({disk});
  fs::create_directory(work.file("dir"));
  RunSetup setup;
  setup.outPath = work.file("dir/LIST");
  setup.errPath = work.file("dir/ERR");
  const ToolResult result = get({"-C", "dir", path}, setup);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            line(path, "LIST: exists, not replaced") + line(path, "ERR: exists, not replaced"));
  EXPECT_EQ(namesIn(work.file("dir")), (std::vector<std::string>{"ERR", "LIST", "OTHER"}));
  EXPECT_EQ(readFile(work.file("dir/OTHER")), sectorRun(disk, 2, 2, 1));
}

TEST_F(GetCliTest, NothingIsWrittenIntoTheImageItReads) {
  if (underWine()) GTEST_SKIP() << "inherited streams show no identity matching the file by name";
  const Disk disk = toolDisk(kGoodEntries, kTracks);
  const Bytes bytes = buildImage({disk});
  writeFile(work.file("x.d88"), bytes);
  fs::create_hard_link(work.file("x.d88"), work.file("link.d88"));
  // As `d88get -p x.d88 >>x.d88` and `>>link.d88`, the same file under another name: refused
  // as cat refuses it, before a byte is written.
  for (const char* output : {"x.d88", "link.d88"}) {
    RunSetup setup;
    setup.outPath = work.file(output);
    setup.outAppended = true;
    const ToolResult result = get({"-p", "x.d88"}, setup);
    EXPECT_EQ(result.status, 2) << output;
    EXPECT_EQ(result.err, line("x.d88", "input file is output file")) << output;
    EXPECT_EQ(written("x.d88"), bytes) << output;
  }
  // Messages that would go into the image are not written either: the run ends with status 2
  // at once, having written no file.
  RunSetup intoImage;
  intoImage.errPath = work.file("x.d88");
  intoImage.errAppended = true;
  const ToolResult told = get({"-v", "-C", "out", "x.d88"}, intoImage);
  EXPECT_EQ(told.status, 2);
  EXPECT_EQ(written("x.d88"), bytes);
  EXPECT_FALSE(fs::exists(work.file("out")));
  // Standard output is no output without -p: the files are written as ever.
  RunSetup outOnly;
  outOnly.outPath = work.file("x.d88");
  outOnly.outAppended = true;
  const ToolResult files = get({"-C", "out", "x.d88"}, outOnly);
  EXPECT_EQ(files.status, 0);
  EXPECT_EQ(files.err, "");
  EXPECT_EQ(written("x.d88"), bytes);
  EXPECT_EQ(namesIn(work.file("out")), kGoodNames);
}

TEST_F(GetCliTest, LinksOnTheWayToTheFolder) {
  if (underWine()) GTEST_SKIP() << "symbolic links are Unix ones";
  const std::string path = image({good});
  // The user's own path is followed through a link, as mkdir -p follows it.
  ScratchDir real;
  fs::create_symlink(real.path(), work.file("link"));
  EXPECT_EQ(get({"-C", "link/new", path}).status, 0);
  expectGoodFiles(real.file("new"));
  // A dangling link on the way creates nothing where it points.
  ScratchDir elsewhere;
  fs::create_symlink(elsewhere.file("gone"), work.file("dangling"));
  const ToolResult dangling = get({"-C", "dangling/new", path});
  EXPECT_EQ(dangling.status, 2);
  EXPECT_EQ(dangling.err,
            "d88get: dangling/new: cannot create the folder: No such file or directory\n");
  EXPECT_TRUE(elsewhere.list().empty());
  // A disk's folder is d88get's own name inside DIR: a link in its place is never followed.
  fs::create_directory(work.file("out"));
  fs::create_symlink(elsewhere.path(), work.file("out/disk-0"));
  const ToolResult disks = get({"-a", "-C", "out", image({good, second})});
  EXPECT_EQ(disks.status, 2);
  EXPECT_EQ(disks.err,
            "d88get: out/disk-0: cannot create the folder: Too many levels of symbolic links\n");
  EXPECT_TRUE(elsewhere.list().empty());
  EXPECT_EQ(namesIn(work.file("out")), (std::vector<std::string>{"disk-0", "disk-1"}));
  EXPECT_EQ(namesIn(work.file("out/disk-1")), (std::vector<std::string>{"GAME", "SECOND"}));
}

TEST_F(GetCliTest, ReadOnlyFolderGetsNoFileAndNoTemporary) {
  if (underWine() && geteuid() == 0) {
    GTEST_SKIP() << "Wine refuses a prefix another user owns, and permission bits do not bind root";
  }
  const std::string path = image({good});
  // Readable by the unprivileged user the tool runs as when the test runs as root.
  fs::permissions(images.path(), fs::perms::owner_all | fs::perms::others_read |
                                     fs::perms::others_exec | fs::perms::group_read |
                                     fs::perms::group_exec);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  fs::create_directory(work.file("ro"));
  writeFile(work.file("ro/README"), textBytes("old"));
  fs::permissions(work.file("ro"), fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(work.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  const std::string denied = systemText("Permission denied", "Access denied");
  const ToolResult result =
      runGet({"-C", "ro", path}, work.path(), RunSetup(), RunAs::kUnprivileged);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, line(path, "README: cannot write: " + denied) +
                            line(path, "GAME: cannot write: " + denied) +
                            line(path, "DATA.BIN: cannot write: " + denied));
  EXPECT_EQ(namesIn(work.file("ro")), std::vector<std::string>{"README"});
  EXPECT_EQ(readFile(work.file("ro/README")), textBytes("old"));
  const ToolResult below =
      runGet({"-C", "ro/new", path}, work.path(), RunSetup(), RunAs::kUnprivileged);
  EXPECT_EQ(below.status, 2);
  EXPECT_EQ(below.err, "d88get: ro/new: cannot create the folder: " + denied + "\n");
  // In a folder the run may write: a file it may not write is not replaced either, as
  // d88extract could not have opened it; one it may write is.
  fs::create_directory(work.file("rw"));
  fs::permissions(work.file("rw"), fs::perms::all);
  writeFile(work.file("rw/README"), textBytes("read-only"));
  fs::permissions(work.file("rw/README"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  writeFile(work.file("rw/GAME"), textBytes("anyone's"));
  fs::permissions(work.file("rw/GAME"), fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::group_write |
                                            fs::perms::others_read | fs::perms::others_write);
  const ToolResult readOnlyFile =
      runGet({"-C", "rw", path}, work.path(), RunSetup(), RunAs::kUnprivileged);
  EXPECT_EQ(readOnlyFile.status, 1);
  EXPECT_EQ(readOnlyFile.err, line(path, "README: cannot write: " + denied));
  EXPECT_EQ(readFile(work.file("rw/README")), textBytes("read-only"));
  EXPECT_EQ(readFile(work.file("rw/GAME")), sectorRun(good, 2, 2, 9));
  EXPECT_EQ(namesIn(work.file("rw")), kGoodNames);
  fs::permissions(work.path(), fs::perms::owner_all);
  fs::permissions(work.file("ro"), fs::perms::owner_all);
}

TEST_F(GetCliTest, AFileSizeLimitMidFileLeavesTheOldFileAndNoTemporary) {
  if (underWine()) GTEST_SKIP() << "Windows has no file size limit";
  const Disk disk = toolDisk({{"BIG", 2, 1, 2, 3}, {"SMALL", 2, 4, 2, 4}, {"NEW", 2, 1, 2, 3}}, 3);
  const Bytes old(5000, 'x');
  writeFile(work.file("BIG"), old);
  const std::string path = image({disk});
  RunSetup setup;
  setup.fileSizeLimit = 2048;  // the 3,072-byte files stop part way
  const ToolResult result = get({path}, setup);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, line(path, "BIG: cannot write: File too large") +
                            line(path, "NEW: cannot write: File too large"));
  EXPECT_EQ(work.list(), (std::vector<std::string>{"BIG", "SMALL"}));
  EXPECT_EQ(written("BIG"), old);
  EXPECT_EQ(written("SMALL"), sectorRun(disk, 2, 4, 1));
  // A name that would not be replaced anyway is left alone, whatever became of the write; the
  // one the limit stops is still a fault.
  const ToolResult kept = get({"-n", path}, setup);
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(kept.err, line(path, "NEW: cannot write: File too large"));
  const ToolResult told = get({"-nv", path}, setup);
  EXPECT_EQ(told.status, 1);
  EXPECT_EQ(told.err, line(path, "BIG: exists, not replaced") +
                          line(path, "SMALL: exists, not replaced") +
                          line(path, "NEW: cannot write: File too large"));
  EXPECT_EQ(work.list(), (std::vector<std::string>{"BIG", "SMALL"}));
  EXPECT_EQ(written("BIG"), old);
}

// Shift_JIS names: ソフト and 表 end characters in 0x5C, which the raw name rule takes for a
// backslash; ｹﾞｰﾑ is half-width katakana; ◯ has the trail byte 0xFC; the last one ends in a
// lead byte, so it is no Shift_JIS and stays raw.
const std::string kSofuto = "\x83\x5c\x83\x74\x83\x67";
const std::string kHyou = "\x95\x5c";
const std::string kGeemu = "\xb9\xde\xb0\xd1";
const std::string kCircle = "A\x81\xfc";
const std::string kLeadLast = "AB\x83";
const std::string kSofutoUtf8 = "\xe3\x82\xbd\xe3\x83\x95\xe3\x83\x88";
const std::string kHyouUtf8 = "\xe8\xa1\xa8";
const std::string kGeemuUtf8 = "\xef\xbd\xb9\xef\xbe\x9e\xef\xbd\xb0\xef\xbe\x91";
const std::string kCircleUtf8 = "A\xe2\x97\xaf";
RunSetup utf8Locale() {
  RunSetup setup;
  setup.env = {"LC_ALL=C.UTF-8"};
  return setup;
}
const RunSetup kUtf8Locale = utf8Locale();

TEST_F(GetCliTest, Utf8NamesWriteShiftJisNamesInUtf8) {
  const Disk disk = toolDisk({{kSofuto, 2, 1, 2, 1},
                              {kHyou, 2, 2, 2, 2},
                              {kGeemu, 2, 3, 2, 3},
                              {kCircle, 2, 4, 2, 4},
                              {kLeadLast, 2, 5, 2, 5},
                              {"PLAIN", 0, 1, 0, 1}},
                             3);
  const std::string path = image({disk});
  const ToolResult result = get({"-u", "-v", path}, kUtf8Locale);
  EXPECT_EQ(result.status, 0);
  if (!underWine()) {
    // Names shown as d88ls shows them: the one that is no Shift_JIS with its byte escaped.
    EXPECT_EQ(result.err,
              line(path, kSofutoUtf8 + ": written to " + kSofutoUtf8 + ", 1024 bytes") +
                  line(path, kHyouUtf8 + ": written to " + kHyouUtf8 + ", 1024 bytes") +
                  line(path, kGeemuUtf8 + ": written to " + kGeemuUtf8 + ", 1024 bytes") +
                  line(path, kCircleUtf8 + ": written to " + kCircleUtf8 + ", 1024 bytes") +
                  line(path, "AB\\x83: written to AB\\x83, 1024 bytes") +
                  line(path, "PLAIN: written to PLAIN, 1024 bytes"));
    EXPECT_EQ(work.list(), (std::vector<std::string>{kLeadLast, kCircleUtf8, "PLAIN", kSofutoUtf8,
                                                     kHyouUtf8, kGeemuUtf8}));
    EXPECT_EQ(written(kLeadLast), sectorRun(disk, 2, 5, 1));
  }  // else the name that stays raw reaches the Unix side through the Windows code page
  EXPECT_EQ(written(kSofutoUtf8), sectorRun(disk, 2, 1, 1));
  EXPECT_EQ(written(kHyouUtf8), sectorRun(disk, 2, 2, 1));
  EXPECT_EQ(written(kGeemuUtf8), sectorRun(disk, 2, 3, 1));
  EXPECT_EQ(written(kCircleUtf8), sectorRun(disk, 2, 4, 1));
  EXPECT_EQ(written("PLAIN"), sectorRun(disk, 0, 1, 1));
}

TEST_F(GetCliTest, WithoutUtf8NamesShiftJisNamesAreRawBytes) {
  if (underWine()) GTEST_SKIP() << "raw names pass through the Windows code page";
  const Disk disk = toolDisk({{kSofuto, 2, 1, 2, 1}, {kHyou, 2, 2, 2, 2}, {kGeemu, 2, 3, 2, 3}}, 3);
  const std::string path = image({disk});
  // Shown as d88ls shows them, in UTF-8 where the locale takes it, with what -u writes.
  const ToolResult result = get({path}, kUtf8Locale);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            line(path, kSofutoUtf8 + ": name not written (-u writes it as " + kSofutoUtf8 + ")") +
                line(path, kHyouUtf8 + ": name not written (-u writes it as " + kHyouUtf8 + ")"));
  EXPECT_EQ(work.list(), std::vector<std::string>{kGeemu});
  // Elsewhere every byte from 0x80 up is escaped.
  const ToolResult plain = get({"-v", path});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err,
            line(path,
                 "\\x83\\\\\\x83t\\x83g: name not written (-u writes it as "
                 "\\xe3\\x82\\xbd\\xe3\\x83\\x95\\xe3\\x83\\x88)") +
                line(path, "\\x95\\\\: name not written (-u writes it as \\xe8\\xa1\\xa8)") +
                line(path, "\\xb9\\xde\\xb0\\xd1: written to \\xb9\\xde\\xb0\\xd1, 1024 bytes"));
  EXPECT_EQ(written(kGeemu), sectorRun(disk, 2, 3, 1));
}

TEST_F(GetCliTest, Utf8NamesMatchPatternsOnEitherForm) {
  if (underWine())
    GTEST_SKIP() << "a UTF-8 argument reaches a Windows program through its code page";
  const Disk disk = toolDisk({{kSofuto, 2, 1, 2, 1}, {kHyou, 2, 2, 2, 2}, {kGeemu, 2, 3, 2, 3}}, 3);
  const std::string path = image({disk});
  struct Case {
    std::vector<std::string> patterns;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {{"\xe3\x82\xbd*"}, {kSofutoUtf8}},  // ソ*
      {{"???"}, {kSofutoUtf8}},            // three characters
      {{"*\xef\xbe\x91"}, {kGeemuUtf8}},   // *ﾑ
      {{"\x95\\\\"}, {kHyouUtf8}},  // the raw bytes of 表, its 0x5C escaped as a pattern wants
      {{"[\xe8\xa1\xa8\xe3\x82\xbd]*"}, {kSofutoUtf8, kHyouUtf8}},  // [表ソ]*
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.patterns[0]);
    ScratchDir here;
    std::vector<std::string> args = {"-u", path};
    args.insert(args.end(), c.patterns.begin(), c.patterns.end());
    const ToolResult result = runGet(args, here.path());
    EXPECT_EQ(result.err, "");
    std::vector<std::string> files = c.files;
    std::sort(files.begin(), files.end());
    EXPECT_EQ(here.list(), files);
  }
}

TEST_F(GetCliTest, WindowsDeviceNamesAreNotWrittenThere) {
  // Windows takes these for devices in every folder; elsewhere they are names like others.
  const std::vector<std::string> devices = {"CON", "nul", "COM1", "LPT9.TXT", "CONOUT$"};
  std::vector<DirEntry> entries;
  uint8_t sector = 1;
  for (const std::string& name : devices) {
    entries.push_back({name, 2, sector, 2, sector});
    ++sector;
  }
  entries.push_back({"FILE", 0, 1, 0, 1});
  const std::string path = image({toolDisk(entries, 3)});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{path}, std::vector<std::string>{"-u", path}}) {
    SCOPED_TRACE(args[0]);
    ScratchDir here;
    const ToolResult result = runGet(args, here.path());
    std::vector<std::string> expected = {"FILE"};
    std::string err;
    for (const std::string& name : devices) {
      if (underWine()) {
        err += line(path, name + ": name not written");
      } else {
        expected.push_back(name);
      }
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(result.status, underWine() ? 1 : 0);
    EXPECT_EQ(result.err, err);
    EXPECT_EQ(here.list(), expected);
  }
}

TEST_F(GetCliTest, HelpAndVersion) {
  const ToolResult help = get({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind(kUsage, 0), 0u);
  EXPECT_NE(help.out.find("  -C, --directory=DIR  "), std::string::npos);
  EXPECT_NE(help.out.find("\nExit status:\n"), std::string::npos);
  EXPECT_EQ(get({"-h", "ignored.d88"}).out, help.out);
  EXPECT_EQ(get({"--he"}).out, help.out);
  const ToolResult version = get({"--version", "--help"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("d88get ") + D88EXTRACT_VERSION + "\n");
  EXPECT_EQ(get({"--help", "--version"}).out, help.out);
  EXPECT_TRUE(work.list().empty());
}

TEST_F(GetCliTest, UsageErrorsAreStatusTwo) {
  const std::string path = image({good});
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, "no image given"},
      {{"-v"}, "no image given"},
      {{"-x", path}, "invalid option -- 'x'"},
      {{"-vx", path}, "invalid option -- 'x'"},
      {{"--frob", path}, "unrecognized option '--frob'"},
      {{"--frob=1", path}, "unrecognized option '--frob'"},
      {{"--di=1", path}, "option '--di' is ambiguous"},
      {{"--all-disks=1", path}, "option '--all-disks' doesn't allow an argument"},
      {{path, "-C"}, "option requires an argument -- 'C'"},
      {{path, "--directory"}, "option '--directory' requires an argument"},
      {{"-d", "x", path}, "invalid disk number 'x'"},
      {{"-d", "-1", path}, "invalid disk number '-1'"},
      {{"--disk=", path}, "invalid disk number ''"},
      {{"-d", "2147483648", path}, "invalid disk number '2147483648'"},
      {{"-d", "1", "-a", path}, "-d and -a cannot be combined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ToolResult result = get(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "d88get: " + c.message + "\n" + kUsage + kTryHelp);
  }
  EXPECT_TRUE(work.list().empty());
}

TEST_F(GetCliTest, WhatD88lsFindsWrongIsToldInItsWords) {
  // Sectors the image marks as read with an error: the file is written as read, and told.
  Disk damaged = toolDisk({{"ONE", 2, 1, 2, 2}, {"TWO", 2, 3, 3, 1}, {"CUT", 3, 4, 4, 1}}, 4);
  damaged.tracks[2][1].status = 0xB0;  // ONE's second sector
  damaged.tracks[2][3].status = 0xA0;  // TWO's sectors 4 and 5 of track 2
  damaged.tracks[2][4].status = 0xB0;
  damaged.tracks[3][3].status = 0x10;  // deleted data: no error
  damaged.tracks[3][4].status = 0xB0;  // CUT's, which also runs short
  const std::string path = image({damaged});
  const ToolResult result = get({path});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            line(path, "ONE: damaged, 1 sector with errors") +
                line(path, "TWO: damaged, 2 sectors with errors") +
                line(path, "CUT: short, 2048 of 3072 bytes; damaged, 1 sector with errors"));
  EXPECT_EQ(written("ONE"), sectorRun(damaged, 2, 1, 2));
  EXPECT_EQ(written("TWO"), sectorRun(damaged, 2, 3, 4));
  EXPECT_EQ(written("CUT"), sectorRun(damaged, 3, 4, 2));

  // A file whose first header no D88 writer gives: nothing is written, no folder made.
  Disk other = good;
  other.mediaType = 0x55;
  const std::string notD88 = image({other}, "other.d88");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-C", "out", notD88}, std::vector<std::string>{"-a", notD88},
        std::vector<std::string>{"-p", notD88}}) {
    ScratchDir here;
    const ToolResult refused = runGet(args, here.path());
    EXPECT_EQ(refused.status, 1) << args[0];
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, line(notD88, "not a D88 image"));
    EXPECT_TRUE(here.list().empty());
  }

  // A disk of another layout: told, and what its directory walk finds is written, as
  // d88extract writes it.
  Disk layout = good;
  layout.tracks[kDirectoryTrack][4].r = 6;
  const std::string otherLayout = image({layout}, "layout.d88");
  ScratchDir here;
  const ToolResult told = runGet({otherLayout}, here.path());
  EXPECT_EQ(told.status, 1);
  EXPECT_EQ(told.err,
            line(otherLayout,
                 "disk 0: not this layout: track 1 holds 5 sectors of 1024 bytes, "
                 "not C 0, H 1, R 1 to 5") +
                line(otherLayout, "disk 0: the directory track read only 4096 of 5120 bytes"));
  EXPECT_EQ(here.list(), kGoodNames);
}

TEST_F(GetCliTest, DoubleDashEndsTheOptions) {
  // An image whose name starts with a dash, and a NAME that does.
  const Disk disk = toolDisk({{"-N", 2, 1, 2, 1}, {"OTHER", 2, 2, 2, 2}}, 3);
  writeFile(work.file("-disk.d88"), buildImage({disk}));
  const ToolResult result = get({"-v", "--", "-disk.d88", "-N"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, line("-disk.d88", "-N: written to -N, 1024 bytes"));
  EXPECT_EQ(written("-N"), sectorRun(disk, 2, 1, 1));
}

// A folder is made for the first file written into it: a run that writes nothing leaves the
// tree as it was, and a folder that was there before stays, empty or not.
TEST_F(GetCliTest, NothingIsMadeThatHoldsNothing) {
  Disk other = good;
  other.mediaType = 0x55;
  Disk otherLayout = good;
  otherLayout.tracks[kDirectoryTrack].clear();
  const Disk unformatted = toolDisk({}, 0);
  const Disk nothingWritten =
      toolDisk({{"GONE", 5, 1, 5, 1}, {"ZERO", 3, 2, 3, 1}, {"A/B", 2, 1, 2, 1}}, kTracks);
  const std::string notD88 = image({other}, "not-d88.d88");
  const std::string noLayout = image({otherLayout}, "no-layout.d88");
  const std::string mixed = image({good, unformatted, second}, "mixed.d88");
  const std::string bare = image({nothingWritten}, "bare.d88");
  const std::string plain = image({good}, "plain.d88");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::vector<std::string> tree;  // of the working directory, which holds "old/" before
  };
  const std::vector<std::string> before = {"old/"};
  const std::vector<Case> cases = {
      {{"-C", "out", notD88}, 1, before},
      {{"-a", "-C", "out/deep", notD88}, 1, before},
      {{"-C", "out", noLayout}, 1, before},
      {{"-a", "-C", "out", noLayout}, 1, before},
      {{"-C", "out/deep", plain, "NONE"}, 1, before},
      {{"-a", "-C", "out", mixed, "NONE"}, 1, before},
      {{"-C", "out", bare}, 1, before},
      {{"-C", "old", bare}, 1, before},
      {{"-C", "old/new", bare}, 1, before},
      {{"-a", "-C", "old", bare}, 1, before},
      // Only the disks that get a file get a folder.
      {{"-a", "-C", "out", mixed},
       1,
       {"old/", "out/", "out/disk-0/", "out/disk-0/DATA.BIN", "out/disk-0/GAME",
        "out/disk-0/README", "out/disk-2/", "out/disk-2/GAME", "out/disk-2/SECOND"}},
      {{"-a", "-C", "old", mixed, "SECOND"}, 1, {"old/", "old/disk-2/", "old/disk-2/SECOND"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args.back());
    ScratchDir here;
    fs::create_directory(here.file("old"));
    const ToolResult result = runGet(c.args, here.path());
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(treeOf(here.path()), c.tree);
  }
}

// A folder made for a file that then cannot be written goes again, with the parents made for
// it; what was there before stays.
TEST_F(GetCliTest, AFolderMadeForAFileNotWrittenGoesAgain) {
  if (underWine()) GTEST_SKIP() << "Windows has no file size limit";
  const Disk big = toolDisk({{"BIG", 2, 1, 2, 3}, {"HUGE", 2, 1, 2, 5}}, 3);
  const std::string path = image({big, big});
  RunSetup setup;
  setup.fileSizeLimit = 2048;  // every file is larger
  fs::create_directory(work.file("old"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-C", "new/deeper", path},
        std::vector<std::string>{"-a", "-C", "old/new", path},
        std::vector<std::string>{"-a", "-C", "old", path}}) {
    SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
    const ToolResult result = get(args, setup);
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("BIG: cannot write: File too large\n"), std::string::npos);
    EXPECT_EQ(treeOf(work.path()), std::vector<std::string>{"old/"});
  }
}

// Each reason as the host gives it.
TEST_F(GetCliTest, AnImageThatCannotBeOpenedSaysWhy) {
  const std::string missing = images.file("missing.d88");
  const std::string folder = images.path();
  struct Case {
    std::string path;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {missing, "No such file or directory"},
      {folder, "Is a directory"},
  };
  for (const Case& c : cases) {
    const ToolResult result = get({"-C", "out", c.path});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, line(c.path, "cannot open the image: " + c.reason));
  }
  if (!underWine()) {
    const std::string locked = images.file("locked.d88");
    writeFile(locked, buildImage({good}));
    fs::permissions(locked, fs::perms::none);
    fs::permissions(work.path(), fs::perms::all);
    const ToolResult denied =
        runGet({"-C", "out", locked}, work.path(), RunSetup(), RunAs::kUnprivileged);
    EXPECT_EQ(denied.status, 2);
    EXPECT_EQ(denied.err, line(locked, "cannot open the image: Permission denied"));
    fs::permissions(locked, fs::perms::owner_all);
  }
  EXPECT_TRUE(work.list().empty());
}

// The image, the folders and the patterns are shown in every line as d88ls shows paths: control
// bytes escaped, UTF-8 kept where the locale takes it, every other byte from 0x80 up escaped.
TEST_F(GetCliTest, PathsAreShownAsD88lsShowsThem) {
  if (underWine()) GTEST_SKIP() << "bytes of a path reach Windows through its code page";
  const std::string odd = "\xe3\x82\xbd\xff\x01";
  const std::string path = image({good}, odd + ".d88");
  const std::string missing = images.file(odd + "-none.d88");
  const std::string base = images.path() + "/";
  struct Case {
    std::string locale;
    std::string shown;  // odd as shown
  };
  const std::vector<Case> cases = {
      {"LC_ALL=C", "\\xe3\\x82\\xbd\\xff\\x01"},
      {"LC_ALL=C.UTF-8", "\xe3\x82\xbd\\xff\\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    RunSetup setup;
    setup.env = {c.locale};
    ScratchDir here;
    const ToolResult result =
        runGet({"-v", "-C", "o" + odd, path, "README", "N" + odd}, here.path(), setup);
    EXPECT_EQ(result.status, 1);
    const std::string shownImage = base + c.shown + ".d88";
    EXPECT_EQ(result.err,
              line(shownImage, "README: written to o" + c.shown + "/README, 1024 bytes") +
                  line(shownImage, "N" + c.shown + ": no such file"));
    EXPECT_EQ(treeOf(here.path()),
              (std::vector<std::string>{"o" + odd + "/", "o" + odd + "/README"}));

    writeFile(here.file("f" + odd), Bytes());
    const ToolResult folder = runGet({"-C", "f" + odd + "/x", path}, here.path(), setup);
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err,
              "d88get: f" + c.shown + "/x: cannot create the folder: Not a directory\n");

    const ToolResult gone = runGet({missing}, here.path(), setup);
    EXPECT_EQ(gone.status, 2);
    const std::string shownMissing = base + c.shown + "-none.d88";
    EXPECT_EQ(gone.err, line(shownMissing, "cannot open the image: No such file or directory"));
    // As d88ls shows them.
    const ToolResult listed = runLs({missing}, here.path(), {c.locale});
    EXPECT_EQ(listed.err,
              "d88ls: " + shownMissing + ": cannot open the image: No such file or directory\n");
  }
}

// The first bytes of a compressed file name its kind, whatever its length; nothing is written.
TEST_F(GetCliTest, ACompressedImageSaysSo) {
  struct Case {
    Bytes start;
    std::string kind;
  };
  const std::vector<Case> cases = {
      {{0x1F, 0x8B, 0x08, 0x00}, "gzip"},
      {{'B', 'Z', 'h', '9', 0x31, 0x41, 0x59, 0x26, 0x53, 0x59}, "bzip2"},
      {{0xFD, '7', 'z', 'X', 'Z', 0x00}, "xz"},
      {{0x28, 0xB5, 0x2F, 0xFD}, "zstd"},
      {{'P', 'K', 0x03, 0x04}, "zip"},
  };
  const Bytes disk = buildImage({good});
  for (const Case& c : cases) {
    for (const std::size_t length : {c.start.size(), disk.size()}) {
      SCOPED_TRACE(c.kind + " " + std::to_string(length));
      Bytes bytes = disk;
      bytes.resize(length);
      std::copy(c.start.begin(), c.start.end(), bytes.begin());
      const std::string path = images.file("image.d88." + c.kind);
      writeFile(path, bytes);
      const ToolResult result = get({"-C", "out", path});
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err,
                line(path, "not a D88 image (" + c.kind + "-compressed: decompress it first)"));
      EXPECT_TRUE(work.list().empty());
    }
  }
}

// An image cut short says by how much of its last disk, and what it holds is written as far as
// it reads. The disk: its header, then tracks 0 to 3 of five records of 16 + 1,024 bytes.
TEST_F(GetCliTest, ACutImageSaysSo) {
  constexpr std::size_t kTrack = 5 * (16 + 1024);
  const Bytes whole = buildImage({good});
  ASSERT_EQ(whole.size(), kDiskHeaderSize + kTracks * kTrack);
  const std::string path = images.file("cut.d88");
  const auto cut = [&path](std::size_t missing) {
    return line(path, "disk 0: the image ends " + std::to_string(missing) +
                          (missing == 1 ? " byte" : " bytes") + " before the disk's end");
  };
  struct Case {
    std::size_t length;
    std::string err;
    std::vector<std::string> written;
  };
  const std::size_t trackThree = kDiskHeaderSize + 3 * kTrack;
  const std::vector<Case> cases = {
      // GAME ends in track 3's last record; DATA.BIN is in track 0.
      {whole.size() - 1, cut(1) + line(path, "GAME: short, 8192 of 9216 bytes"), kGoodNames},
      {whole.size() - 2 * kTrack / 5,  // two records of track 3 left out
       cut(2 * kTrack / 5) + line(path, "GAME: short, 7168 of 9216 bytes"), kGoodNames},
      {trackThree + kTrack / 5,  // track 3 holds its first record only
       cut(whole.size() - trackThree - kTrack / 5) + line(path, "GAME: short, 5120 of 9216 bytes"),
       kGoodNames},
      {trackThree,  // nothing of track 3
       cut(kTrack) + line(path, "GAME: short, 4096 of 9216 bytes"), kGoodNames},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    writeFile(path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.length)));
    ScratchDir here;
    const ToolResult result = runGet({path}, here.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(here.list(), c.written);
  }
}

TEST_F(GetCliTest, ImagesThatCannotBeReadAsDisks) {
  // No disk at all: told as d88ls tells it, with every file missing.
  const std::string empty = images.file("empty.d88");
  writeFile(empty, Bytes(100, 0));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{empty}, std::vector<std::string>{"-a", "-C", "out", empty}}) {
    const ToolResult result = get(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, line(empty, "no disk in the image"));
  }
  const ToolResult named = get({empty, "GAME"});
  EXPECT_EQ(named.err, line(empty, "no disk in the image") + line(empty, "GAME: no such file"));
  // A directory track cut short: told in d88ls's words, and what it lists is written.
  Disk cut = good;
  cut.tracks[kDirectoryTrack].resize(2);
  const std::string path = image({cut});
  const ToolResult result = get({path});
  EXPECT_EQ(result.status, 1);
  // The walk over track 1 runs on into track 2's records, which d88ls tells too.
  EXPECT_EQ(result.err,
            line(path,
                 "disk 0: not this layout: track 1 holds 5 sectors of 1024 bytes, not C 0, H 1, "
                 "R 1 to 5") +
                line(path, "disk 0: the directory track read only 2048 of 5120 bytes"));
  expectGoodFiles(work.path());
}

}  // namespace
}  // namespace d88extract::test
