// The D88 reader: the container, disk selection and sector access.

#include "image/d88_image.h"

#include <gtest/gtest.h>

#include "tests/image_builder.h"
#include "tests/tool_runner.h"

namespace testimage {
namespace {

TEST(D88ImageTest, FreshReaderHasNothingSelected) {
  D88Image image;
  EXPECT_EQ(image.getDiskCount(), 0);
  EXPECT_EQ(image.getCurrentDisk(), -1);
  EXPECT_EQ(image.getMediaType(), -1);
  EXPECT_STREQ(image.getDiskName(), "");
  EXPECT_FALSE(image.selectDisk(0));
}

}  // namespace
}  // namespace testimage
