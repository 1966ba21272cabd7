// d88get with --shared-sectors against d88extract over every fuzz seed image: the same files, byte
// for byte (none from a file d88ls takes for no D88 image), the exit status d88ls's check calls
// for, and d88ls's words for what is wrong with an image or a disk.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/image_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/seed_images.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

// Every file in dir, by name, with its bytes.
std::map<std::string, Bytes> filesIn(const ScratchDir& dir) {
  std::map<std::string, Bytes> files;
  for (const std::string& name : dir.list()) files[name] = readFile(dir.file(name));
  return files;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(GetSeedCrossCheckTest, D88getWritesWhatD88extractWrites) {
  ScratchDir seeds;
  const std::vector<SeedImage> images = seedImages();
  ASSERT_GE(images.size(), 20u);  // the seeds of every kind of fault
  for (const SeedImage& seed : images) {
    SCOPED_TRACE(seed.name);
    const std::string path = seeds.file(seed.name);
    writeFile(path, seed.bytes);

    ScratchDir extracted;
    ASSERT_EQ(runTool({path}, extracted.path()).status, 0);
    ScratchDir got;
    // Files that share sectors are written as d88extract writes them only on request.
    const ToolResult get = runGet({"--shared-sectors", path}, got.path());
    EXPECT_EQ(get.out, "");
    ScratchDir checked;
    const ToolResult ls = runLs({path}, checked.path(), {"LC_ALL=C"});
    ASSERT_TRUE(ls.status == 0 || ls.status == 1) << ls.err;

    // What d88ls says of the image and its disks, d88get says in the same words, and it says
    // nothing else of them. (An entry's name holds no space, so no line about an entry starts
    // like one about a disk.)
    std::vector<std::string> lsSaid;
    for (const std::string& line : linesOf(ls.err)) {
      ASSERT_EQ(line.rfind("d88ls: ", 0), 0u) << line;
      lsSaid.push_back("d88get: " + line.substr(7));
    }
    const std::string prefix = "d88get: " + path + ": ";
    const std::string notD88Line = prefix + "not a D88 image";
    std::vector<std::string> getSaid;
    for (const std::string& line : linesOf(get.err)) {
      if (line.rfind(prefix + "disk ", 0) == 0 || line == notD88Line ||
          line == prefix + "no disk in the image") {
        getSaid.push_back(line);
      }
    }
    EXPECT_EQ(getSaid, lsSaid) << get.err;
    const bool notD88 = std::find(lsSaid.begin(), lsSaid.end(), notD88Line) != lsSaid.end();
    if (notD88) {
      EXPECT_TRUE(got.list().empty());
    } else {
      EXPECT_EQ(filesIn(got), filesIn(extracted));
    }
    // Status 1 exactly when d88ls finds fault with the image: every file is written in full
    // here, into an empty folder, unless the disk is at fault. (Under Wine some names cannot
    // be files at all, which d88ls does not know.)
    if (!underWine()) {
      EXPECT_EQ(get.status, ls.status) << get.err;
    }
    // Of an image of several disks read without -a, the disks left out are told, and no fault.
    std::string faults = get.err;
    const std::string leftOut = prefix + "1 other disk not read (-a reads it)\n";
    if (faults.size() >= leftOut.size() &&
        faults.compare(faults.size() - leftOut.size(), leftOut.size(), leftOut) == 0) {
      faults.resize(faults.size() - leftOut.size());
    }
    EXPECT_EQ(get.status == 0, faults.empty()) << get.err;
  }
}

}  // namespace
}  // namespace d88extract::test
