// Whether a disk is this layout, told by its directory track: each verdict and its text, a
// disk with no track 1 or no track at all, and the cut of a walk that goes on too long.

#include "core/layout_check.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/layout.h"
#include "core/track_view.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/open_image.h"

namespace d88extract::test {
namespace {

using LayoutCheckTest = InProcessTest;

// Track 1 of n records of size code `code`, sectors 1 to n, each saying the track holds n.
std::vector<SectorRecord> track1Of(int n, uint8_t code) {
  std::vector<SectorRecord> records;
  for (int i = 0; i < n; ++i) {
    const uint8_t r = static_cast<uint8_t>(i + 1);
    records.push_back(sectorRecord(0, 1, r, code, static_cast<uint16_t>(n),
                                   Bytes(std::size_t{128} << (code < 4 ? code : 0), r)));
  }
  return records;
}

TEST_F(LayoutCheckTest, VerdictsAndTheirTexts) {
  struct Case {
    const char* what;
    std::vector<SectorRecord> track1;  // absent when empty
    std::string text;
  };
  std::vector<SectorRecord> shuffled = standardTrack(kDirectoryTrack);
  std::swap(shuffled[0], shuffled[3]);
  std::swap(shuffled[1], shuffled[4]);
  std::vector<SectorRecord> sixth = track1Of(6, kSizeCode);
  std::vector<SectorRecord> repeated = standardTrack(kDirectoryTrack);
  repeated[4].r = 1;
  std::vector<SectorRecord> cylinder = standardTrack(kDirectoryTrack);
  cylinder[2].c = 1;
  std::vector<SectorRecord> head = standardTrack(kDirectoryTrack);
  head[0].h = 0;
  std::vector<SectorRecord> lowR = standardTrack(kDirectoryTrack);
  lowR[0].r = 0;  // sectors 0, 2, 3, 4, 5
  std::vector<SectorRecord> highR = standardTrack(kDirectoryTrack);
  highR[0].r = 6;  // sectors 6, 2, 3, 4, 5
  std::vector<SectorRecord> oneSize = standardTrack(kDirectoryTrack);
  oneSize[3].n = 2;
  std::vector<SectorRecord> mixed = {
      sectorRecord(0, 1, 1, 3, 4, Bytes(1024, 1)), sectorRecord(0, 1, 2, 0, 4, Bytes(128, 2)),
      sectorRecord(0, 1, 3, 1, 4, Bytes(256, 3)), sectorRecord(0, 1, 4, 3, 4, Bytes(1024, 4))};
  const std::vector<Case> cases = {
      {"this layout", standardTrack(kDirectoryTrack), ""},
      {"out of order", shuffled, ""},
      {"16 x 256", track1Of(16, 1), "not this layout: track 1 holds 16 sectors of 256 bytes"},
      {"one sector", track1Of(1, 1), "not this layout: track 1 holds 1 sector of 256 bytes"},
      {"8 x 1024", track1Of(8, 3), "not this layout: track 1 holds 8 sectors of 1024 bytes"},
      {"six", sixth, "not this layout: track 1 holds 6 sectors of 1024 bytes"},
      {"four", track1Of(4, 3), "not this layout: track 1 holds 4 sectors of 1024 bytes"},
      {"two sizes", oneSize, "not this layout: track 1 holds 5 sectors of 512 and 1024 bytes"},
      {"three sizes", mixed, "not this layout: track 1 holds 4 sectors of 128, 256 and 1024 bytes"},
      {"a sector twice", repeated,
       "not this layout: track 1 holds 5 sectors of 1024 bytes, not C 0, H 1, R 1 to 5"},
      {"another cylinder", cylinder,
       "not this layout: track 1 holds 5 sectors of 1024 bytes, not C 0, H 1, R 1 to 5"},
      {"another head", head,
       "not this layout: track 1 holds 5 sectors of 1024 bytes, not C 0, H 1, R 1 to 5"},
      {"sector 0", lowR,
       "not this layout: track 1 holds 5 sectors of 1024 bytes, not C 0, H 1, R 1 to 5"},
      {"sector 6", highR,
       "not this layout: track 1 holds 5 sectors of 1024 bytes, not C 0, H 1, R 1 to 5"},
      {"N 56",
       {sectorRecord(0, 1, 1, 56, 1, {})},
       "not this layout: track 1 holds 1 sector of 9223372036854775808 bytes"},
      {"N 57",
       {sectorRecord(0, 1, 1, 57, 1, {})},
       "not this layout: track 1 holds 1 sector of 128 << 57 bytes"},
      {"no track 1", {}, "not this layout: track 1 holds no sector"},
  };
  for (const Case& c : cases) {
    Disk disk = toolDisk({}, 4);
    if (c.track1.empty()) {
      disk.tracks.erase(kDirectoryTrack);
    } else {
      disk.tracks[kDirectoryTrack] = c.track1;
    }
    OpenImage image({disk});
    const LayoutCheck check = checkLayout(image.reader);
    EXPECT_EQ(check.verdict == LayoutVerdict::kThisLayout, c.text.empty()) << c.what;
    EXPECT_EQ(layoutVerdictText(check), c.text) << c.what;
  }
}

TEST_F(LayoutCheckTest, NoSectorOnTrackOneOrOnAny) {
  // Track 1 usable but at the end of the file, or past the disk's size; then only track 163
  // holding a record; then no track with one.
  Disk atEnd = toolDisk({}, 3);
  atEnd.tracks.erase(kDirectoryTrack);
  atEnd.trackOffsetOverrides[kDirectoryTrack] = static_cast<uint32_t>(atEnd.build().size());
  Disk pastSize = atEnd;
  pastSize.trackOffsetOverrides[kDirectoryTrack] = static_cast<uint32_t>(atEnd.build().size() + 1);
  Disk last;
  last.tracks[163] = standardTrack(163);
  Disk none;
  Disk nowhere;  // offsets that point past the end of the file
  for (int t = 0; t < kTrackCount; ++t) nowhere.trackOffsetOverrides[t] = 0x1000;
  nowhere.diskSizeField = 0x1000;
  struct Case {
    const char* what;
    Disk disk;
    LayoutVerdict verdict;
  };
  const std::vector<Case> cases = {
      {"at the end", atEnd, LayoutVerdict::kNoTrackOne},
      {"past the size", pastSize, LayoutVerdict::kNoTrackOne},
      {"only track 163", last, LayoutVerdict::kNoTrackOne},
      {"no track", none, LayoutVerdict::kUnformatted},
      {"tracks past the end", nowhere, LayoutVerdict::kUnformatted},
  };
  for (const Case& c : cases) {
    OpenImage image({c.disk});
    const LayoutCheck check = checkLayout(image.reader);
    EXPECT_EQ(check.verdict, c.verdict) << c.what;
    EXPECT_EQ(layoutVerdictText(check), c.verdict == LayoutVerdict::kUnformatted
                                            ? "unformatted: no track holds a sector"
                                            : "not this layout: track 1 holds no sector")
        << c.what;
  }
}

TEST_F(LayoutCheckTest, AWalkIsCutAfterTheMostRecordsTaken) {
  // Records of 16 bytes whose count of 0 never ends the walk, but for the last, whose count
  // makes it the walk's end: exactly the limit, one more, and many more. Those past the limit
  // are of another size, which the verdict, of the records taken, leaves out.
  for (const int records : {kMaxTrackRecords, kMaxTrackRecords + 1, 3 * kMaxTrackRecords}) {
    Disk disk = toolDisk({}, 3);
    std::vector<SectorRecord>& track = disk.tracks[kDirectoryTrack];
    track.clear();
    for (int i = 0; i < records; ++i) {
      const uint16_t count = i + 1 == records ? static_cast<uint16_t>(records) : 0;
      const uint8_t n = i < kMaxTrackRecords ? 1 : 2;
      track.push_back(sectorRecord(0, 1, static_cast<uint8_t>(i), n, count, {}));
    }
    OpenImage image({disk});
    const LayoutCheck check = checkLayout(image.reader);
    const bool cut = records > kMaxTrackRecords;
    EXPECT_EQ(check.cut, cut) << records;
    EXPECT_EQ(check.records, kMaxTrackRecords) << records;
    EXPECT_EQ(layoutVerdictText(check), std::string("not this layout: track 1 holds ") +
                                            (cut ? "more than " : "") + "4096 sectors of 256 bytes")
        << records;
    const TrackRecords walk = readAllTrackRecords(image.reader, kDirectoryTrack);
    EXPECT_EQ(walk.records.size(), static_cast<std::size_t>(kMaxTrackRecords));
    EXPECT_EQ(walk.records.back().r, static_cast<uint8_t>(kMaxTrackRecords - 1));
  }
}

}  // namespace
}  // namespace d88extract::test
