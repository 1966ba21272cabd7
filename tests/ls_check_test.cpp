// d88ls as a process on what a disk is: files that are no D88 image and the real images that
// still are, disks of other layouts, sectors marked with errors or deleted data, the track
// view, and output that cannot be written. Output compared byte for byte.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "d88ls/run.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/listing_line.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

const std::vector<DirEntry> kFiles = {{"README", 2, 1, 2, 1}, {"GAME", 2, 2, 3, 5}};
const std::string kFilesTsv = "\t0\t1\tREADME\t2\t1\t2\t1\t1024\t1024\tok\tyes\t0\t0\n";

class LsCheckTest : public ::testing::Test {
 protected:
  std::string image(const std::string& name, const Bytes& bytes) {
    const std::string path = images.file(name);
    writeFile(path, bytes);
    return path;
  }
  std::string image(const std::string& name, const std::vector<Disk>& disks) {
    return image(name, buildImage(disks));
  }
  ToolResult run(const std::vector<std::string>& args) {
    return runLs(args, work.path(), {"LC_ALL=C"});
  }
  void TearDown() override { EXPECT_TRUE(work.list().empty()) << "d88ls wrote a file"; }

  ScratchDir images;
  ScratchDir work;
};

// A record of sector (c, h, r, n) in a track of `count`, its 128 << n bytes all r.
SectorRecord sector(uint8_t c, uint8_t h, uint8_t r, uint8_t n, uint16_t count) {
  return sectorRecord(c, h, r, n, count, Bytes(std::size_t{128} << n, r));
}

// A track of `count` sectors of size code n, numbered in the order given.
std::vector<SectorRecord> trackOf(int track, uint8_t n, const std::vector<int>& numbers) {
  std::vector<SectorRecord> records;
  for (const int r : numbers) {
    records.push_back(sector(static_cast<uint8_t>(track / 2), static_cast<uint8_t>(track % 2),
                             static_cast<uint8_t>(r), n, static_cast<uint16_t>(numbers.size())));
  }
  return records;
}

TEST_F(LsCheckTest, ADiskOfAnotherLayoutIsListedAndNamed) {
  // Eight 1,024-byte sectors a track: the directory reads in full from sectors 1 to 5 and its
  // rows are what extraction would do, but the disk is not this layout.
  Disk eight = toolDisk(kFiles, 4);
  for (int t = 0; t < 4; ++t) {
    std::vector<SectorRecord>& records = eight.tracks[t];
    for (int r = 6; r <= 8; ++r) {
      records.push_back(sector(static_cast<uint8_t>(t / 2), static_cast<uint8_t>(t % 2),
                               static_cast<uint8_t>(r), 3, 8));
    }
    for (SectorRecord& record : records) record.sectorCount = 8;
  }
  const std::string eightPath = image("eight.d88", {eight});
  const ToolResult listed = run({eightPath});
  EXPECT_EQ(listed.status, 1);
  EXPECT_EQ(listed.out, eightPath +
                            ": disk 0 of 1, name \"TOOLDISK\", media type 0x00\n"
                            "  README    02 01  02 01  1024  1024  ok\n"
                            "  GAME      02 02  03 05  9216  9216  ok\n"
                            "2 files, 10240 bytes, 10240 readable: 2 ok, 0 damaged, 0 short, "
                            "0 unreadable, 0 empty, 0 refused names\n");
  EXPECT_EQ(listed.err, "d88ls: " + eightPath +
                            ": disk 0: not this layout: track 1 holds 8 sectors of 1024 bytes\n");

  // Sixteen 256-byte sectors: the directory reads nothing, and the verdict says why in place
  // of "read only 0 of 5120 bytes".
  Disk small = toolDisk(kFiles, 4);
  small.tracks[kDirectoryTrack] =
      trackOf(1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const std::string smallPath = image("small.d88", {small});
  const ToolResult tsv = run({"--tsv", smallPath});
  EXPECT_EQ(tsv.status, 1);
  EXPECT_EQ(tsv.out, kTsvHeader);
  EXPECT_EQ(tsv.err, "d88ls: " + smallPath +
                         ": disk 0: not this layout: track 1 holds 16 sectors of 256 bytes\n");

  // This layout's five sectors with no data: the directory message stays, with no verdict.
  Disk hollow = toolDisk(kFiles, 4);
  for (SectorRecord& record : hollow.tracks[kDirectoryTrack]) record.data.clear();
  const std::string hollowPath = image("hollow.d88", {hollow});
  EXPECT_EQ(run({"--tsv", hollowPath}).err,
            "d88ls: " + hollowPath + ": disk 0: the directory track read only 0 of 5120 bytes\n");
}

TEST_F(LsCheckTest, NoDirectoryTrackAndUnformattedDisks) {
  Disk noTrack1 = toolDisk(kFiles, 4);
  noTrack1.tracks.erase(kDirectoryTrack);
  Disk blank;
  blank.name = "BLANK";
  Disk second = toolDisk(kFiles, 4);
  const std::string path = image("three.d88", {second, noTrack1, blank});
  const ToolResult result = run({"-a", "--tsv", path});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, kTsvHeader + path + kFilesTsv + path +
                            "\t0\t2\tGAME\t2\t2\t3\t5\t9216\t9216\tok\tyes\t0\t0\n");
  EXPECT_EQ(result.err, "d88ls: " + path + ": disk 1: not this layout: track 1 holds no sector\n" +
                            "d88ls: " + path + ": disk 2: unformatted: no track holds a sector\n");
  // Disk 0 alone is good.
  EXPECT_EQ(run({path}).status, 0);
}

TEST_F(LsCheckTest, NotAD88Image) {
  const Bytes good = buildImage({toolDisk(kFiles, 4)});
  Disk media = toolDisk(kFiles, 4);
  media.mediaType = 0x50;
  Disk protect = toolDisk(kFiles, 4);
  protect.writeProtect = 0x01;
  Disk size = toolDisk(kFiles, 4);
  size.diskSizeField = 687;
  // What a gzip file starts with, and whatever follows.
  Bytes gzip = {0x1f, 0x8b, 0x08, 0x08, 0x5e, 0x9a, 0x21, 0x63, 0x00, 0x03};
  for (int i = 0; gzip.size() < 1000; ++i) gzip.push_back(static_cast<uint8_t>(i * 37 + 11));
  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"media.d88", buildImage({media, toolDisk(kFiles, 4)})},
      {"protect.d88", buildImage({protect})},
      {"size.d88", buildImage({size})},
      {"archive.d88.gz", gzip},
  };
  const std::string goodPath = image("good.d88", good);
  for (const auto& [name, bytes] : cases) {
    const std::string path = image(name, bytes);
    const std::string message =
        "d88ls: " + path + ": not a D88 image" +
        (name == "archive.d88.gz" ? " (gzip-compressed: decompress it first)" : "") + "\n";
    const ToolResult human = run({"-a", path});
    EXPECT_EQ(human.status, 1) << name;
    EXPECT_EQ(human.out, "") << name;
    EXPECT_EQ(human.err, message) << name;
    // The header line stands, and the next image is checked.
    const ToolResult tsv = run({"--tsv", path, goodPath});
    EXPECT_EQ(tsv.status, 1) << name;
    EXPECT_EQ(tsv.out, kTsvHeader + goodPath + kFilesTsv + goodPath +
                           "\t0\t2\tGAME\t2\t2\t3\t5\t9216\t9216\tok\tyes\t0\t0\n")
        << name;
    EXPECT_EQ(tsv.err, message) << name;
    const ToolResult tracks = run({"--tracks", "--tsv", path});
    EXPECT_EQ(tracks.out, kTrackTsvHeader) << name;
    EXPECT_EQ(tracks.err, message) << name;
  }
}

TEST_F(LsCheckTest, RealImagesThatVaryAreStillD88Images) {
  struct Case {
    std::string what;
    Bytes bytes;
    std::string err;      // after "d88ls: PATH: "; empty for none
    bool listed = false;  // its files are listed all the same
  };
  std::vector<Case> cases;
  // A track table of 160 entries: the first track at 0x2A0, inside the 688 bytes.
  Disk shortTable = toolDisk(kFiles, 4);
  shortTable.trackTableEntries = 160;
  cases.push_back({"a 160-entry track table", buildImage({shortTable}), ""});
  // A name of 17 bytes, running into the reserved bytes.
  Disk longName = toolDisk(kFiles, 4);
  longName.name = "ABCDEFGHIJKLMNOP";
  longName.headerBytes[16] = 'Q';
  longName.headerBytes[17] = 'R';
  cases.push_back({"a 17-byte name", buildImage({longName}), ""});
  // A disk size past the end of a file cut inside its last track, which no file reads: told,
  // and every file is ok.
  Bytes truncated = buildImage({toolDisk(kFiles, 6)});
  truncated.resize(truncated.size() - 3000);
  cases.push_back({"a truncated file", truncated,
                   "disk 0: the image ends 3000 bytes before the disk's end", true});
  Bytes trailing = buildImage({toolDisk(kFiles, 4)});
  trailing.push_back(0x1A);
  cases.push_back({"a byte after the last disk", trailing, ""});
  Disk protect = toolDisk(kFiles, 4);
  protect.writeProtect = 0x10;
  cases.push_back({"write-protected", buildImage({protect}), ""});
  // Media type 0x00 (2D) on a disk of 2HD geometry: 77 cylinders, two heads, eight 1,024-byte
  // sectors a track. A D88 image, of another layout.
  Disk wide;
  wide.name = "WIDE";
  for (int t = 0; t < 154; ++t) wide.tracks[t] = trackOf(t, 3, {1, 2, 3, 4, 5, 6, 7, 8});
  cases.push_back({"media 0x00 on 2HD", buildImage({wide}),
                   "disk 0: not this layout: track 1 holds 8 sectors of 1024 bytes"});
  for (const Case& c : cases) {
    const std::string path = image("variant.d88", c.bytes);
    const ToolResult result = run({"--tsv", path});
    EXPECT_EQ(result.err, c.err.empty() ? "" : "d88ls: " + path + ": " + c.err + "\n") << c.what;
    EXPECT_EQ(result.status, c.err.empty() ? 0 : 1) << c.what;
    if (c.err.empty() || c.listed) {
      EXPECT_EQ(result.out, kTsvHeader + path + kFilesTsv + path +
                                "\t0\t2\tGAME\t2\t2\t3\t5\t9216\t9216\tok\tyes\t0\t0\n")
          << c.what;
    }
  }
}

TEST_F(LsCheckTest, DamagedAndDeletedDataSectors) {
  Disk disk = toolDisk({{"CLEAN", 2, 1, 2, 1},
                        {"BROKEN", 2, 1, 2, 3},
                        {"ERASED", 2, 4, 2, 4},
                        {"CUT", 3, 4, 4, 1},
                        {"CTRL10", 3, 1, 3, 1}},
                       4);
  disk.tracks[2][1].status = 0xB0;  // a data CRC error
  disk.tracks[2][2].status = 0xA0;
  disk.tracks[2][3].deletedMark = 0x01;
  disk.tracks[2][3].status = 0x10;  // what a controller reports for deleted data
  disk.tracks[3][4].status = 0xB0;  // in CUT, which runs on into a track the disk lacks
  disk.tracks[3][0].status = 0x10;  // no mark, no error
  const std::string path = image("marks.d88", {disk});
  const ToolResult human = run({path});
  EXPECT_EQ(human.status, 1);
  EXPECT_EQ(human.err, "");
  EXPECT_EQ(human.out, path +
                           ": disk 0 of 1, name \"TOOLDISK\", media type 0x00\n"
                           "  CLEAN     02 01  02 01  1024  1024  ok\n"
                           "  BROKEN    02 01  02 03  3072  3072  damaged, 2 sectors with errors\n"
                           "  ERASED    02 04  02 04  1024  1024  ok, 1 deleted-data sector\n"
                           "  CUT       03 04  04 01  3072  2048  short, 1 sector with errors\n"
                           "  CTRL10    03 01  03 01  1024  1024  ok\n"
                           "5 files, 9216 bytes, 8192 readable: 3 ok, 1 damaged, 1 short, "
                           "0 unreadable, 0 empty, 0 refused names\n");
  const ToolResult tsv = run({"--tsv", path});
  EXPECT_EQ(tsv.status, 1);
  EXPECT_EQ(tsv.out, kTsvHeader + path + "\t0\t1\tCLEAN\t2\t1\t2\t1\t1024\t1024\tok\tyes\t0\t0\n" +
                         path + "\t0\t2\tBROKEN\t2\t1\t2\t3\t3072\t3072\tdamaged\tyes\t2\t0\n" +
                         path + "\t0\t3\tERASED\t2\t4\t2\t4\t1024\t1024\tok\tyes\t0\t1\n" + path +
                         "\t0\t4\tCUT\t3\t4\t4\t1\t3072\t2048\tshort\tyes\t1\t0\n" + path +
                         "\t0\t5\tCTRL10\t3\t1\t3\t1\t1024\t1024\tok\tyes\t0\t0\n");

  // Deleted data alone, and an error on a sector no file reads, leave the disk good.
  Disk deleted = toolDisk({{"ERASED", 2, 4, 2, 5}, {"PLAIN", 3, 1, 3, 1}}, 4);
  deleted.tracks[2][3].deletedMark = 0x01;
  deleted.tracks[2][4].deletedMark = 0x01;
  deleted.tracks[3][1].status = 0xB0;
  const std::string deletedPath = image("deleted.d88", {deleted});
  const ToolResult good = run({deletedPath});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.out, deletedPath +
                          ": disk 0 of 1, name \"TOOLDISK\", media type 0x00\n"
                          "  ERASED    02 04  02 05  2048  2048  ok, 2 deleted-data sectors\n"
                          "  PLAIN     03 01  03 01  1024  1024  ok\n"
                          "2 files, 3072 bytes, 3072 readable: 2 ok, 0 damaged, 0 short, "
                          "0 unreadable, 0 empty, 0 refused names\n");
}

TEST_F(LsCheckTest, TracksShowsEachUsableTrack) {
  Disk disk = toolDisk(kFiles, 4);
  // Track 2: sixteen 256-byte sectors, interleaved, one with an error and one deleted.
  disk.tracks[2] = trackOf(2, 1, {1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 8, 16});
  disk.tracks[2][5].status = 0xB0;
  disk.tracks[2][6].deletedMark = 0x01;
  // Track 3: runs of two sizes, numbers that do not count up by one.
  disk.tracks[3] = {sector(1, 1, 1, 3, 4), sector(1, 1, 2, 3, 4), sector(1, 1, 7, 1, 4),
                    sector(1, 1, 3, 1, 4)};
  const uint32_t size = static_cast<uint32_t>(disk.build().size());
  disk.trackOffsetOverrides[9] = size;  // usable, at the end of the file: no record
  const std::string path = image("tracks.d88", {disk});

  const ToolResult tsv = run({"--tracks", "--tsv", path});
  EXPECT_EQ(tsv.status, 1);
  EXPECT_EQ(tsv.err, "");
  EXPECT_EQ(tsv.out, kTrackTsvHeader + path +
                         "\t0\t0\t688\t5\t0.0.1.3,0.0.2.3,0.0.3.3,0.0.4.3,0.0.5.3\t0\t0\n" + path +
                         "\t0\t1\t5888\t5\t0.1.1.3,0.1.2.3,0.1.3.3,0.1.4.3,0.1.5.3\t0\t0\n" + path +
                         "\t0\t2\t11088\t16\t1.0.1.1,1.0.9.1,1.0.2.1,1.0.10.1,1.0.3.1,1.0.11.1,"
                         "1.0.4.1,1.0.12.1,1.0.5.1,1.0.13.1,1.0.6.1,1.0.14.1,1.0.7.1,1.0.15.1,"
                         "1.0.8.1,1.0.16.1\t1\t1\n" +
                         path + "\t0\t3\t15440\t4\t1.1.1.3,1.1.2.3,1.1.7.1,1.1.3.1\t0\t0\n" + path +
                         "\t0\t9\t" + std::to_string(size) + "\t0\t\t0\t0\n");

  const ToolResult human = run({"--tracks", path});
  EXPECT_EQ(human.status, 1);
  EXPECT_EQ(human.out, path +
                           ": disk 0 of 1, name \"TOOLDISK\", media type 0x00\n"
                           "    0  0x02b0  C0 H0  5 x 1024  R 1-5\n"
                           "    1  0x1700  C0 H1  5 x 1024  R 1-5\n"
                           "    2  0x2b50  C1 H0  16 x 256  R 1-16 interleaved, 1 sector with "
                           "errors, 1 deleted-data sector\n"
                           "    3  0x3c50  C1 H1  2 x 1024  R 1-2; C1 H1  2 x 256  R 7,3\n"
                           "    9  0x4690  no sector\n"
                           "5 tracks, 30 sectors: 1 sector with errors, 1 deleted-data sector\n");

  // A clean disk of this layout: status 0; another layout: its verdict.
  const std::string clean = image("clean.d88", {toolDisk(kFiles, 2)});
  const ToolResult good = run({"--tracks", clean});
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.err, "");
  EXPECT_EQ(good.out, clean +
                          ": disk 0 of 1, name \"TOOLDISK\", media type 0x00\n"
                          "    0  0x02b0  C0 H0  5 x 1024  R 1-5\n"
                          "    1  0x1700  C0 H1  5 x 1024  R 1-5\n"
                          "2 tracks, 10 sectors: 0 sectors with errors, 0 deleted-data sectors\n");
  Disk other = toolDisk(kFiles, 2);
  other.tracks[kDirectoryTrack] = trackOf(1, 1, {1, 2});
  const std::string otherPath = image("other.d88", {other});
  const ToolResult verdict = run({"--tracks", "--tsv", otherPath});
  EXPECT_EQ(verdict.status, 1);
  EXPECT_EQ(verdict.err, "d88ls: " + otherPath +
                             ": disk 0: not this layout: track 1 holds 2 sectors of 256 bytes\n");
}

TEST_F(LsCheckTest, TracksCutsAWalkThatDoesNotEnd) {
  // Records of 16 bytes whose count of 0 never ends the walk: the view takes 4,096 of them.
  Disk chain = toolDisk(kFiles, 2);
  std::vector<SectorRecord>& track = chain.tracks[0];
  track.clear();
  for (int i = 0; i < 5000; ++i) track.push_back(sector(0, 0, static_cast<uint8_t>(i % 3), 0, 0));
  for (SectorRecord& record : track) record.data.clear();
  const std::string path = image("chain.d88", {chain});
  const ToolResult human = run({"--tracks", path});
  EXPECT_EQ(human.status, 0);
  const std::size_t row = human.out.find("\n    0  0x002b0  C0 H0  4096 x 128  R 0,1,2,0,");
  ASSERT_NE(row, std::string::npos) << human.out.substr(0, 200);
  EXPECT_NE(human.out.find(",2,0; more records, not read\n    1  ", row), std::string::npos);
  const ToolResult tsv = run({"--tracks", "--tsv", path});
  EXPECT_NE(tsv.out.find("\t0\t0\t688\t4096\t0.0.0.0,0.0.1.0,"), std::string::npos);
}

TEST_F(LsCheckTest, AnImageFromAPipe) {
  if (underWine()) GTEST_SKIP() << "a pipe as the image is a POSIX case";
  // Read whole into memory, it is checked as a file is: its header, and its tracks' offsets.
  Disk media = toolDisk(kFiles, 2);
  media.mediaType = 0x50;
  Disk protect = toolDisk(kFiles, 2);
  protect.writeProtect = 0x01;
  RunSetup setup;
  setup.inFromPipe = true;
  for (const Disk& disk : {media, protect}) {
    setup.inBytes = buildImage({disk});
    const ToolResult refused = runLsWith({"/dev/stdin"}, work.path(), setup);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "d88ls: /dev/stdin: not a D88 image\n");
  }

  setup.inBytes = buildImage({toolDisk(kFiles, 2)});
  const ToolResult tracks = runLsWith({"--tracks", "--tsv", "/dev/stdin"}, work.path(), setup);
  EXPECT_EQ(tracks.status, 0);
  EXPECT_EQ(tracks.out,
            kTrackTsvHeader +
                "/dev/stdin\t0\t0\t688\t5\t0.0.1.3,0.0.2.3,0.0.3.3,0.0.4.3,0.0.5.3\t0\t0\n"
                "/dev/stdin\t0\t1\t5888\t5\t0.1.1.3,0.1.2.3,0.1.3.3,0.1.4.3,0.1.5.3\t0\t0\n");
}

TEST_F(LsCheckTest, LostOutputIsAFailure) {
  if (underWine()) GTEST_SKIP() << "/dev/full is a Linux device";
  const std::string path = image("good.d88", {toolDisk(kFiles, 4)});
  RunSetup setup;
  setup.outToFullDevice = true;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {path}, {"--tsv", path}, {"--tracks", path}, {"--help"}}) {
    const ToolResult result = runLsWith(args, work.path(), setup);
    EXPECT_EQ(result.status, 2) << args[0];
    EXPECT_EQ(result.err, "d88ls: write error: No space left on device\n") << args[0];
  }
}

TEST_F(LsCheckTest, LostMessagesAreAFailure) {
  if (underWine()) GTEST_SKIP() << "/dev/full is a Linux device";
  Disk cut = toolDisk(kFiles, 4);
  cut.tracks[kDirectoryTrack].resize(2);  // a message: the directory read only in part
  const std::string cutPath = image("cut.d88", {cut});
  const std::string good = image("good.d88", {toolDisk(kFiles, 4)});
  RunSetup setup;
  setup.errPath = "/dev/full";
  // The status of lost output, over the fault the lost message told.
  const ToolResult lost = runLsWith({"--tsv", cutPath}, work.path(), setup);
  EXPECT_EQ(lost.status, 2);
  EXPECT_NE(lost.out, "");
  // A run that says nothing loses nothing.
  const ToolResult quiet = runLsWith({"--json", good}, work.path(), setup);
  EXPECT_EQ(quiet.status, 0);
  EXPECT_NE(quiet.out, "");
}

using LsOutputTest = InProcessTest;

TEST_F(LsOutputTest, AStreamThatCannotBeWrittenIsReported) {
  ScratchDir dir;
  const std::string path = dir.file("good.d88");
  writeFile(path, buildImage({toolDisk(kFiles, 4)}));
  const std::string errPath = dir.file("err");
  std::FILE* readOnly = std::fopen(path.c_str(), "rb");  // every write to it fails
  std::FILE* err = std::fopen(errPath.c_str(), "wb");
  ASSERT_NE(readOnly, nullptr);
  ASSERT_NE(err, nullptr);
  auto lister = std::make_unique<Lister>();
  std::string program = "d88ls";
  std::string image = path;
  char* argv[] = {program.data(), image.data(), nullptr};
  EXPECT_EQ(lister->run(2, argv, readOnly, err, false), kLsUsageOrOpen);
  EXPECT_TRUE(lister->outputFailed());
  std::fclose(readOnly);
  std::fclose(err);
  const Bytes said = readFile(errPath);
  EXPECT_EQ(std::string(said.begin(), said.end()), "d88ls: write error: Bad file descriptor\n");

  // The same run to a stream that takes it: no failure.
  const std::string outPath = dir.file("out");
  std::FILE* out = std::fopen(outPath.c_str(), "wb");
  err = std::fopen(errPath.c_str(), "wb");
  EXPECT_EQ(lister->run(2, argv, out, err, false), kLsAllGood);
  EXPECT_FALSE(lister->outputFailed());
  std::fclose(out);
  std::fclose(err);
  EXPECT_TRUE(readFile(errPath).empty());
  EXPECT_FALSE(readFile(outPath).empty());
}

}  // namespace
}  // namespace d88extract::test
