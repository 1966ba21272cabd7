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

TEST_F(TrackViewTest, WhatIsListedOfAnImageIsBoundedByItsSize) {
  // Every track of the disk leads to one track of 600 records: 164 tracks of them would be
  // 98,400 records from a 30 KB image.
  Disk disk;
  disk.name = "SHARED";
  for (int r = 0; r < 600; ++r) {
    disk.tracks[0].push_back(
        sectorRecord(0, 0, static_cast<uint8_t>(r % 250 + 1), 0, 0, Bytes(32)));
  }
  for (int t = 1; t < kTrackCount; ++t) disk.trackOffsetOverrides[t] = kDiskHeaderSize;
  const Bytes bytes = buildImage({disk});
  OpenImage image(bytes);
  ImageHeaders headers;
  ASSERT_TRUE(headers.load(image.reader));
  ListingBudget budget = listingBudget(bytes.size());
  const int64_t whole = static_cast<int64_t>(bytes.size()) / kImageBytesPerListed;
  ASSERT_EQ(budget.left, whole);
  const std::vector<TrackView> views = viewTracks(image.reader, headers.disk(0), &budget);
  int64_t listed = 0;
  for (const TrackView& view : views) listed += 1 + static_cast<int64_t>(view.walk.records.size());
  EXPECT_EQ(listed, whole);
  EXPECT_EQ(budget.left, 0);
  EXPECT_TRUE(budget.reached);
  ASSERT_FALSE(views.empty());
  EXPECT_TRUE(views.back().walk.cut);
  EXPECT_LT(views.size(), static_cast<std::size_t>(kTrackCount));
  EXPECT_EQ(views[0].walk.records.size(), 600u);
  // The last track cut short by it: the listing says so too.
  Disk twice;
  twice.name = "TWICE";
  for (int r = 0; r < 600; ++r) {
    twice.tracks[0].push_back(sectorRecord(0, 0, static_cast<uint8_t>(r % 250 + 1), 0, 0, {}));
  }
  twice.trackOffsetOverrides[163] = kDiskHeaderSize;
  const Bytes twiceBytes = buildImage({twice});
  OpenImage again(twiceBytes);
  ImageHeaders twiceHeaders;
  ASSERT_TRUE(twiceHeaders.load(again.reader));
  ListingBudget last = listingBudget(twiceBytes.size());
  const std::vector<TrackView> both = viewTracks(again.reader, twiceHeaders.disk(0), &last);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_TRUE(both[1].walk.cut);
  EXPECT_TRUE(last.reached);
  // A later disk of the image gets nothing more.
  EXPECT_TRUE(viewTracks(image.reader, headers.disk(0), &budget).empty());
  // An ordinary disk lists everything well within its budget.
  const Bytes plain = buildImage({toolDisk({}, kTrackCount)});
  OpenImage ordinary(plain);
  ImageHeaders plainHeaders;
  ASSERT_TRUE(plainHeaders.load(ordinary.reader));
  ListingBudget enough = listingBudget(plain.size());
  EXPECT_EQ(viewTracks(ordinary.reader, plainHeaders.disk(0), &enough).size(),
            static_cast<std::size_t>(kTrackCount));
  EXPECT_FALSE(enough.reached);
  EXPECT_EQ(enough.left, static_cast<int64_t>(plain.size()) / kImageBytesPerListed -
                             kTrackCount * (1 + kSectorsPerTrack));
  EXPECT_EQ(listingLimitText(7),
            "the limit of 7 tracks and records listed for an image of this size is reached; the "
            "rest is not listed");
}

}  // namespace
}  // namespace d88extract::test
