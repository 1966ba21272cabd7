// Output files: opened in place, whatever the name held before is replaced, except the file the
// caller asks to keep and anything that is no regular file; staged under a temporary name and
// renamed into place, replacing or not; the folders they are placed in.

#include "host/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "host/link_without_replacing_posix.h"
#include "host/temporary_name.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

using OutputFileTest = InProcessTest;

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST_F(OutputFileTest, LeavesExactlyTheBytesWritten) {
  const Bytes written = {'N', 'E', 'W', 0x00, 0xFF};
  struct Case {
    const char* what;
    std::optional<Bytes> before;  // no file at all when empty
  };
  const std::vector<Case> cases = {
      {"no file", std::nullopt},
      {"an empty file", Bytes{}},
      {"a longer file", Bytes(2000, 0xAA)},
      {"a shorter file", Bytes{0x01}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::string path = dir.file("OUT");
    if (c.before) writeFile(path, *c.before);
    d88extract::OutputFile out;
    ASSERT_TRUE(out.open(path.c_str(), KeptFiles()));
    ASSERT_TRUE(out.write(written.data(), written.size()));
    ASSERT_TRUE(out.close());
    EXPECT_EQ(readFile(path), written);
  }
}

TEST_F(OutputFileTest, RefusesTheFileToKeepAndLeavesItAlone) {
  ScratchDir dir;
  const std::string path = dir.file("IMAGE");
  const Bytes image(3000, 0x5A);
  writeFile(path, image);
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  FileIdentity keep;
  const bool known = identifyDescriptor(fd, &keep);
  ::close(fd);
  ASSERT_TRUE(known);

  d88extract::OutputFile out;
  KeptFiles kept;
  kept.add(keep);
  EXPECT_FALSE(out.open(path.c_str(), kept));
  EXPECT_FALSE(out.close());  // nothing was left open
  EXPECT_EQ(readFile(path), image);
}

TEST_F(OutputFileTest, TheFilesBothStreamsGoToAreKept) {
  ScratchDir dir;
  const std::string outPath = dir.file("LIST");
  const std::string errPath = dir.file("ERR");
  std::FILE* out = std::fopen(outPath.c_str(), "wb");
  std::FILE* err = std::fopen(errPath.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_NE(err, nullptr);
  const KeptFiles kept = filesOfStreams(out, err);
  std::fclose(out);
  std::fclose(err);
  for (const std::string& path : {outPath, errPath}) {
    d88extract::OutputFile file;
    EXPECT_FALSE(file.open(path.c_str(), kept)) << path;
  }
  d88extract::OutputFile other;
  EXPECT_TRUE(other.open(dir.file("OTHER").c_str(), kept));
}

namespace fs = std::filesystem;

TEST_F(OutputFileTest, WhatIsNoRegularFileIsRefusedBeforeItIsOpened) {
  // A FIFO with a reader waiting: a writer that opened it, even for a moment, would show as a
  // hangup on the reader's side.
  ScratchDir dir;
  const std::string fifo = dir.file("FIFO");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  d88extract::OutputFile out;
  EXPECT_FALSE(out.open(fifo.c_str(), KeptFiles()));
  struct pollfd waiting = {reader, POLLIN, 0};
  EXPECT_EQ(poll(&waiting, 1, 0), 0) << "the FIFO was opened for writing";
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));
  // A device node (made only by root): refused, and left as it is.
  if (geteuid() == 0) {
    const std::string device = dir.file("DEVICE");
    ASSERT_EQ(mknod(device.c_str(), S_IFCHR | 0644, makedev(1, 3)), 0);
    EXPECT_FALSE(out.open(device.c_str(), KeptFiles()));
    EXPECT_TRUE(fs::is_character_file(device));
  }
}

// A staged file's folder and what it leaves there, for a file with a temporary name and for an
// unnamed one (where the host has them; elsewhere both are named).
class StagedFileTest : public InProcess<::testing::TestWithParam<bool>> {
 protected:
  void SetUp() override {
    InProcess::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(folder.openCreating(dir.path(), &error));
  }
  bool mayBeUnnamed() const { return GetParam(); }
  // Stages bytes and places them under name; returns how placing ended.
  StagedFile::Placed stage(const Bytes& bytes, const std::string& name, bool replace) {
    const std::size_t before = dir.list().size();
    StagedFile file;
    EXPECT_TRUE(file.create(folder, &error, mayBeUnnamed()));
    EXPECT_TRUE(file.write(bytes.data(), bytes.size(), &error));
    // A named temporary shows while the file is written; an unnamed one does not.
    const std::size_t during = dir.list().size();
    EXPECT_TRUE(during == before + 1 || (mayBeUnnamed() && during == before));
    return file.place(HostName{name, false}, replace, &error);
  }
  ScratchDir dir;
  OutputFolder folder;
  SystemError error;
};

INSTANTIATE_TEST_SUITE_P(Temporaries, StagedFileTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "MayBeUnnamed" : "Named";
                         });

TEST_P(StagedFileTest, PlacesTheFileWholeUnderItsName) {
  const Bytes bytes = {'N', 'E', 'W', 0x00, 0xFF};
  EXPECT_EQ(stage(bytes, "NEW", true), StagedFile::Placed::kPlaced);
  EXPECT_EQ(dir.list(), std::vector<std::string>{"NEW"});
  EXPECT_EQ(readFile(dir.file("NEW")), bytes);
  EXPECT_EQ(stage(Bytes(3000, 0xAA), "OTHER", false), StagedFile::Placed::kPlaced);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"NEW", "OTHER"}));
  EXPECT_EQ(readFile(dir.file("OTHER")), Bytes(3000, 0xAA));
}

// Whether this host gives an unnamed file made in folder a name afterwards.
bool hostNamesUnnamedFiles(const std::string& folder) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  const std::string name = folder + "/probe";
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  const bool named = linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
                     linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  if (named) ::unlink(name.c_str());
  ::close(fd);
  return named;
#else
  (void)folder;
  return false;
#endif
}

TEST_F(OutputFileTest, WhereTheHostNamesUnnamedFilesAStagedFileHasNoNameUntilPlaced) {
  ScratchDir dir;
  if (!hostNamesUnnamedFiles(dir.path())) GTEST_SKIP() << "no unnamed files here";
  OutputFolder folder;
  SystemError error;
  ASSERT_TRUE(folder.openCreating(dir.path(), &error));
  writeFile(dir.file("OLD"), Bytes(100, 'o'));
  for (const char* name : {"NEW", "OLD"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> before = dir.list();
    StagedFile file;
    ASSERT_TRUE(file.create(folder, &error));
    ASSERT_TRUE(file.write(reinterpret_cast<const uint8_t*>(name), 3, &error));
    EXPECT_EQ(dir.list(), before);
    EXPECT_EQ(file.place(HostName{name, false}, true, &error), StagedFile::Placed::kPlaced);
    EXPECT_EQ(readFile(dir.file(name)), textBytes(name));
  }
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"NEW", "OLD"}));
}

TEST_P(StagedFileTest, ReplacesOnlyWhenAskedTo) {
  const Bytes old(2000, 'o');
  writeFile(dir.file("FILE"), old);
  fs::create_directory(dir.file("FOLDER"));
  ScratchDir elsewhere;
  fs::create_symlink(elsewhere.file("nothing"), dir.file("DANGLE"));
  for (const char* name : {"FILE", "FOLDER", "DANGLE"}) {
    EXPECT_EQ(stage({'n'}, name, false), StagedFile::Placed::kExists) << name;
  }
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"DANGLE", "FILE", "FOLDER"}));
  EXPECT_EQ(readFile(dir.file("FILE")), old);
  EXPECT_TRUE(elsewhere.list().empty());
  EXPECT_EQ(stage({'n'}, "FILE", true), StagedFile::Placed::kPlaced);
  EXPECT_EQ(readFile(dir.file("FILE")), Bytes{'n'});
  // A file found to exist stays staged: placed again, over what is there, it replaces it.
  StagedFile again;
  ASSERT_TRUE(again.create(folder, &error, mayBeUnnamed()));
  ASSERT_TRUE(again.write(reinterpret_cast<const uint8_t*>("2nd"), 3, &error));
  EXPECT_EQ(again.place(HostName{"FILE", false}, false, &error), StagedFile::Placed::kExists);
  EXPECT_EQ(readFile(dir.file("FILE")), Bytes{'n'});
  EXPECT_EQ(again.place(HostName{"FILE", false}, true, &error), StagedFile::Placed::kPlaced);
  EXPECT_EQ(readFile(dir.file("FILE")), textBytes("2nd"));
  // A folder cannot be replaced by a file: placing fails, and the temporary goes.
  EXPECT_EQ(stage({'n'}, "FOLDER", true), StagedFile::Placed::kFailed);
  EXPECT_EQ(error.code, EISDIR);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"DANGLE", "FILE", "FOLDER"}));
}

TEST_P(StagedFileTest, ATemporaryNeverOutlivesItsFile) {
  {
    StagedFile abandoned;
    ASSERT_TRUE(abandoned.create(folder, &error, mayBeUnnamed()));
  }
  EXPECT_TRUE(dir.list().empty());
  StagedFile discarded;
  ASSERT_TRUE(discarded.create(folder, &error, mayBeUnnamed()));
  discarded.discard();
  EXPECT_TRUE(dir.list().empty());
  // A name that cannot be created: placing fails, and nothing is left.
  StagedFile failed;
  ASSERT_TRUE(failed.create(folder, &error, mayBeUnnamed()));
  EXPECT_EQ(failed.place(HostName{"NO/SUCH", false}, true, &error), StagedFile::Placed::kFailed);
  EXPECT_EQ(error.code, ENOENT);
  EXPECT_TRUE(dir.list().empty());
  // Nor does a termination request leave it: the process ends, the temporary goes with it.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    removeTemporaryFileOnInterrupt();
    StagedFile interrupted;
    const Bytes some(100, 's');
    if (!interrupted.create(folder, &error, mayBeUnnamed()) ||
        !interrupted.write(some.data(), some.size(), &error)) {
      _exit(1);
    }
    std::raise(SIGTERM);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(dir.list().empty());
}

TEST_P(StagedFileTest, PlacingWithoutReplacingFailsAsTheHostSaysWhenNothingIsThere) {
  // The folder is gone from under the file: no name exists to be left alone, so the failure is
  // the host's, not "exists".
  OutputFolder doomed;
  ASSERT_TRUE(doomed.openCreating(dir.file("doomed"), &error));
  StagedFile file;
  ASSERT_TRUE(file.create(doomed, &error, mayBeUnnamed()));
  ASSERT_TRUE(file.write(reinterpret_cast<const uint8_t*>("x"), 1, &error));
  if (!mayBeUnnamed()) {
    // A named temporary cannot outlive its folder's removal: it goes first.
    for (const std::string& name : dir.list()) ASSERT_EQ(name, "doomed");
    for (const auto& entry : fs::directory_iterator(dir.file("doomed"))) fs::remove(entry);
  }
  fs::remove(dir.file("doomed"));
  error = SystemError();
  EXPECT_EQ(file.place(HostName{"NAME", false}, false, &error), StagedFile::Placed::kFailed);
  EXPECT_EQ(error.code, ENOENT);
  EXPECT_TRUE(dir.list().empty());
}

TEST(LinkWithoutReplacingTest, LinksUnderTheNameAndTakesTheOldNameAway) {
  ScratchDir dir;
  writeFile(dir.file("from"), {'f'});
  writeFile(dir.file("taken"), {'t'});
  const int folderFd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folderFd, 0);
  EXPECT_EQ(linkWithoutReplacing(folderFd, "from", "taken"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"from", "taken"}));
  EXPECT_EQ(readFile(dir.file("taken")), Bytes{'t'});
  EXPECT_EQ(linkWithoutReplacing(folderFd, "from", "to"), 0);
  ::close(folderFd);
  EXPECT_EQ(dir.list(), (std::vector<std::string>{"taken", "to"}));
  EXPECT_EQ(readFile(dir.file("to")), Bytes{'f'});
}

TEST(TemporaryNameTest, OnlyTheFormOfATemporaryNameIsOne) {
  uint64_t process = 0;
  const std::string made = temporaryName(4321);
  ASSERT_TRUE(isTemporaryName(made.c_str(), &process)) << made;
  EXPECT_EQ(process, 4321u);
  EXPECT_TRUE(isTemporaryName(".d88-partial-4294967295-0", &process));
  EXPECT_EQ(process, 4294967295u);
  for (const char* other :
       {".d88-partial-", ".d88-partial-12", ".d88-partial-12-", ".d88-partial--3",
        ".d88-partial-12-3x", ".d88-partial-12-3-4", ".d88-partial-12345678901-3",
        ".d88-partial-1-12345678901", "d88-partial-12-3", ".d88-partial-1a-3", "README"}) {
    EXPECT_FALSE(isTemporaryName(other, &process)) << other;
  }
}

// Runs a child process that ends at once; returns its id, no longer any process's.
pid_t endedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST_P(StagedFileTest, AFolderOpenedRemovesWhatEndedRunsLeftAndTellsWhatItHolds) {
  // What a run killed while it renamed left: a temporary of a process that has ended. Beside
  // it, one of a process that runs (this one) and names that only look alike.
  const std::string left = ".d88-partial-" + std::to_string(endedProcess()) + "-7";
  const std::string running = ".d88-partial-" + std::to_string(getpid()) + "-7";
  for (const std::string& name :
       {left, running, std::string(".d88-partial-1-2x"), std::string("FILE")}) {
    writeFile(dir.file(name), {'t'});
  }
  fs::create_directory(dir.file(".d88-partial-999999999-1"));  // no regular file
  OutputFolder reopened;
  ASSERT_TRUE(reopened.openCreating(dir.path(), &error));
  std::vector<std::string> kept = {running, ".d88-partial-1-2x", ".d88-partial-999999999-1",
                                   "FILE"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(dir.list(), kept);
  EXPECT_TRUE(reopened.mayHold(HostName{"FILE", false}));
  EXPECT_FALSE(reopened.mayHold(HostName{"NONE", false}));
  // So do child folders; one just made holds nothing.
  OutputFolder child;
  ASSERT_TRUE(child.openChild(reopened, HostName{"disk-0", false}, &error));
  EXPECT_FALSE(child.mayHold(HostName{"FILE", false}));
  writeFile(dir.file("disk-0/" + left), {'t'});
  writeFile(dir.file("disk-0/FILE"), {'f'});
  ASSERT_TRUE(child.openChild(reopened, HostName{"disk-0", false}, &error));
  EXPECT_TRUE(child.mayHold(HostName{"FILE", false}));
  std::vector<std::string> inChild;
  for (const auto& entry : fs::directory_iterator(dir.file("disk-0"))) {
    inChild.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(inChild, std::vector<std::string>{"FILE"});
  // A folder made by the open holds nothing.
  OutputFolder fresh;
  ASSERT_TRUE(fresh.openCreating(dir.file("fresh/er"), &error));
  EXPECT_FALSE(fresh.mayHold(HostName{"FILE", false}));
}

TEST_P(StagedFileTest, LooksUpWithoutFollowingLinks) {
  writeFile(dir.file("FILE"), {'f'});
  fs::create_directory(dir.file("FOLDER"));
  fs::create_symlink(dir.file("FILE"), dir.file("LINK"));
  NameLookup found;
  ASSERT_TRUE(folder.lookUp(HostName{"FILE", false}, &found, &error));
  EXPECT_EQ(found.kind, NameLookup::Kind::kRegularFile);
  EXPECT_TRUE(found.writable);
  const int fd = ::open(dir.file("FILE").c_str(), O_RDONLY);
  FileIdentity identity;
  ASSERT_TRUE(identifyDescriptor(fd, &identity));
  ::close(fd);
  EXPECT_EQ(found.identity, identity);
  for (const char* other : {"FOLDER", "LINK"}) {
    ASSERT_TRUE(folder.lookUp(HostName{other, false}, &found, &error));
    EXPECT_EQ(found.kind, NameLookup::Kind::kOther) << other;
  }
  ASSERT_TRUE(folder.lookUp(HostName{"NONE", false}, &found, &error));
  EXPECT_EQ(found.kind, NameLookup::Kind::kNothing);
}

TEST_P(StagedFileTest, FoldersAreCreatedAndChildFoldersNeverFollowALink) {
  OutputFolder deep;
  ASSERT_TRUE(deep.openCreating(dir.file("a/b/c"), &error));
  EXPECT_TRUE(fs::is_directory(dir.file("a/b/c")));
  OutputFolder child;
  ASSERT_TRUE(child.openChild(deep, HostName{"disk-0", false}, &error));
  ASSERT_TRUE(child.openChild(deep, HostName{"disk-0", false}, &error));  // there already
  StagedFile file;
  ASSERT_TRUE(file.create(child, &error, mayBeUnnamed()));
  ASSERT_TRUE(file.write(reinterpret_cast<const uint8_t*>("x"), 1, &error));
  ASSERT_EQ(file.place(HostName{"X", false}, true, &error), StagedFile::Placed::kPlaced);
  EXPECT_EQ(readFile(dir.file("a/b/c/disk-0/X")), Bytes{'x'});

  ScratchDir elsewhere;
  fs::create_symlink(elsewhere.path(), dir.file("a/b/c/disk-1"));
  EXPECT_FALSE(child.openChild(deep, HostName{"disk-1", false}, &error));
  EXPECT_EQ(error.code, ELOOP);
  EXPECT_FALSE(child.isOpen());
  writeFile(dir.file("a/b/c/disk-2"), {'f'});
  EXPECT_FALSE(child.openChild(deep, HostName{"disk-2", false}, &error));
  EXPECT_EQ(error.code, ENOTDIR);
  EXPECT_TRUE(elsewhere.list().empty());
}

// The folders an open made go again when they hold nothing, the innermost first; a folder that
// holds anything stays, with those around it, and one that was there before always stays.
TEST_P(StagedFileTest, FoldersMadeAndLeftEmptyGoAgain) {
  OutputFolder deep;
  ASSERT_TRUE(deep.openCreating(dir.file("a/b/c"), &error));
  OutputFolder child;
  ASSERT_TRUE(child.openChild(deep, HostName{"disk-0", false}, &error));
  child.closeRemovingIfEmpty();
  EXPECT_FALSE(child.isOpen());
  EXPECT_FALSE(fs::exists(dir.file("a/b/c/disk-0")));
  deep.closeRemovingIfEmpty();
  EXPECT_FALSE(deep.isOpen());
  EXPECT_TRUE(dir.list().empty());

  // Made below a folder that was there: only what was made goes.
  fs::create_directory(dir.file("there"));
  ASSERT_TRUE(deep.openCreating(dir.file("there/x/y"), &error));
  deep.closeRemovingIfEmpty();
  EXPECT_EQ(dir.list(), std::vector<std::string>{"there"});
  EXPECT_TRUE(fs::is_empty(dir.file("there")));
  ASSERT_TRUE(deep.openCreating(dir.file("there"), &error));
  ASSERT_TRUE(child.openChild(deep, HostName{"disk-1", false}, &error));
  child.closeRemovingIfEmpty();
  ASSERT_TRUE(child.openChild(deep, HostName{"disk-1", false}, &error));
  child.close();  // made, then let go of as it is
  ASSERT_TRUE(child.openChild(deep, HostName{"disk-1", false}, &error));
  child.closeRemovingIfEmpty();  // there before this open: it stays
  deep.closeRemovingIfEmpty();
  EXPECT_EQ(dir.list(), std::vector<std::string>{"there"});
  EXPECT_TRUE(fs::is_directory(dir.file("there/disk-1")));

  // A folder that holds a file stays, and so do its parents.
  ASSERT_TRUE(deep.openCreating(dir.file("p/q"), &error));
  ASSERT_TRUE(child.openChild(deep, HostName{"r", false}, &error));
  StagedFile file;
  ASSERT_TRUE(file.create(child, &error, mayBeUnnamed()));
  ASSERT_TRUE(file.write(reinterpret_cast<const uint8_t*>("x"), 1, &error));
  ASSERT_EQ(file.place(HostName{"X", false}, true, &error), StagedFile::Placed::kPlaced);
  child.closeRemovingIfEmpty();
  deep.closeRemovingIfEmpty();
  EXPECT_EQ(readFile(dir.file("p/q/r/X")), Bytes{'x'});

  // An open that fails takes back what it made on the way: a last name too long for any file
  // system fails after its parents are made.
  EXPECT_FALSE(deep.openCreating(dir.file("m/n/" + std::string(300, 'o')), &error));
  EXPECT_FALSE(fs::exists(dir.file("m")));
}

// Every path below root, sorted, a folder's with a closing slash.
std::vector<std::string> treeOf(const std::string& root) {
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = fs::relative(entry.path(), root).string();
    paths.push_back(entry.is_directory() ? path + "/" : path);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// A termination request, an interrupt or a hangup while the first file of a folder is written
// takes the folders the run made with the temporary, the deepest first, and leaves the tree as
// it was; a folder that was there before, or holds a file, stays.
TEST_P(StagedFileTest, AnInterruptTakesTheFoldersMadeThatHoldNothing) {
  struct Case {
    int signal;
    const char* before;  // a folder there before the run, or empty
    const char* path;    // openCreating's
    const char* child;   // openChild's in it, or empty
    bool placedFirst;    // a file placed in the child's sibling folder "disk-0" first
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {SIGTERM, "", "new/a/b", "", false, {}},
      {SIGINT, "kept", "kept/x/y", "", false, {"kept/"}},
      {SIGHUP, "kept", "kept", "disk-0", false, {"kept/"}},
      {SIGTERM, "", "new", "disk-0", false, {}},
      {SIGINT, "", "new/a", "disk-1", true, {"new/", "new/a/", "new/a/disk-0/", "new/a/disk-0/X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + c.child);
    ScratchDir root;
    if (*c.before != '\0') fs::create_directory(root.file(c.before));
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      removeTemporaryFileOnInterrupt();
      OutputFolder base;
      OutputFolder disk;
      StagedFile file;
      const Bytes some(100, 's');
      if (!base.openCreating(root.file(c.path), &error)) _exit(1);
      if (c.placedFirst) {
        if (!disk.openChild(base, HostName{"disk-0", false}, &error) ||
            !file.create(disk, &error, mayBeUnnamed()) || !file.write(some.data(), 1, &error) ||
            file.place(HostName{"X", false}, true, &error) != StagedFile::Placed::kPlaced) {
          _exit(1);
        }
        disk.close();
      }
      if (*c.child != '\0' && !disk.openChild(base, HostName{c.child, false}, &error)) _exit(1);
      const OutputFolder& into = *c.child != '\0' ? disk : base;
      if (!file.create(into, &error, mayBeUnnamed()) ||
          !file.write(some.data(), some.size(), &error)) {
        _exit(1);
      }
      std::raise(c.signal);
      _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    EXPECT_EQ(treeOf(root.path()), c.after);
  }
}

}  // namespace
}  // namespace d88extract::test
