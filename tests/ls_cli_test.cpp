// d88ls as a process: what it reports for each kind of entry, the exit status, the three forms
// of output byte for byte, and that it writes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/image_builder.h"
#include "tests/support/json_check.h"
#include "tests/support/listing_line.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

const std::string kUsageTail =
    "Usage: d88ls [-a] [-u] [--tsv | --json] [--tracks] IMAGE...\nTry 'd88ls --help' for more "
    "information.\n";
// Names are escaped, not converted, whatever the test's own environment says.
const std::vector<std::string> kPlainLocale = {"LC_ALL=C"};

// Tracks 0 to 3 hold data: a file is cut short where it runs into track index 4.
constexpr int kTracks = 4;

// One entry of each status, and a name d88extract does not write.
const std::vector<DirEntry> kMixedEntries = {
    {"OK", 2, 1, 2, 2},     // 2 sectors, all there
    {"SHORT", 3, 4, 4, 2},  // 4 sectors, of which track 3 holds 2
    {"GONE", 5, 1, 5, 1},   // on a track the disk does not have
    {"ZERO", 3, 2, 3, 1},   // ends before it starts: size 0
    {"BACK", 3, 1, 1, 5},   // size -5 sectors
    {"..", 2, 1, 2, 1},     // reads, but names a directory
};

// Images go into one folder and d88ls runs in another, so whatever turns up in the working folder
// was put there by d88ls. Writing an image into work would make TearDown fail.
class LsCliTest : public ::testing::Test {
 protected:
  // Returns the full path, which d88ls needs because it does not run in the folder of the images.
  // The same path then stands in the expected output.
  std::string image(const std::string& name, const std::vector<Disk>& disks) {
    const std::string path = images.file(name);
    writeFile(path, buildImage(disks));
    return path;
  }
  // The locale is fixed so that the expected bytes do not depend on who runs the tests. Tests of
  // other locales call runLs directly, still with work.path(), so that the check in TearDown
  // covers them as well.
  ToolResult run(const std::vector<std::string>& args) {
    return runLs(args, work.path(), kPlainLocale);
  }
  // Runs after each test of the fixture, so the rule that d88ls writes nothing is also checked for
  // usage errors, faulty disks and images that cannot be opened.
  void TearDown() override { EXPECT_TRUE(work.list().empty()) << "d88ls wrote a file"; }

  ScratchDir images;
  ScratchDir work;
};

TEST_F(LsCliTest, TsvGivesEachStatusAndTheNameRule) {
  const std::string path = image("mixed.d88", {toolDisk(kMixedEntries, kTracks)});
  const ToolResult result = run({"--tsv", path});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  // The size is (end track - start track) * 5 + end sector - start sector + 1 sectors of 1,024
  // bytes. SHORT gives 5 - 2 + 1 = 4 sectors, or 4096; BACK gives -10 + 4 + 1 = -5, or -5120,
  // which is shown negative and not clamped to 0. The name rule has a column of its own: ".." is
  // "ok" and still has name_ok "no".
  EXPECT_EQ(result.out, kTsvHeader + path + "\t0\t1\tOK\t2\t1\t2\t2\t2048\t2048\tok\tyes\t0\t0\n" +
                            path + "\t0\t2\tSHORT\t3\t4\t4\t2\t4096\t2048\tshort\tyes\t0\t0\n" +
                            path + "\t0\t3\tGONE\t5\t1\t5\t1\t1024\t0\tunreadable\tyes\t0\t0\n" +
                            path + "\t0\t4\tZERO\t3\t2\t3\t1\t0\t0\tempty\tyes\t0\t0\n" + path +
                            "\t0\t5\tBACK\t3\t1\t1\t5\t-5120\t0\tempty\tyes\t0\t0\n" + path +
                            "\t0\t6\t..\t2\t1\t2\t1\t1024\t1024\tok\tno\t0\t0\n");
}

TEST_F(LsCliTest, HumanReportAlignsRowsAndCounts) {
  std::vector<DirEntry> entries = kMixedEntries;
  entries.push_back({"LONGNAME", 2, 1, 3, 5});  // 10 sectors, the widest size
  const std::string path = image("mixed.d88", {toolDisk(entries, kTracks)});
  const ToolResult result = run({path});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  // The total leaves out BACK's negative size: 2048 + 4096 + 1024 + 1024 + 10240 = 18432. The five
  // status counts add up to the 7 files, while the refused name is counted beside them, as ".." is
  // among the 3 ok. The number columns are 5 wide here, for 10240 and -5120, and 4 wide on disks
  // whose sizes have four digits.
  EXPECT_EQ(result.out,
            path +
                ": disk 0 of 1, name \"TOOLDISK\", media type 0x00\n"
                "  OK        02 01  02 02   2048   2048  ok\n"
                "  SHORT     03 04  04 02   4096   2048  short\n"
                "  GONE      05 01  05 01   1024      0  unreadable\n"
                "  ZERO      03 02  03 01      0      0  empty\n"
                "  BACK      03 01  01 05  -5120      0  empty\n"
                "  ..        02 01  02 01   1024   1024  ok, name not written\n"
                "  LONGNAME  02 01  03 05  10240  10240  ok\n"
                "7 files, 18432 bytes, 15360 readable: 3 ok, 0 damaged, 1 short, 1 unreadable, "
                "2 empty, 1 refused name\n");
}

TEST_F(LsCliTest, AGoodDiskExitsWithZero) {
  Disk disk = toolDisk({{"README", 2, 1, 2, 1}, {"GAME", 2, 2, 3, 5}}, kTracks);
  disk.name = "GAMES";
  disk.mediaType = 0x20;
  const std::string path = image("good.d88", {disk});
  const ToolResult human = run({path});
  EXPECT_EQ(human.status, 0);
  EXPECT_EQ(human.err, "");
  EXPECT_EQ(human.out,
            path +
                ": disk 0 of 1, name \"GAMES\", media type 0x20\n"
                "  README    02 01  02 01  1024  1024  ok\n"
                "  GAME      02 02  03 05  9216  9216  ok\n"
                "2 files, 10240 bytes, 10240 readable: 2 ok, 0 damaged, 0 short, 0 unreadable, "
                "0 empty, 0 refused names\n");
  const ToolResult tsv = run({"--tsv", path});
  EXPECT_EQ(tsv.status, 0);
  EXPECT_EQ(tsv.out, kTsvHeader + path + "\t0\t1\tREADME\t2\t1\t2\t1\t1024\t1024\tok\tyes\t0\t0\n" +
                         path + "\t0\t2\tGAME\t2\t2\t3\t5\t9216\t9216\tok\tyes\t0\t0\n");
  // A disk with no files at all is good too.
  const ToolResult none = run({"--tsv", image("none.d88", {toolDisk({}, 2)})});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, kTsvHeader);
}

// Tests the faults one at a time: with all of them on one disk, a fault that failed to raise the
// status would be hidden by the others.
TEST_F(LsCliTest, AnyOneFaultExitsWithOne) {
  for (const DirEntry& entry : kMixedEntries) {
    // Beside FINE this entry would make a good disk, with status 0.
    if (entry.name == "OK") continue;
    const std::string path = image("one.d88", {toolDisk({{"FINE", 2, 1, 2, 1}, entry}, kTracks)});
    const ToolResult result = run({"--tsv", path});
    EXPECT_EQ(result.status, 1) << entry.name;
    // Faults of single files show in the rows and the exit status, not on standard error.
    EXPECT_EQ(result.err, "") << entry.name;
  }
}

TEST_F(LsCliTest, OnlyDiskZeroUnlessAll) {
  Disk first = toolDisk({{"FIRST", 2, 1, 2, 1}}, 3);
  Disk second = toolDisk({{"SECOND", 2, 1, 2, 1}, {"LOST", 9, 1, 9, 1}}, 3);
  second.name = "TWO";
  const std::string path = image("two.d88", {first, second});
  const std::string firstRow = "\t0\t1\tFIRST\t2\t1\t2\t1\t1024\t1024\tok\tyes\t0\t0\n";

  // LOST on the second disk is a fault, but without -a that disk is not looked at, so the status
  // stays 0.
  const ToolResult one = run({"--tsv", path});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out, kTsvHeader + path + firstRow);

  // The options come after the image here and must still count. The header line is printed once,
  // not once per disk.
  const ToolResult all = run({path, "--tsv", "-a"});
  EXPECT_EQ(all.status, 1);
  EXPECT_EQ(all.out, kTsvHeader + path + firstRow + path +
                         "\t1\t1\tSECOND\t2\t1\t2\t1\t1024\t1024\tok\tyes\t0\t0\n" + path +
                         "\t1\t2\tLOST\t9\t1\t9\t1\t1024\t0\tunreadable\tyes\t0\t0\n");

  // Reports of two disks are parted by an empty line, and each has its own summary. Disks are
  // numbered from 0, so the last of two is "disk 1 of 2".
  const ToolResult human = run({"-a", path});
  EXPECT_EQ(human.status, 1);
  EXPECT_EQ(human.out,
            path +
                ": disk 0 of 2, name \"TOOLDISK\", media type 0x00\n"
                "  FIRST     02 01  02 01  1024  1024  ok\n"
                "1 file, 1024 bytes, 1024 readable: 1 ok, 0 damaged, 0 short, 0 unreadable, "
                "0 empty, 0 refused names\n"
                "\n" +
                path +
                ": disk 1 of 2, name \"TWO\", media type 0x00\n"
                "  SECOND    02 01  02 01  1024  1024  ok\n"
                "  LOST      09 01  09 01  1024     0  unreadable\n"
                "2 files, 2048 bytes, 1024 readable: 1 ok, 0 damaged, 0 short, 1 unreadable, "
                "0 empty, 0 refused names\n");
}

TEST_F(LsCliTest, AnImageThatCannotBeOpenedDoesNotStopTheOthers) {
  const std::string good = image("good.d88", {toolDisk({{"A", 2, 1, 2, 1}}, 3)});
  const std::string missing = images.file("missing.d88");
  const ToolResult result = run({"--tsv", good, missing, images.path(), good});
  EXPECT_EQ(result.status, 2);
  const std::string row = good + "\t0\t1\tA\t2\t1\t2\t1\t1024\t1024\tok\tyes\t0\t0\n";
  EXPECT_EQ(result.out, kTsvHeader + row + row);
  // Each with the host's reason.
  EXPECT_EQ(result.err, "d88ls: " + missing +
                            ": cannot open the image: No such file or directory\nd88ls: " +
                            images.path() + ": cannot open the image: Is a directory\n");
  // A fault found in another image does not lower the status.
  const std::string bad = image("bad.d88", {toolDisk({{"B", 9, 1, 9, 1}}, 3)});
  EXPECT_EQ(run({missing, bad}).status, 2);
  if (!underWine()) {
    // An image its user may not read, beside one it may, in a folder it may look in, from one
    // it may work in.
    const std::string locked = image("locked.d88", {toolDisk({{"A", 2, 1, 2, 1}}, 3)});
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    std::filesystem::permissions(images.path(), std::filesystem::perms::all);
    std::filesystem::permissions(work.path(), std::filesystem::perms::all);
    std::filesystem::permissions(good, std::filesystem::perms::all);
    const ToolResult denied =
        runLsWith({"--tsv", locked, good}, work.path(), RunSetup(), RunAs::kUnprivileged);
    EXPECT_EQ(denied.status, 2);
    EXPECT_EQ(denied.out, kTsvHeader + row);
    EXPECT_EQ(denied.err, "d88ls: " + locked + ": cannot open the image: Permission denied\n");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
  }
}

TEST_F(LsCliTest, CutDirectoriesAndImagesWithoutDisksAreFaults) {
  Disk cut = toolDisk({{"F", 2, 1, 2, 1}}, 3);
  // F is still listed because its entry lies in the part of the directory that is left. Two of
  // five sectors are 2048 of 5120 bytes, the numbers in the second message.
  cut.tracks[kDirectoryTrack].resize(2);  // sectors 1 and 2 of the five
  const std::string cutPath = image("cut.d88", {cut});
  const ToolResult cutResult = run({"--tsv", cutPath});
  EXPECT_EQ(cutResult.status, 1);
  EXPECT_EQ(cutResult.out,
            kTsvHeader + cutPath + "\t0\t1\tF\t2\t1\t2\t1\t1024\t1024\tok\tyes\t0\t0\n");
  // The walk over track 1 runs on into track 2, whose first three records make up the five.
  EXPECT_EQ(cutResult.err, "d88ls: " + cutPath +
                               ": disk 0: not this layout: track 1 holds 5 sectors of 1024 bytes, "
                               "not C 0, H 1, R 1 to 5\nd88ls: " +
                               cutPath +
                               ": disk 0: the directory track read only 2048 of 5120 bytes\n");

  const std::string empty = images.file("empty.d88");
  // One byte less than a disk header, so not even an empty disk fits. The file does open, which
  // makes this status 1 and not 2.
  writeFile(empty, Bytes(kDiskHeaderSize - 1, 0));
  const ToolResult emptyResult = run({empty});
  EXPECT_EQ(emptyResult.status, 1);
  EXPECT_EQ(emptyResult.out, "");
  EXPECT_EQ(emptyResult.err, "d88ls: " + empty + ": no disk in the image\n");
}

TEST_F(LsCliTest, TracksListAtMostOneTrackOrRecordForEverySixteenBytes) {
  // Tracks 3 to 163 all lead to track 2, which holds 600 records of no data after its five:
  // 161 tracks of 605 records from an image of about 30 KB.
  Disk disk = toolDisk({}, 3);
  for (int r = 0; r < 600; ++r) disk.tracks[2].push_back(sectorRecord(9, 9, 9, 0, 0, {}));
  for (SectorRecord& record : disk.tracks[2]) record.sectorCount = 0;  // no count ends the walk
  const uint32_t track2 =
      static_cast<uint32_t>(kDiskHeaderSize + 2 * kSectorsPerTrack * (kSectorHeaderSize + 1024));
  for (int t = 3; t < kTrackCount; ++t) disk.trackOffsetOverrides[t] = track2;
  const std::string path = image("shared.d88", {disk});
  const std::size_t size = buildImage({disk}).size();
  const std::string limit = "d88ls: " + path + ": disk 0: the limit of " +
                            std::to_string(size / 16) +
                            " tracks and records listed for an image of this size is reached; "
                            "the rest is not listed\n";
  for (const char* format : {"--tracks", "--tsv", "--json"}) {
    std::vector<std::string> args = {"--tracks", path};
    if (std::string(format) != "--tracks") args.insert(args.begin(), format);
    const ToolResult result = run(args);
    EXPECT_EQ(result.status, 1) << format;
    EXPECT_EQ(result.err, limit) << format;
    // At most 7 bytes for each byte of the image, beside the path on each row.
    EXPECT_LE(result.out.size(), 7 * size + (size / 16) * path.size()) << format;
  }
  const ToolResult text = run({"--tracks", path});
  EXPECT_NE(text.out.find("; more records, not read\n"), std::string::npos);
}

TEST_F(LsCliTest, TsvEscapesNamesAndPaths) {
  // Wine takes a backslash for a folder separator: there the path is a plain one.
  const std::string file = underWine() ? "plain.d88" : "a\tb\\c.d88";
  // The last byte is written \x41 and not A, since a hex escape takes in every hex digit after it
  // and "\x83A" would be a single, too large value.
  const std::string path =
      image(file, {toolDisk({{"A\nB\r\x01", 2, 1, 2, 1}, {"\x7f\\\xb1\x83\x41", 2, 1, 2, 1}}, 3)});
  const ToolResult result = run({"--tsv", path});
  std::string shownPath = path;
  // The 5 characters replaced are a, tab, b, backslash and c. The expected field has a backslash
  // and a t for the tab, and two backslashes for the one.
  if (!underWine()) shownPath.replace(shownPath.find("a\tb\\c"), 5, "a\\tb\\\\c");
  EXPECT_EQ(result.out,
            kTsvHeader + shownPath +
                "\t0\t1\tA\\nB\\r\\x01\t2\t1\t2\t1\t1024\t1024\tok\tyes\t0\t0\n" + shownPath +
                "\t0\t2\t\\x7f\\\\\xb1\x83\x41\t2\t1\t2\t1\t1024\t1024\tok\tno\t0\t0\n");
  // Both files read in full; the status comes from the second name, whose name_ok is "no". The
  // control bytes in the first name are escaped but do not make it refused.
  EXPECT_EQ(result.status, 1);
}

TEST_F(LsCliTest, ShiftJisNamesShowConvertedOnUtf8Terminals) {
  // 漢字, ｹﾞｰﾑ (half-width katakana), and a pair that is no character (83 20).
  const std::string path = image("sjis.d88", {toolDisk({{"\x8a\xbf\x8e\x9a", 2, 1, 2, 1},
                                                        {"\xb9\xde\xb0\xd1", 2, 1, 2, 1},
                                                        {"AB\x83\x7f", 2, 1, 2, 1}},
                                                       3)});
  const std::string summary =
      "3 files, 3072 bytes, 3072 readable: 3 ok, 0 damaged, 0 short, 0 unreadable, 0 empty, 0 "
      "refused "
      "names\n";
  const std::string heading = path + ": disk 0 of 1, name \"TOOLDISK\", media type 0x00\n";
  const ToolResult plain = run({path});
  EXPECT_EQ(plain.status, 0);
  // An escaped byte takes four columns, so the kanji name is 4 * 4 = 16 wide and AB\x83\x7f, at
  // 10, gets 6 spaces more before the gap of two.
  EXPECT_EQ(plain.out, heading +
                           "  \\x8a\\xbf\\x8e\\x9a  02 01  02 01  1024  1024  ok\n"
                           "  \\xb9\\xde\\xb0\\xd1  02 01  02 01  1024  1024  ok\n"
                           "  AB\\x83\\x7f        02 01  02 01  1024  1024  ok\n" +
                           summary);
  // The skip ends the test here, so the checks of the escaped form above run under Wine as well.
  if (underWine()) GTEST_SKIP() << "Wine's console code page is not taken from the locale";
  // An installed UTF-8 locale, and one the C library does not have, told by its name alone.
  for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=xx_YY.utf8@nonesuch"}) {
    const ToolResult utf8 = runLs({path}, work.path(), {locale});
    EXPECT_EQ(utf8.status, 0) << locale;
    // Padding goes by columns on the screen, not by bytes: the two kanji are 6 bytes but 4
    // columns, the katakana 12 bytes and 4 columns. The widest name is now the one left escaped,
    // at 10 columns, so both get 6 spaces and the gap of two.
    EXPECT_EQ(utf8.out, heading +
                            "  \xe6\xbc\xa2\xe5\xad\x97        02 01  02 01  1024  1024  ok\n"
                            "  \xef\xbd\xb9\xef\xbe\x9e\xef\xbd\xb0\xef\xbe\x91        "
                            "02 01  02 01  1024  1024  ok\n"
                            "  AB\\x83\\x7f  02 01  02 01  1024  1024  ok\n" +
                            summary)
        << locale;
  }
  const ToolResult latin1 = runLs({path}, work.path(), {"LC_ALL=xx_YY.ISO-8859-1"});
  EXPECT_EQ(latin1.out, plain.out);
}

// -u judges names as d88get -u writes them: valid Shift_JIS in UTF-8, so that 0x5C as a trail
// byte is no backslash; a name that is no Shift_JIS is judged raw.
TEST_F(LsCliTest, Utf8NamesJudgeNamesAsD88getWritesThem) {
  // ソフト and 表 end in 0x5C; the last is no Shift_JIS and holds a backslash.
  const std::string path = image("sjis.d88", {toolDisk({{"\x83\x5c\x83\x74\x83\x67", 2, 1, 2, 1},
                                                        {"\x95\x5c", 2, 1, 2, 1},
                                                        {"A\\\x83", 2, 1, 2, 1},
                                                        {"PLAIN", 2, 1, 2, 1}},
                                                       3)});
  const auto row = [&path](int slot, const std::string& field, bool written) {
    return path + "\t0\t" + std::to_string(slot) + "\t" + field + "\t2\t1\t2\t1\t1024\t1024\tok\t" +
           (written ? "yes" : "no") + "\t0\t0\n";
  };
  for (const bool utf8 : {false, true}) {
    std::vector<std::string> args = {"--tsv", path};
    if (utf8) args.insert(args.begin(), "--utf8-names");
    const ToolResult result = run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, kTsvHeader + row(1, "\x83\\\\\x83\x74\x83\x67", utf8) +
                              row(2, "\x95\\\\", utf8) + row(3, "A\\\\\x83", false) +
                              row(4, "PLAIN", true))
        << utf8;
  }
  // A name refused that -u writes says so in the report, as it would be written.
  const std::string heading = path + ": disk 0 of 1, name \"TOOLDISK\", media type 0x00\n";
  const ToolResult plain = run({path});
  EXPECT_EQ(plain.out,
            heading +
                "  \\x83\\\\\\x83t\\x83g  02 01  02 01  1024  1024  ok, name not written "
                "(-u writes it as \\xe3\\x82\\xbd\\xe3\\x83\\x95\\xe3\\x83\\x88)\n"
                "  \\x95\\\\            02 01  02 01  1024  1024  ok, name not written "
                "(-u writes it as \\xe8\\xa1\\xa8)\n"
                "  A\\\\\\x83           02 01  02 01  1024  1024  ok, name not written\n"
                "  PLAIN             02 01  02 01  1024  1024  ok\n"
                "4 files, 4096 bytes, 4096 readable: 4 ok, 0 damaged, 0 short, 0 "
                "unreadable, 0 empty, 3 refused names\n");
  if (!underWine()) {
    const ToolResult utf8 = runLs({path}, work.path(), {"LC_ALL=C.UTF-8"});
    EXPECT_NE(utf8.out.find("  \xe8\xa1\xa8        02 01  02 01  1024  1024  ok, name not "
                            "written (-u writes it as \xe8\xa1\xa8)\n"),
              std::string::npos)
        << utf8.out;
  }
  const ToolResult human = run({"-u", path});
  EXPECT_NE(human.out.find("1 refused name\n"), std::string::npos) << human.out;
  EXPECT_EQ(human.out.find("(-u writes it as"), std::string::npos) << human.out;
  // Without the name that no conversion writes, -u finds the disk good.
  const std::string good = image("good.d88", {toolDisk({{"\x95\x5c", 2, 1, 2, 1}}, 3)});
  EXPECT_EQ(run({good}).status, 1);
  EXPECT_EQ(run({"-u", good}).status, 0);
  EXPECT_EQ(run({"-au", good}).status, 0);
}

// An image that ends before its disk's end by its header: told with by how much, after the
// rows, and a fault; the files that read in full stay ok. The disk: its header, then tracks 0
// to 4 of five records of 16 + 1,024 bytes each; no file is on track 4.
TEST_F(LsCliTest, ACutImageSaysByHowMuch) {
  constexpr std::size_t kTrack = 5 * (16 + 1024);
  const Bytes whole = buildImage({toolDisk({{"ONE", 2, 1, 2, 1}, {"TWO", 3, 4, 3, 5}}, 5)});
  const std::string path = images.file("cut.d88");
  struct Case {
    std::size_t missing;  // bytes cut off the end
    std::string two;      // TWO's row after its name
  };
  const std::vector<Case> cases = {
      {1, "2048  2048  ok"},
      {kTrack, "2048  2048  ok"},
      {kTrack + 1, "2048  1024  short"},              // the last byte of TWO's second sector
      {kTrack + 1040 + 1, "2048     0  unreadable"},  // and that of its first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    writeFile(path, Bytes(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(c.missing)));
    const std::string said = "disk 0: the image ends " + std::to_string(c.missing) +
                             (c.missing == 1 ? " byte" : " bytes") + " before the disk's end";
    const ToolResult result = run({path});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.out.find("  TWO       03 04  03 05  " + c.two + "\n"), std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("  ONE       02 01  02 01  1024  1024  ok\n"), std::string::npos)
        << result.out;
    EXPECT_EQ(result.err, "d88ls: " + path + ": " + said + "\n");
    const ToolResult tracks = run({"--tracks", "--tsv", path});
    EXPECT_EQ(tracks.status, 1);
    EXPECT_EQ(tracks.err, result.err);
    const ToolResult json = run({"--json", path});
    EXPECT_NE(json.out.find("\"good\":false,\"messages\":[\"" + said.substr(8) + "\"]"),
              std::string::npos)
        << json.out;
  }
  writeFile(path, whole);
  EXPECT_EQ(run({path}).status, 0);
}

// Paths shown in headings and messages as names are: control bytes escaped, UTF-8 kept where
// the locale takes it, every other byte from 0x80 up escaped.
TEST_F(LsCliTest, PathsAreShownAsNamesAre) {
  if (underWine()) GTEST_SKIP() << "bytes of a path reach Windows through its code page";
  const std::string name = "\xe3\x82\xbd\xff\x01.d88";
  const std::string path = image(name, {toolDisk({{"A", 2, 1, 2, 1}}, 3)});
  const std::string missing = images.file("\xe3\x82\xbd-none.d88");
  const std::string base = images.path() + "/";
  struct Case {
    std::vector<std::string> env;
    std::string shown;    // the image's name
    std::string missing;  // the missing one's
  };
  const std::vector<Case> cases = {
      {{"LC_ALL=C"}, "\\xe3\\x82\\xbd\\xff\\x01.d88", "\\xe3\\x82\\xbd-none.d88"},
      {{"LC_ALL=C.UTF-8"}, "\xe3\x82\xbd\\xff\\x01.d88", "\xe3\x82\xbd-none.d88"},
  };
  for (const Case& c : cases) {
    const ToolResult result = runLs({path, missing}, work.path(), c.env);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
              base + c.shown + ": disk 0 of 1, name \"TOOLDISK\", media type 0x00");
    EXPECT_EQ(result.err, "d88ls: " + base + c.missing +
                              ": cannot open the image: No such file or directory\n");
  }
}

// What compressed files start with names their kind, as "not a D88 image" says.
TEST_F(LsCliTest, ACompressedImageSaysSo) {
  const std::string path = images.file("disk.d88.xz");
  Bytes bytes = buildImage({toolDisk({{"A", 2, 1, 2, 1}}, 3)});
  const Bytes xz = {0xFD, '7', 'z', 'X', 'Z', 0x00};
  std::copy(xz.begin(), xz.end(), bytes.begin());
  writeFile(path, bytes);
  const ToolResult result = run({"-a", path});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "d88ls: " + path + ": not a D88 image (xz-compressed: decompress it first)\n");
  const ToolResult json = run({"--json", path});
  EXPECT_NE(json.out.find("\"standing\":\"not a D88 image\",\"disk_count\":1,\"messages\":"
                          "[\"not a D88 image (xz-compressed: decompress it first)\"]"),
            std::string::npos)
      << json.out;
}

// Checks that a --json document is valid JSON, saying where it is not.
void expectValidJson(const std::string& text) {
  std::string why;
  EXPECT_TRUE(isValidJson(text, &why)) << why << "\n" << text;
}

TEST_F(LsCliTest, JsonRowsCarryEveryTsvFieldWithNumbersAsNumbers) {
  const std::string path = image("mixed.d88", {toolDisk(kMixedEntries, kTracks)});
  const ToolResult result = run({"--json", path});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  const std::string row = "{\"image\":\"" + path + "\",\"disk\":0,";
  EXPECT_EQ(result.out,
            "{\"images\":[\n{\"image\":\"" + path +
                "\",\"standing\":\"disks\",\"disk_count\":1,\"messages\":[],\"disks\":[\n"
                "{\"disk\":0,\"selected\":true,\"name\":\"TOOLDISK\",\"name_text\":\"TOOLDISK\","
                "\"media_type\":0,\"good\":false,\"messages\":[],\"rows\":[\n" +
                row +
                "\"slot\":1,\"name\":\"OK\",\"name_text\":\"OK\",\"start_track\":2,"
                "\"start_sector\":1,\"end_track\":2,\"end_sector\":2,\"size\":2048,"
                "\"readable\":2048,\"status\":\"ok\",\"name_ok\":true,\"errors\":0,"
                "\"deleted\":0},\n" +
                row +
                "\"slot\":2,\"name\":\"SHORT\",\"name_text\":\"SHORT\",\"start_track\":3,"
                "\"start_sector\":4,\"end_track\":4,\"end_sector\":2,\"size\":4096,"
                "\"readable\":2048,\"status\":\"short\",\"name_ok\":true,\"errors\":0,"
                "\"deleted\":0},\n" +
                row +
                "\"slot\":3,\"name\":\"GONE\",\"name_text\":\"GONE\",\"start_track\":5,"
                "\"start_sector\":1,\"end_track\":5,\"end_sector\":1,\"size\":1024,"
                "\"readable\":0,\"status\":\"unreadable\",\"name_ok\":true,\"errors\":0,"
                "\"deleted\":0},\n" +
                row +
                "\"slot\":4,\"name\":\"ZERO\",\"name_text\":\"ZERO\",\"start_track\":3,"
                "\"start_sector\":2,\"end_track\":3,\"end_sector\":1,\"size\":0,"
                "\"readable\":0,\"status\":\"empty\",\"name_ok\":true,\"errors\":0,"
                "\"deleted\":0},\n" +
                row +
                "\"slot\":5,\"name\":\"BACK\",\"name_text\":\"BACK\",\"start_track\":3,"
                "\"start_sector\":1,\"end_track\":1,\"end_sector\":5,\"size\":-5120,"
                "\"readable\":0,\"status\":\"empty\",\"name_ok\":true,\"errors\":0,"
                "\"deleted\":0},\n" +
                row +
                "\"slot\":6,\"name\":\"..\",\"name_text\":\"..\",\"start_track\":2,"
                "\"start_sector\":1,\"end_track\":2,\"end_sector\":1,\"size\":1024,"
                "\"readable\":1024,\"status\":\"ok\",\"name_ok\":false,\"errors\":0,"
                "\"deleted\":0}],\"summary\":{\"files\":6,\"bytes\":8192,\"readable\":5120,"
                "\"ok\":2,\"damaged\":0,\"short\":1,\"unreadable\":1,\"empty\":2,"
                "\"refused\":1}}]}\n],\"status\":1}\n");
  expectValidJson(result.out);
}

TEST_F(LsCliTest, JsonWithTracksAndAllDisksIsOneDocument) {
  Disk first = toolDisk({{"A", 2, 1, 2, 1}}, 2);
  first.tracks[1][4].status = 0xB0;  // a sector with errors
  Disk second = toolDisk({}, 1);
  second.name = "TWO";
  const std::string path = image("two.d88", {first, second});
  const std::string missing = images.file("missing.d88");
  const ToolResult result = run({"--tracks", "-a", "--json", path, missing});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "d88ls: " + path +
                            ": disk 1: not this layout: track 1 holds no sector\n"
                            "d88ls: " +
                            missing + ": cannot open the image: No such file or directory\n");
  const std::string track = "{\"image\":\"" + path + "\",\"disk\":";
  const std::string ids0 =
      "\"sectors\":[{\"c\":0,\"h\":0,\"r\":1,\"n\":3},{\"c\":0,\"h\":0,\"r\":2,\"n\":3},"
      "{\"c\":0,\"h\":0,\"r\":3,\"n\":3},{\"c\":0,\"h\":0,\"r\":4,\"n\":3},"
      "{\"c\":0,\"h\":0,\"r\":5,\"n\":3}]";
  const std::string ids1 =
      "\"sectors\":[{\"c\":0,\"h\":1,\"r\":1,\"n\":3},{\"c\":0,\"h\":1,\"r\":2,\"n\":3},"
      "{\"c\":0,\"h\":1,\"r\":3,\"n\":3},{\"c\":0,\"h\":1,\"r\":4,\"n\":3},"
      "{\"c\":0,\"h\":1,\"r\":5,\"n\":3}]";
  EXPECT_EQ(result.out,
            "{\"images\":[\n{\"image\":\"" + path +
                "\",\"standing\":\"disks\",\"disk_count\":2,\"messages\":[],\"disks\":[\n"
                "{\"disk\":0,\"selected\":true,\"name\":\"TOOLDISK\",\"name_text\":\"TOOLDISK\","
                "\"media_type\":0,\"good\":false,\"messages\":[],\"tracks\":[\n" +
                track + "0,\"track\":0,\"offset\":688,\"records\":5," + ids0 +
                ",\"errors\":0,\"deleted\":0},\n" + track +
                "0,\"track\":1,\"offset\":5888,\"records\":5," + ids1 +
                ",\"errors\":1,\"deleted\":0}],"
                "\"summary\":{\"tracks\":2,\"sectors\":10,\"errors\":1,\"deleted\":0}},\n"
                "{\"disk\":1,\"selected\":true,\"name\":\"TWO\",\"name_text\":\"TWO\","
                "\"media_type\":0,\"good\":false,"
                "\"messages\":[\"not this layout: track 1 holds no sector\"],\"tracks\":[\n" +
                track + "1,\"track\":0,\"offset\":688,\"records\":5," + ids0 +
                ",\"errors\":0,\"deleted\":0}],"
                "\"summary\":{\"tracks\":1,\"sectors\":5,\"errors\":0,\"deleted\":0}}]},\n"
                "{\"image\":\"" +
                missing +
                "\",\"standing\":\"cannot open\",\"disk_count\":0,"
                "\"messages\":[\"cannot open the image: No such file or directory\"],"
                "\"disks\":[]}\n],\"status\":2}\n");
  expectValidJson(result.out);
}

TEST_F(LsCliTest, JsonIsValidWhateverTheBytesOfNamesAndPaths) {
  // Wine takes a backslash for a folder separator: there the path is a plain one.
  const std::string file = underWine() ? "plain.d88" : "a\tb\\c\"\xff.d88";
  // Control bytes; a backslash, ｱア in Shift_JIS; 漢字 in Shift_JIS; a quote.
  Disk disk = toolDisk({{"A\nB\r\x01", 2, 1, 2, 1},
                        {"\x7f\\\xb1\x83\x41", 2, 1, 2, 1},
                        {"\x8a\xbf\x8e\x9a", 2, 1, 2, 1},
                        {"Q\"", 2, 1, 2, 1}},
                       3);
  disk.name = "\x83\x51\x81\x5b\x83\x80\x1b";  // ゲーム and an escape byte
  const std::string path = image(file, {disk});
  const ToolResult result = run({"--json", path});
  EXPECT_EQ(result.status, 1);
  expectValidJson(result.out);
  std::string shownPath = path;
  if (!underWine())
    shownPath.replace(shownPath.find(file), file.size(), "a\\\\tb\\\\\\\\c\\\"\\\\xff.d88");
  EXPECT_NE(result.out.find("{\"image\":\"" + shownPath + "\",\"standing\""), std::string::npos)
      << result.out;
  for (const std::string& names : {
           // As --tsv writes it, then in JSON; the text escapes all it cannot decode.
           std::string("\"name\":\"A\\\\nB\\\\r\\\\x01\",\"name_text\":\"A\\\\nB\\\\r\\\\x01\""),
           std::string("\"name\":\"\\\\x7f\\\\\\\\\\\\xb1\\\\x83A\","
                       "\"name_text\":\"\\\\x7f\\\\\\\\\xef\xbd\xb1\xe3\x82\xa2\""),
           std::string("\"name\":\"\\\\x8a\\\\xbf\\\\x8e\\\\x9a\","
                       "\"name_text\":\"\xe6\xbc\xa2\xe5\xad\x97\""),
           std::string("\"name\":\"Q\\\"\",\"name_text\":\"Q\\\"\""),
           std::string("\"name\":\"\\\\x83Q\\\\x81[\\\\x83\\\\x80\\\\x1b\","
                       "\"name_text\":\"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0\\\\x1b\""),
       }) {
    EXPECT_NE(result.out.find(names), std::string::npos) << names << "\n" << result.out;
  }
}

TEST_F(LsCliTest, NothingIsWrittenIntoAnImageItLists) {
  if (underWine()) GTEST_SKIP() << "inherited streams show no identity matching the file by name";
  const std::string path = image("x.d88", {toolDisk(kMixedEntries, kTracks)});
  const std::string other = image("other.d88", {toolDisk({{"OK", 2, 1, 2, 2}}, kTracks)});
  const Bytes bytes = readFile(path);
  const std::string link = images.file("link.d88");
  std::filesystem::create_hard_link(path, link);
  const std::string refused = "d88ls: " + path + ": input file is output file\n";
  // As `d88ls x.d88 >>x.d88` and `>>link.d88`, in every form: refused as cat refuses it, before
  // a byte is written.
  for (const std::string& output : {path, link}) {
    for (const std::vector<std::string>& form :
         std::vector<std::vector<std::string>>{{}, {"--tsv"}, {"--json"}, {"--tracks", "-a"}}) {
      RunSetup setup;
      setup.outPath = output;
      setup.outAppended = true;
      std::vector<std::string> args = form;
      args.push_back(path);
      const ToolResult result = runLsWith(args, work.path(), setup);
      EXPECT_EQ(result.status, 2) << output << " " << args.front();
      EXPECT_EQ(result.err, refused) << output << " " << args.front();
      EXPECT_EQ(readFile(path), bytes) << output << " " << args.front();
    }
  }
  // Messages that would go into the image are not written either.
  RunSetup intoErrors;
  intoErrors.errPath = path;
  intoErrors.errAppended = true;
  EXPECT_EQ(runLsWith({"--tsv", path}, work.path(), intoErrors).status, 2);
  EXPECT_EQ(readFile(path), bytes);
  // Beside other images, in either order, the reports of those would go into it: none is
  // listed, and the image stays as it was.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--tsv", other, path}, {"--tsv", path, other}, {other, path, other}}) {
    RunSetup besides;
    besides.outPath = link;
    besides.outAppended = true;
    const ToolResult both = runLsWith(args, work.path(), besides);
    EXPECT_EQ(both.status, 2) << args[1];
    EXPECT_EQ(both.err, refused) << args[1];
    EXPECT_EQ(readFile(path), bytes) << args[1];
    RunSetup errorsBesides;
    errorsBesides.errPath = link;
    errorsBesides.errAppended = true;
    EXPECT_EQ(runLsWith(args, work.path(), errorsBesides).status, 2) << args[1];
    EXPECT_EQ(readFile(path), bytes) << args[1];
  }
}

TEST_F(LsCliTest, UsageErrorsHelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{}, "d88ls: no image given\n" + kUsageTail},
      {{"-x", "a.d88"}, "d88ls: invalid option -- 'x'\n" + kUsageTail},
      {{"--list", "a.d88"}, "d88ls: unrecognized option '--list'\n" + kUsageTail},
      {{"--tsv", "--js", "a.d88"}, "d88ls: --tsv and --json cannot be combined\n" + kUsageTail},
  };
  for (const Case& c : cases) {
    const ToolResult result = run(c.args);
    EXPECT_EQ(result.status, 2) << c.err;
    EXPECT_EQ(result.out, "") << c.err;
    EXPECT_EQ(result.err, c.err);
  }
  const ToolResult help = run({"--help", "missing.d88"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("Usage: d88ls [-a] [-u] [--tsv | --json] [--tracks] IMAGE...\n", 0), 0u);
  EXPECT_NE(help.out.find("\nExit status:\n"), std::string::npos);
  const ToolResult version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "d88ls " D88EXTRACT_VERSION "\n");
}

}  // namespace
}  // namespace d88extract::test
