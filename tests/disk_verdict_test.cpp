// The checks every front end shares for what a disk is: the header check, the layout verdict
// and its text, the sector marks a file's read goes through, an entry's status, and the track
// view, called in-process on images the builder makes.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/disk_check.h"
#include "core/disk_header.h"
#include "core/extent.h"
#include "core/layout_check.h"
#include "core/sector_marks.h"
#include "core/track_view.h"
#include "image/d88_image.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/scratch_dir.h"

namespace d88extract::test {
namespace {

using DiskHeaderTest = InProcessTest;
using LayoutCheckTest = InProcessTest;
using SectorMarksTest = InProcessTest;
using EntryStatusTest = InProcessTest;
using TrackViewTest = InProcessTest;

// A reader holding disk 0 of an image written from disks.
class OpenImage {
 public:
  // Builds the image bytes and hands them to the other constructor, so both forms open, select and
  // set the range alike.
  explicit OpenImage(const std::vector<Disk>& disks) : OpenImage(buildImage(disks)) {}
  // Uses EXPECT because ASSERT returns from the function, which a constructor does not allow; a
  // failed open is therefore reported but does not stop the test.
  explicit OpenImage(const Bytes& bytes) {
    writeFile(path(), bytes);
    EXPECT_TRUE(reader.open(path().c_str()));
    EXPECT_TRUE(reader.selectDisk(0));
    // These tests do not go through readDirectory, so the range that makes a run step from sector
    // 5 to the next track's sector 1 is set here.
    reader.setSectorRange(1, kSectorsPerTrack);
  }
  std::string path() const { return dir.file("disk.d88"); }
  D88Image reader;

 private:
  ScratchDir dir;
};

// The size code n and the length of the data are set independently, so a record can claim a size
// it does not hold, such as N 56 with no bytes. The data is filled with the sector number.
SectorRecord record(uint8_t c, uint8_t h, uint8_t r, uint8_t n, uint16_t count,
                    std::size_t dataSize) {
  SectorRecord made;
  made.c = c;
  made.h = h;
  made.r = r;
  made.n = n;
  made.sectorCount = count;
  made.data.assign(dataSize, static_cast<uint8_t>(r));
  return made;
}

// Track 1 of n records of size code `code`, sectors 1 to n, each saying the track holds n.
std::vector<SectorRecord> track1Of(int n, uint8_t code) {
  std::vector<SectorRecord> records;
  for (int i = 0; i < n; ++i) {
    // The data matches the size code only for codes 0 to 3, 128 to 1024 bytes; a larger code gets
    // 128 bytes so that the image stays small.
    records.push_back(record(0, 1, static_cast<uint8_t>(i + 1), code, static_cast<uint16_t>(n),
                             std::size_t{128} << (code < 4 ? code : 0)));
  }
  return records;
}

// Each case writes the three fields into an otherwise zero header, then checks both the decoding
// and the verdict, so a wrong byte offset and a wrong rule fail on different lines.
TEST_F(DiskHeaderTest, TellsWhatAD88WriterGives) {
  struct Case {
    uint8_t writeProtect;
    uint8_t mediaType;
    uint32_t diskSize;
    bool d88;
  };
  // A header passes when write protect is 0x00 or 0x10, the media type is a multiple of 0x10 up to
  // 0x40, and the disk size is at least 688, the header's own length: 32 bytes and 164 track
  // offsets of 4. The size has no upper limit here, so 0xFFFFFFFF passes and 687 fails.
  const std::vector<Case> cases = {
      {0x00, 0x00, 688, true},        {0x10, 0x10, 688, true},   {0x00, 0x20, 0xFFFFFFFF, true},
      {0x00, 0x30, 4096, true},       {0x00, 0x40, 4096, true},  {0x00, 0x08, 4096, false},
      {0x00, 0x41, 4096, false},      {0x00, 0x50, 4096, false}, {0x00, 0xFF, 4096, false},
      {0x01, 0x00, 4096, false},      {0x11, 0x00, 4096, false}, {0x20, 0x00, 4096, false},
      {0xFF, 0x00, 4096, false},      {0x00, 0x00, 687, false},  {0x00, 0x00, 0, false},
      {0x00, 0x00, 0x01000000, true},
  };
  for (const Case& c : cases) {
    Bytes bytes(kDiskHeaderSize, 0);
    bytes[26] = c.writeProtect;
    bytes[27] = c.mediaType;
    // The disk size is stored in four bytes, lowest first, from offset 28.
    for (int i = 0; i < 4; ++i) bytes[28 + i] = static_cast<uint8_t>(c.diskSize >> (8 * i));
    const DiskHeader header = decodeDiskHeader(bytes.data());
    EXPECT_EQ(header.writeProtect, c.writeProtect);
    EXPECT_EQ(header.mediaType, c.mediaType);
    EXPECT_EQ(header.diskSize, c.diskSize);
    EXPECT_EQ(isD88Header(header), c.d88)
        << int{c.writeProtect} << " " << int{c.mediaType} << " " << c.diskSize;
    EXPECT_EQ(isD88MediaType(c.mediaType), c.mediaType % 0x10 == 0 && c.mediaType <= 0x40);
  }
}

TEST_F(DiskHeaderTest, TrackTableAndUsableTracks) {
  Bytes bytes(kDiskHeaderSize, 0);
  bytes[28] = 0x00;  // disk size 0x2000
  bytes[29] = 0x20;
  // Track t's offset stands at 32 + 4 * t, lowest byte first, so track 163 fills bytes 684 to 687,
  // the last of the header.
  const auto setOffset = [&bytes](int track, uint32_t offset) {
    for (int i = 0; i < 4; ++i) bytes[32 + 4 * track + i] = static_cast<uint8_t>(offset >> (8 * i));
  };
  setOffset(0, 0x2B0);
  setOffset(1, 0x2000);  // the disk size: usable
  setOffset(2, 0x2001);  // past it
  setOffset(162, 0x12345678);
  setOffset(163, 0x0A0B0C0D);
  const DiskHeader header = decodeDiskHeader(bytes.data());
  EXPECT_EQ(header.trackOffsets[0], 0x2B0u);
  EXPECT_EQ(header.trackOffsets[162], 0x12345678u);
  EXPECT_EQ(header.trackOffsets[163], 0x0A0B0C0Du);
  // A track is usable when its index is 0 to 163 and its offset is neither 0 nor greater than the
  // disk size. An index outside the table must give false rather than read beyond it.
  EXPECT_TRUE(trackIsUsable(header, 0));
  EXPECT_TRUE(trackIsUsable(header, 1));
  EXPECT_FALSE(trackIsUsable(header, 2));
  EXPECT_FALSE(trackIsUsable(header, 3));  // offset 0
  EXPECT_FALSE(trackIsUsable(header, 163));
  EXPECT_FALSE(trackIsUsable(header, -1));
  EXPECT_FALSE(trackIsUsable(header, 164));
}

TEST_F(DiskHeaderTest, HeadersAreThoseOfTheDisksTheReaderFound) {
  Disk first = toolDisk({}, 2);
  first.mediaType = 0x20;
  Disk second = toolDisk({}, 3);
  second.writeProtect = 0x10;
  const Bytes bytes = buildImage({first, second});
  OpenImage image(bytes);
  ImageHeaders headers;
  ASSERT_TRUE(headers.load(image.reader));
  ASSERT_NE(headers.disk(1), nullptr);
  EXPECT_EQ(headers.disk(0)->mediaType, 0x20);
  EXPECT_EQ(headers.disk(0)->diskSize, first.build().size());
  EXPECT_EQ(headers.disk(1)->writeProtect, 0x10);
  EXPECT_EQ(headers.disk(1)->diskSize, second.build().size());
  // Offsets count from the start of their own disk, so the first disk's length does not appear
  // here. The last track holds five records of a 16-byte header and 1024 data bytes, and so starts
  // 5200 bytes before the disk's end.
  EXPECT_EQ(headers.disk(1)->trackOffsets[2], second.build().size() - 5 * (16 + 1024));
  EXPECT_EQ(headers.disk(2), nullptr);
  EXPECT_EQ(headers.disk(-1), nullptr);

  // A header cut short since the reader found it: none is held.
  writeFile(image.path(), Bytes(bytes.begin(), bytes.begin() + first.build().size() + 100));
  // The first disk is still whole, but one header that cannot be read makes load fail and drop
  // them all, including those held from the earlier call.
  EXPECT_FALSE(headers.load(image.reader));
  EXPECT_EQ(headers.disk(0), nullptr);

  D88Image closed;
  // A true result means only that nothing failed to load; a caller still has to check disk() for
  // null.
  EXPECT_TRUE(headers.load(closed));  // no image: no disk, no header
  EXPECT_EQ(headers.disk(0), nullptr);
}

TEST_F(LayoutCheckTest, VerdictsAndTheirTexts) {
  struct Case {
    const char* what;
    std::vector<SectorRecord> track1;  // absent when empty
    std::string text;
  };
  // The two swaps put the sectors in the order 4, 5, 3, 1, 2, which must still pass: the layout
  // depends on which sectors are there, not on their order.
  std::vector<SectorRecord> shuffled = standardTrack(kDirectoryTrack);
  std::swap(shuffled[0], shuffled[3]);
  std::swap(shuffled[1], shuffled[4]);
  std::vector<SectorRecord> sixth = track1Of(6, kSizeCode);
  std::vector<SectorRecord> repeated = standardTrack(kDirectoryTrack);
  // The count and sizes still fit, and each R is within 1 to 5, so only a check for repeats or for
  // the absent sector 5 can reject this track.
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
  // Size code 2 means 128 << 2 = 512 bytes. The text must name both sizes, though four of the five
  // sectors have the right one.
  oneSize[3].n = 2;
  // The sizes come as 1024, 128, 256, 1024; the text lists each once, in ascending order, while
  // the sector count stays 4.
  std::vector<SectorRecord> mixed = {record(0, 1, 1, 3, 4, 1024), record(0, 1, 2, 0, 4, 128),
                                     record(0, 1, 3, 1, 4, 256), record(0, 1, 4, 3, 4, 1024)};
  // The part about C, H and R is added only when the track has five sectors of 1024 bytes, as
  // otherwise the count or size already tells the difference. Size code 56 gives 128 << 56 = 2^63,
  // which still fits in 64 unsigned bits; 57 would give 2^64, so the text shows the shift instead
  // of a number.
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
       {record(0, 1, 1, 56, 1, 0)},
       "not this layout: track 1 holds 1 sector of 9223372036854775808 bytes"},
      {"N 57",
       {record(0, 1, 1, 57, 1, 0)},
       "not this layout: track 1 holds 1 sector of 128 << 57 bytes"},
      {"no track 1", {}, "not this layout: track 1 holds no sector"},
  };
  for (const Case& c : cases) {
    Disk disk = toolDisk({}, 4);
    if (c.track1.empty()) {
      // The track is removed from the map, so that this case has no track 1 at all rather than one
      // with unusual records.
      disk.tracks.erase(kDirectoryTrack);
    } else {
      disk.tracks[kDirectoryTrack] = c.track1;
    }
    OpenImage image({disk});
    const LayoutCheck check = checkLayout(image.reader);
    // An empty text stands for this layout, so one field of the case gives both the expected
    // verdict and its wording.
    EXPECT_EQ(check.verdict == LayoutVerdict::kThisLayout, c.text.empty()) << c.what;
    EXPECT_EQ(layoutVerdictText(check), c.text) << c.what;
  }
}

TEST_F(LayoutCheckTest, NoSectorOnTrackOneOrOnAny) {
  // Track 1 usable but at the end of the file, or past the disk's size; then only track 163
  // holding a record; then no track with one.
  Disk atEnd = toolDisk({}, 3);
  atEnd.tracks.erase(kDirectoryTrack);
  // The offset equals the disk size, which still counts as usable, but no record follows it. The
  // size is taken after track 1 is erased, so it is that of the disk as written.
  atEnd.trackOffsetOverrides[kDirectoryTrack] = static_cast<uint32_t>(atEnd.build().size());
  Disk pastSize = atEnd;
  pastSize.trackOffsetOverrides[kDirectoryTrack] = static_cast<uint32_t>(atEnd.build().size() + 1);
  Disk last;
  // Only the last entry of the table leads to a record, so a search that stopped before track 163
  // would wrongly call this disk unformatted.
  last.tracks[163] = standardTrack(163);
  Disk none;
  Disk nowhere;  // offsets that point past the end of the file
  // The size field below is also 0x1000, so the header alone makes all the tracks usable. Only
  // trying to read a record shows that the file ends before them.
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
  // makes it the walk's end: exactly the limit, one more, and many more.
  for (const int records : {kMaxTrackRecords, kMaxTrackRecords + 1, 3 * kMaxTrackRecords}) {
    // The three lengths are 4096, 4097 and 12288 records. At 4096 the walk ends by itself just as
    // it reaches the limit, so it must not be reported as cut; one record more must be.
    Disk disk = toolDisk({}, 3);
    std::vector<SectorRecord>& track = disk.tracks[kDirectoryTrack];
    track.clear();
    for (int i = 0; i < records; ++i) {
      // A record's count ends the walk once that many records have been passed, so the last one
      // holds the full number and the others hold 0.
      const uint16_t count = i + 1 == records ? static_cast<uint16_t>(records) : 0;
      track.push_back(record(0, 1, static_cast<uint8_t>(i), 1, count, 0));
    }
    OpenImage image({disk});
    const LayoutCheck check = checkLayout(image.reader);
    const bool cut = records > kMaxTrackRecords;
    EXPECT_EQ(check.cut, cut) << records;
    EXPECT_EQ(check.records, kMaxTrackRecords) << records;
    // The records have no data, so the 256 bytes in the text come from size code 1 alone. The
    // number stays at the limit, and only the words "more than" tell that the walk was cut.
    EXPECT_EQ(layoutVerdictText(check), std::string("not this layout: track 1 holds ") +
                                            (cut ? "more than " : "") + "4096 sectors of 256 bytes")
        << records;
    const TrackRecords walk = readAllTrackRecords(image.reader, kDirectoryTrack);
    EXPECT_EQ(walk.records.size(), static_cast<std::size_t>(kMaxTrackRecords));
    // Sector numbers wrap at 256, so the last record kept, index 4095, has number 255. This shows
    // that the first 4096 records are the ones held.
    EXPECT_EQ(walk.records.back().r, static_cast<uint8_t>(kMaxTrackRecords - 1));
  }
}

TEST_F(SectorMarksTest, WhatCountsAsAnErrorOrDeletedData) {
  // Status 0x10 alone is not an error, but 0x11 is, and so are the values from 0x20 up that are
  // tried here. No status makes a sector deleted data, which depends on the separate mark.
  const std::vector<std::pair<uint8_t, bool>> statuses = {
      {0x00, false}, {0x10, false}, {0x01, true}, {0x11, true},
      {0x20, true},  {0xA0, true},  {0xB0, true}, {0xF0, true},
  };
  for (const auto& [status, error] : statuses) {
    EXPECT_EQ(sectorHasError({0, status}), error) << int{status};
    EXPECT_FALSE(sectorIsDeleted({0, status})) << int{status};
  }
  // The mark counts as set when it is not zero, so 0x10 and 0xFF are tried as well as 1.
  for (const uint8_t mark : {0x01, 0x10, 0xFF}) EXPECT_TRUE(sectorIsDeleted({mark, 0}));
  EXPECT_EQ(sectorErrorsText(1), "1 sector with errors");
  EXPECT_EQ(sectorErrorsText(0), "0 sectors with errors");
  EXPECT_EQ(sectorErrorsText(2), "2 sectors with errors");
  EXPECT_EQ(deletedSectorsText(1), "1 deleted-data sector");
  EXPECT_EQ(deletedSectorsText(3), "3 deleted-data sectors");
}

TEST_F(SectorMarksTest, CountsTheSectorsOfTheStepsRead) {
  // Errors on track 2 sector 2 and track 4 sector 1 (cylinder 2, head 0: after track 3's
  // head 1, the cylinder steps up); deleted data on track 3 sector 1 (head 1) and on track 2
  // sector 5. Track 2 holds sector 1 twice: the first, without marks, is the one read.
  Disk disk = toolDisk({}, 6);
  // The second index is the place in the track, one less than the sector number. These lines must
  // come before the insert below, which moves the later sectors by one place.
  disk.tracks[2][1].status = 0xB0;
  disk.tracks[2][4].deletedMark = 1;
  disk.tracks[3][0].deletedMark = 1;
  // Status 0x10 is no error, so this sector must add to the deleted count only.
  disk.tracks[3][0].status = 0x10;
  disk.tracks[4][0].status = 0x01;
  SectorRecord repeated = disk.tracks[2][0];
  repeated.status = 0xB0;
  repeated.deletedMark = 1;
  // The copy goes right after the sector it repeats. Its error and deleted marks would raise the
  // counts of the first case if the later copy were taken.
  disk.tracks[2].insert(disk.tracks[2].begin() + 1, repeated);
  // Each record states how many its track holds. With the old count of 5 a walk would end before
  // sector 5, now the sixth record, and miss its deleted mark.
  for (SectorRecord& sector : disk.tracks[2]) sector.sectorCount = 6;
  OpenImage image({disk});
  const FileExtent from2 = {2, 1, 0, 1, kSizeCode, 0, 0};
  const FileExtent from25 = {2, 1, 0, 5, kSizeCode, 0, 0};
  const FileExtent from35 = {3, 1, 1, 5, kSizeCode, 0, 0};
  struct Case {
    const char* what;
    FileExtent extent;
    int32_t readBytes;
    int32_t errors;
    int32_t deleted;
  };
  // A started step counts as a whole one, so 1025 bytes take in sector 2 and its error. The whole
  // run of 15 * 1024 + 1 bytes covers the 15 sectors of tracks 2 to 4 and the first of track 5,
  // giving 2 errors and 2 deleted. Size code 24 would mean 128 << 24 = 2^31 bytes, too large for
  // an int32_t, so nothing is counted.
  const std::vector<Case> cases = {
      {"first sector only", from2, 1024, 0, 0},
      {"a partial second step", from2, 1025, 1, 0},
      {"five sectors", from2, 5 * 1024, 1, 1},
      {"into head 1", from25, 2 * 1024, 0, 2},
      {"into the next cylinder", from35, 2 * 1024, 1, 0},
      {"up to the step before it", from35, 1024, 0, 0},
      {"the whole run", from2, 15 * 1024 + 1, 2, 2},
      {"nothing read", from2, 0, 0, 0},
      {"a negative count", from2, -1024, 0, 0},
      {"a size code past 23", {2, 1, 0, 1, 24, 0, 0}, 4096, 0, 0},
  };
  for (const Case& c : cases) {
    // The extents have size 0 on purpose: how far the count goes is set by the bytes read, not by
    // the extent's size.
    const SectorMarkCounts counts = countSectorMarks(image.reader, c.extent, c.readBytes);
    EXPECT_EQ(counts.errors, c.errors) << c.what;
    EXPECT_EQ(counts.deleted, c.deleted) << c.what;
  }
}

TEST_F(EntryStatusTest, EmptyThenUnreadableThenShortThenDamaged) {
  struct Case {
    int32_t size;
    int32_t readable;
    int32_t errors;
    EntryStatus status;
  };
  // The first matching status wins: a size of 0 is empty despite an error, and 1024 readable bytes
  // of 2048 are short rather than damaged. Damaged therefore means that the full size was read and
  // at least one sector had an error.
  const std::vector<Case> cases = {
      {0, 0, 1, EntryStatus::kEmpty},         {-1024, 0, 0, EntryStatus::kEmpty},
      {1024, 0, 1, EntryStatus::kUnreadable}, {2048, 1024, 1, EntryStatus::kShort},
      {2048, 2047, 0, EntryStatus::kShort},   {2048, 2048, 1, EntryStatus::kDamaged},
      {2048, 2048, 0, EntryStatus::kOk},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(entryStatus(c.size, c.readable, c.errors), c.status)
        << c.size << " " << c.readable << " " << c.errors;
  }
  EXPECT_STREQ(statusWord(EntryStatus::kDamaged), "damaged");
}

TEST_F(TrackViewTest, UsableTracksWithTheirRecordsAndMarks) {
  Disk disk = toolDisk({}, 4);
  disk.tracks[2][3].status = 0xB0;
  disk.tracks[2][4].deletedMark = 1;
  // Taken before the overrides below, which are set relative to this size.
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
  // With the header the usable offset alone decides, so track 100 is listed although it has no
  // record, while 3 and 101 are left out.
  EXPECT_EQ(tracks, (std::vector<int32_t>{0, 1, 2, 100, 163}));
  // Stops the test if the number differs, since the lines below index into views. The index is a
  // place in the list, not a track: views[3] is track 100 and views[4] track 163.
  ASSERT_EQ(views.size(), 5u);
  EXPECT_TRUE(views[0].offsetKnown);
  EXPECT_EQ(views[0].offset, 688u);
  EXPECT_EQ(views[2].walk.records.size(), 5u);
  EXPECT_EQ(views[2].walk.records[3].marks.status, 0xB0);
  EXPECT_EQ(views[2].marks.errors, 1);
  EXPECT_EQ(views[2].marks.deleted, 1);
  EXPECT_EQ(views[3].offset, size);
  EXPECT_TRUE(views[3].walk.records.empty());
  // The records keep the cylinder written in them: 0 from track 0, not the 81 that index 163 would
  // stand for.
  EXPECT_EQ(views[4].walk.records[0].c, 0);

  // Without the header: the tracks whose walk finds a record, offsets unknown.
  const std::vector<TrackView> blind = viewTracks(image.reader, nullptr);
  tracks.clear();
  for (const TrackView& view : blind) {
    tracks.push_back(view.track);
    EXPECT_FALSE(view.offsetKnown);
  }
  // Track 100 drops out here, as without an offset only a record can show that a track exists.
  EXPECT_EQ(tracks, (std::vector<int32_t>{0, 1, 2, 163}));
}

}  // namespace
}  // namespace d88extract::test
