// Opening an output file: whatever the name held before is replaced, except the file the
// caller asks to keep.

#include "host/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

using OutputFileTest = InProcessTest;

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

}  // namespace
}  // namespace d88extract::test
