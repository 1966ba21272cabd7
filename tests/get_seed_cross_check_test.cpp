// d88get with no option against d88extract over every fuzz seed image: the same files, byte
// for byte, and the exit status d88ls's check calls for.

#include <gtest/gtest.h>

#include <map>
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
    const ToolResult get = runGet({path}, got.path());
    EXPECT_EQ(get.out, "");
    EXPECT_EQ(filesIn(got), filesIn(extracted));

    // Status 1 exactly when d88ls finds fault with the disk: every file is written in full
    // here, into an empty folder, unless the disk is at fault. (Under Wine some names cannot
    // be files at all, which d88ls does not know.)
    const ToolResult ls = runLs({"--tsv", path}, got.path(), {"LC_ALL=C"});
    ASSERT_TRUE(ls.status == 0 || ls.status == 1) << ls.err;
    if (!underWine()) {
      EXPECT_EQ(get.status, ls.status) << get.err;
    }
    EXPECT_EQ(get.status == 0, get.err.empty()) << get.err;
  }
}

}  // namespace
}  // namespace d88extract::test
