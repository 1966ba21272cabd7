#ifndef D88EXTRACT_TESTS_SUPPORT_SEED_IMAGES_H_
#define D88EXTRACT_TESTS_SUPPORT_SEED_IMAGES_H_

#include <string>
#include <vector>

#include "tests/support/image_builder.h"

namespace d88extract::test {

struct SeedImage {
  std::string name;  // a file name, unique among the seeds
  Bytes bytes;
};

// Returns the images the fuzz targets start from and the reference reader test runs over:
// disks in the tool's layout, and each kind of fault a disk image may hold. Disks are kept to
// a few tracks so that the fuzzers' inputs stay small and fast.
std::vector<SeedImage> seedImages();

}  // namespace d88extract::test

#endif  // D88EXTRACT_TESTS_SUPPORT_SEED_IMAGES_H_
