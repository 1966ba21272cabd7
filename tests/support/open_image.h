#ifndef D88EXTRACT_TESTS_SUPPORT_OPEN_IMAGE_H_
#define D88EXTRACT_TESTS_SUPPORT_OPEN_IMAGE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/d88_image.h"
#include "tests/support/image_builder.h"
#include "tests/support/scratch_dir.h"

namespace d88extract::test {

// A reader holding disk 0 of an image written from disks (or from bytes) into a scratch
// folder, its sector range this layout's 1 to 5, for tests of the core called in-process.
class OpenImage {
 public:
  explicit OpenImage(const std::vector<Disk>& disks) : OpenImage(buildImage(disks)) {}
  explicit OpenImage(const Bytes& bytes) {
    writeFile(path(), bytes);
    EXPECT_TRUE(reader.open(path().c_str()));
    EXPECT_TRUE(reader.selectDisk(0));
    reader.setSectorRange(1, kSectorsPerTrack);
  }
  // The image's file, which a test may write again.
  std::string path() const { return dir.file("disk.d88"); }
  D88Image reader;

 private:
  ScratchDir dir;
};

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_OPEN_IMAGE_H_
