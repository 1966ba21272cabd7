// The printers of a check's report (frontend/report_printers.h), byte for byte on small
// reports made by hand: text, TSV and JSON, of files and of tracks; the JSON checked valid.

#include "frontend/report_printers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/in_process_test.h"
#include "tests/support/json_check.h"
#include "tests/support/listing_line.h"

namespace d88extract::test {
namespace {

using ReportPrintersTest = InProcessTest;

CheckedEntry entry(std::size_t slot, const char* name, uint8_t start, uint8_t end, int32_t size,
                   int32_t readable, EntryStatus status, bool nameWritten, int32_t errors,
                   int32_t deleted) {
  CheckedEntry checked{};
  checked.slot = slot;
  std::strncpy(checked.entry.name, name, kNameFieldSize);
  checked.entry.startTrack = 2;
  checked.entry.startSector = start;
  checked.entry.endTrack = 3;
  checked.entry.endSector = end;
  checked.size = size;
  checked.readable = readable;
  checked.status = status;
  checked.nameWritten = nameWritten;
  checked.marks.errors = errors;
  checked.marks.deleted = deleted;
  return checked;
}

// An image of two disks, the first checked with two files, the second not selected.
ImageReport filesReport() {
  ImageReport image;
  image.image = "a\tb.d88";
  image.standing = ImageStanding::kDisks;
  image.diskCount = 3;
  DiskReport first;
  first.disk = 0;
  first.check.selected = true;
  first.check.name = "\x8a\xbf";  // 漢 in Shift_JIS
  first.check.mediaType = 0x20;
  first.check.entries = {
      entry(1, "README", 1, 1, 6144, 6144, EntryStatus::kOk, true, 0, 1),
      entry(7, "A\\B", 2, 1, 10240, 3072, EntryStatus::kShort, false, 2, 0),
  };
  first.good = false;
  first.messages = {"the directory track read only 1024 of 5120 bytes"};
  DiskReport second;
  second.disk = 1;
  second.messages = {"its header cannot be read"};
  image.disks = {first, second};
  return image;
}

ImageReport tracksReport() {
  ImageReport image;
  image.image = "t.d88";
  image.standing = ImageStanding::kDisks;
  image.diskCount = 1;
  image.tracks = true;
  DiskReport disk;
  disk.check.selected = true;
  disk.check.name = "T";
  disk.check.mediaType = 0;
  disk.good = true;
  TrackView known;
  known.track = 1;
  known.offsetKnown = true;
  known.offset = 0x1700;
  for (uint8_t r : {2, 1}) known.walk.records.push_back({0, 1, r, 3, {}});
  known.walk.records.push_back({0, 1, 9, 1, {}});
  known.walk.cut = true;
  known.marks.errors = 1;
  TrackView unknown;
  unknown.track = 40;
  disk.tracks = {known, unknown};
  image.disks = {disk};
  return image;
}

// Runs printer over images as a program does, with `status` at the end.
std::string print(ReportPrinter* printer, const std::vector<ImageReport>& images, int status) {
  std::string out;
  printer->begin(&out);
  for (const ImageReport& image : images) {
    printer->beginImage(image, &out);
    for (const DiskReport& disk : image.disks) printer->disk(image, disk, &out);
    printer->endImage(image, &out);
  }
  printer->end(status, &out);
  return out;
}

TEST_F(ReportPrintersTest, TextShowsEachDiskWithItsRowsAndSummary) {
  ImageReport again = filesReport();
  again.image = "c.d88";
  const std::string rows =
      "  README    02 01  03 01   6144  6144  ok, 1 deleted-data sector\n"
      "  A\\\\B      02 02  03 01  10240  3072  short, 2 sectors with errors, name not written\n"
      "2 files, 16384 bytes, 9216 readable: 1 ok, 0 damaged, 1 short, 0 unreadable, 0 empty, "
      "1 refused name\n";
  EXPECT_EQ(print(makeTextPrinter(false).get(), {filesReport(), again}, 1),
            "a\\tb.d88: disk 0 of 3, name \"\\x8a\\xbf\", media type 0x20\n" + rows +
                "\nc.d88: disk 0 of 3, name \"\\x8a\\xbf\", media type 0x20\n" + rows);
  EXPECT_EQ(print(makeTextPrinter(true).get(), {filesReport()}, 1),
            "a\\tb.d88: disk 0 of 3, name \"\xe6\xbc\xa2\", media type 0x20\n" + rows);
  EXPECT_EQ(print(makeTextPrinter(true).get(), {tracksReport()}, 0),
            "t.d88: disk 0 of 1, name \"T\", media type 0x00\n"
            "    1  0x1700  C0 H1  2 x 1024  R 1-2 interleaved; C0 H1  1 x 256  R 9; "
            "more records, not read, 1 sector with errors\n"
            "   40  -       no sector\n"
            "2 tracks, 3 sectors: 1 sector with errors, 0 deleted-data sectors\n");
}

TEST_F(ReportPrintersTest, TsvWritesAHeaderAndALinePerRow) {
  EXPECT_EQ(print(makeTsvPrinter(false).get(), {filesReport()}, 1),
            kTsvHeader +
                "a\\tb.d88\t0\t1\tREADME\t2\t1\t3\t1\t6144\t6144\tok\tyes\t0\t1\n"
                "a\\tb.d88\t0\t7\tA\\\\B\t2\t2\t3\t1\t10240\t3072\tshort\tno\t2\t0\n");
  EXPECT_EQ(print(makeTsvPrinter(true).get(), {tracksReport()}, 0),
            kTrackTsvHeader +
                "t.d88\t0\t1\t5888\t3\t0.1.2.3,0.1.1.3,0.1.9.1\t1\t0\n"
                "t.d88\t0\t40\t-\t0\t\t0\t0\n");
  // With no image, the header alone.
  EXPECT_EQ(print(makeTsvPrinter(true).get(), {}, 2), kTrackTsvHeader);
}

TEST_F(ReportPrintersTest, JsonIsOneDocumentWithEveryField) {
  ImageReport missing;
  missing.image = "gone\xff.d88";
  missing.messages = {"cannot open the image"};
  const std::string json = print(makeJsonPrinter().get(), {filesReport(), missing}, 2);
  EXPECT_EQ(
      json,
      "{\"images\":[\n"
      "{\"image\":\"a\\\\tb.d88\",\"standing\":\"disks\",\"disk_count\":3,\"messages\":[],"
      "\"disks\":[\n"
      "{\"disk\":0,\"selected\":true,\"name\":\"\\\\x8a\\\\xbf\",\"name_text\":\"\xe6\xbc\xa2\","
      "\"media_type\":32,\"good\":false,"
      "\"messages\":[\"the directory track read only 1024 of 5120 bytes\"],\"rows\":[\n"
      "{\"image\":\"a\\\\tb.d88\",\"disk\":0,\"slot\":1,\"name\":\"README\",\"name_text\":"
      "\"README\","
      "\"start_track\":2,\"start_sector\":1,\"end_track\":3,\"end_sector\":1,\"size\":6144,"
      "\"readable\":6144,\"status\":\"ok\",\"name_ok\":true,\"errors\":0,\"deleted\":1},\n"
      "{\"image\":\"a\\\\tb.d88\",\"disk\":0,\"slot\":7,\"name\":\"A\\\\\\\\B\","
      "\"name_text\":\"A\\\\\\\\B\",\"start_track\":2,\"start_sector\":2,\"end_track\":3,"
      "\"end_sector\":1,\"size\":10240,\"readable\":3072,\"status\":\"short\",\"name_ok\":false,"
      "\"errors\":2,\"deleted\":0}],"
      "\"summary\":{\"files\":2,\"bytes\":16384,\"readable\":9216,\"ok\":1,\"damaged\":0,"
      "\"short\":1,\"unreadable\":0,\"empty\":0,\"refused\":1}},\n"
      "{\"disk\":1,\"selected\":false,\"name\":\"\",\"name_text\":\"\",\"media_type\":-1,"
      "\"good\":false,\"messages\":[\"its header cannot be read\"],\"rows\":[],"
      "\"summary\":{\"files\":0,\"bytes\":0,\"readable\":0,\"ok\":0,\"damaged\":0,\"short\":0,"
      "\"unreadable\":0,\"empty\":0,\"refused\":0}}]},\n"
      "{\"image\":\"gone\\\\xff.d88\",\"standing\":\"cannot open\",\"disk_count\":0,"
      "\"messages\":[\"cannot open the image\"],\"disks\":[]}\n"
      "],\"status\":2}\n");
  std::string why;
  EXPECT_TRUE(isValidJson(json, &why)) << why;

  const std::string tracks = print(makeJsonPrinter().get(), {tracksReport()}, 0);
  EXPECT_EQ(tracks,
            "{\"images\":[\n"
            "{\"image\":\"t.d88\",\"standing\":\"disks\",\"disk_count\":1,\"messages\":[],"
            "\"disks\":[\n"
            "{\"disk\":0,\"selected\":true,\"name\":\"T\",\"name_text\":\"T\",\"media_type\":0,"
            "\"good\":true,\"messages\":[],\"tracks\":[\n"
            "{\"image\":\"t.d88\",\"disk\":0,\"track\":1,\"offset\":5888,\"records\":3,"
            "\"sectors\":[{\"c\":0,\"h\":1,\"r\":2,\"n\":3},{\"c\":0,\"h\":1,\"r\":1,\"n\":3},"
            "{\"c\":0,\"h\":1,\"r\":9,\"n\":1}],\"errors\":1,\"deleted\":0},\n"
            "{\"image\":\"t.d88\",\"disk\":0,\"track\":40,\"offset\":null,\"records\":0,"
            "\"sectors\":[],\"errors\":0,\"deleted\":0}],"
            "\"summary\":{\"tracks\":2,\"sectors\":3,\"errors\":1,\"deleted\":0}}]}\n"
            "],\"status\":0}\n");
  EXPECT_TRUE(isValidJson(tracks, &why)) << why;
  const std::string none = print(makeJsonPrinter().get(), {}, 2);
  EXPECT_EQ(none, "{\"images\":[\n],\"status\":2}\n");
  EXPECT_TRUE(isValidJson(none, &why)) << why;
}

TEST_F(ReportPrintersTest, SummariesCountEveryStatus) {
  DiskCheck check;
  check.entries = {entry(1, "A", 1, 1, 100, 100, EntryStatus::kOk, true, 0, 0),
                   entry(2, "B", 1, 1, -5120, 0, EntryStatus::kEmpty, false, 0, 0),
                   entry(3, "C", 1, 1, 2048, 0, EntryStatus::kUnreadable, true, 0, 0),
                   entry(4, "D", 1, 1, 1024, 1024, EntryStatus::kDamaged, false, 1, 0)};
  EXPECT_EQ(fileSummaryText(summarizeFiles(check)),
            "4 files, 3172 bytes, 1124 readable: 1 ok, 1 damaged, 0 short, 1 unreadable, 1 empty, "
            "2 refused names");
  check.entries.resize(1);
  EXPECT_EQ(fileSummaryText(summarizeFiles(check)),
            "1 file, 100 bytes, 100 readable: 1 ok, 0 damaged, 0 short, 0 unreadable, 0 empty, "
            "0 refused names");
  EXPECT_EQ(trackSummaryText(summarizeTracks({})),
            "0 tracks, 0 sectors: 0 sectors with errors, 0 deleted-data sectors");
  for (ImageStanding standing : {ImageStanding::kCannotOpen, ImageStanding::kNoDisk,
                                 ImageStanding::kNotD88Image, ImageStanding::kDisks}) {
    EXPECT_NE(std::string(standingWord(standing)), "") << static_cast<int>(standing);
  }
  EXPECT_EQ(std::string(standingWord(ImageStanding::kNotD88Image)), "not a D88 image");
}

}  // namespace
}  // namespace d88extract::test
