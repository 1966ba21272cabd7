// The command line as a Windows build sees it, checked when the tests run the .exe under Wine
// (D88EXTRACT_WRAPPER=wine): Windows hands a program its own path, in Windows form, as argv[0].

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/image_builder.h"
#include "tests/support/listing_line.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

// The path Wine passes for a Unix path: the Unix root is drive Z:, separators are backslashes.
std::string windowsPath(const std::string& unixPath) {
  std::string path = "Z:" + std::filesystem::absolute(unixPath).lexically_normal().string();
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

TEST(WineCliTest, UsageNamesTheProgramByItsWindowsPath) {
  if (!underWine()) {
    GTEST_SKIP() << "only under Wine; natively CliTest.WrongArgumentCountPrintsUsage checks this";
  }
  ScratchDir work;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"a.d88", "b.d88"}}) {
    const ToolResult result = runTool(args, work.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Usage: " + windowsPath(toolBinary()) + " [d88file]\n");
  }
  EXPECT_TRUE(work.list().empty());
}

// Windows takes these names for devices in every folder, with or without an extension: a file
// written under one would go to the console, a port or nowhere. None is written, nothing of
// them reaches standard output, and the listing goes on.
TEST(WineCliTest, DeviceNamesAreNotWritten) {
  if (!underWine()) GTEST_SKIP() << "only under Wine; elsewhere these are plain file names";
  ScratchDir images;
  ScratchDir work;
  std::vector<DirEntry> entries;
  std::string listing;
  for (const std::string name :
       {"CON", "nul", "AUX", "PRN", "COM1", "LPT9", "CON.TXT", "Aux.d88", "CONOUT$", "FILE"}) {
    entries.push_back({name, 2, 3, 2, 3});
    listing += listingLine(name, 2, 3, 2, 3, 0x400);
  }
  const Disk disk = toolDisk(entries, 3);
  writeFile(images.file("disk.d88"), buildImage({disk}));
  const ToolResult result = runTool({images.file("disk.d88")}, work.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, listing);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(work.list(), std::vector<std::string>{"FILE"});
  EXPECT_EQ(readFile(work.file("FILE")), sectorRun(disk, 2, 3, 1));
}

}  // namespace
}  // namespace d88extract::test
