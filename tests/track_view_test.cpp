// The view of a disk's tracks: which tracks are shown, with and without the disk's header, and
// each one's offset, records and marks.

#include "core/track_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/disk_header.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/open_image.h"

namespace d88extract::test {
namespace {

using TrackViewTest = InProcessTest;

TEST_F(TrackViewTest, UsableTracksWithTheirRecordsAndMarks) {
  Disk disk = toolDisk({}, 4);
  disk.tracks[2][3].status = 0xB0;
  disk.tracks[2][4].deletedMark = 1;
  const uint32_t size = static_cast<uint32_t>(disk.build().size());
  disk.trackOffsetOverrides[3] = 0;           // absent
  disk.trackOffsetOverrides[100] = size;      // the disk's size: usable, no record
  disk.trackOffsetOverrides[101] = size + 1;  // past it
  disk.trackOffsetOverrides[163] = 688;       // track 0's records
  OpenImage image({disk});
  ImageHeaders headers;
  ASSERT_TRUE(headers.load(image.reader));

  const std::vector<TrackView> views = viewTracks(image.reader, headers.disk(0));
  std::vector<int32_t> tracks;
  for (const TrackView& view : views) tracks.push_back(view.track);
  EXPECT_EQ(tracks, (std::vector<int32_t>{0, 1, 2, 100, 163}));
  ASSERT_EQ(views.size(), 5u);
  EXPECT_TRUE(views[0].offsetKnown);
  EXPECT_EQ(views[0].offset, 688u);
  EXPECT_EQ(views[2].walk.records.size(), 5u);
  EXPECT_EQ(views[2].walk.records[3].marks.status, 0xB0);
  EXPECT_EQ(views[2].marks.errors, 1);
  EXPECT_EQ(views[2].marks.deleted, 1);
  EXPECT_EQ(views[3].offset, size);
  EXPECT_TRUE(views[3].walk.records.empty());
  EXPECT_EQ(views[4].walk.records[0].c, 0);

  // Without the header: the tracks whose walk finds a record, offsets unknown.
  const std::vector<TrackView> blind = viewTracks(image.reader, nullptr);
  tracks.clear();
  for (const TrackView& view : blind) {
    tracks.push_back(view.track);
    EXPECT_FALSE(view.offsetKnown);
  }
  EXPECT_EQ(tracks, (std::vector<int32_t>{0, 1, 2, 163}));
}

}  // namespace
}  // namespace d88extract::test
