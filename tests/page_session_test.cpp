// The page's session on its own, natively: the data it hands the page's script (d88ls's JSON
// document and what the page shows beside it), each entry's bytes as a download holds them,
// and the zip of every file extraction writes.

#include "web/page_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "d88ls/run.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/zip_reader.h"

namespace d88extract::test {
namespace {

using PageSessionTest = InProcessTest;

constexpr int kSmallDiskTracks = 10;
const std::string kSoftSjis = "\x83\x5C\x83\x74\x83\x67";              // ソフト
const std::string kSoftUtf8 = "\xE3\x82\xBD\xE3\x83\x95\xE3\x83\x88";  // the same in UTF-8
const std::string kNoSjis = "\x81\x58\xFD";  // 0xFD starts no Shift_JIS character

// A disk of every kind of entry the page shows: names that need escaping in JSON, one that is
// not written, Shift_JIS and bytes that are none, a short, an unreadable and an empty file.
Disk everyKind() {
  Disk disk = toolDisk(
      {
          {"README", 2, 1, 2, 1},
          {"A\"B\\", 2, 2, 2, 3},  // '\\' is not written
          {"\x01X", 2, 4, 2, 4},
          {kSoftSjis, 3, 1, 3, 2},  // not written as it is (its 0x5C), but converted it is
          {kNoSjis, 3, 3, 3, 3},
          {"HALF", 9, 4, 10, 2},  // short: the disk ends with track 9
          {"GONE", 70, 1, 70, 1},
          {"NONE", 5, 3, 5, 1},  // empty: ends before it starts
      },
      kSmallDiskTracks);
  disk.name = "Q\"D";
  disk.mediaType = 0x10;
  return disk;
}

Disk secondDisk() {
  Disk disk = toolDisk(
      {
          {"README", 2, 1, 2, 2},
          {"DUP", 2, 3, 2, 3},
          {"DUP", 3, 1, 3, 2},    // the later entry of one name wins
          {"DUP", 70, 1, 70, 1},  // but not one that reads nothing
      },
      kSmallDiskTracks);
  disk.name = "SECOND";
  return disk;
}

// The session is about 400 KiB, so each test keeps its own on the heap.
std::unique_ptr<PageSession> session() { return std::make_unique<PageSession>(); }

std::string load(PageSession& page, const Bytes& image) {
  return page.load("image.d88", image.data(), image.size());
}

std::vector<ZipFile> unzip(const std::vector<uint8_t>& zip) {
  std::vector<ZipFile> files;
  std::string fault;
  EXPECT_TRUE(readZip(zip, &files, &fault)) << fault;
  return files;
}

// The page's data split in two: the report's document, and what follows it.
struct PageData {
  std::string report;
  std::string rest;
};

PageData split(const std::string& data) {
  const std::string head = "{\"report\":";
  const std::string after = "}\n,\"messages\":";
  const std::size_t end = data.find(after);
  EXPECT_EQ(data.compare(0, head.size(), head), 0) << data;
  EXPECT_NE(end, std::string::npos) << data;
  if (end == std::string::npos) return {};
  return {data.substr(head.size(), end + 2 - head.size()), data.substr(end + 2)};
}

// What `d88ls --json -a` prints for the image at path: its own run, in this process.
std::string d88lsJson(const ScratchDir& dir, const std::string& path) {
  const std::string outPath = dir.file("d88ls.out");
  std::FILE* out = std::fopen(outPath.c_str(), "wb");
  std::FILE* err = std::fopen(dir.file("d88ls.err").c_str(), "wb");
  EXPECT_NE(out, nullptr);
  EXPECT_NE(err, nullptr);
  if (out == nullptr || err == nullptr) return "";
  std::string program = "d88ls";
  std::string json = "--json";
  std::string all = "-a";
  std::string image = path;
  char* argv[] = {program.data(), json.data(), all.data(), image.data(), nullptr};
  const auto lister = std::make_unique<Lister>();
  lister->run(4, argv, out, err, true);
  std::fclose(out);
  std::fclose(err);
  const Bytes printed = readFile(outPath);
  return std::string(printed.begin(), printed.end());
}

// The report is d88ls's own document, of a run on a file of the same name and bytes.
TEST_F(PageSessionTest, TheReportIsD88lsJsonDocument) {
  ScratchDir dir;
  Disk other = toolDisk({{"README", 2, 1, 2, 1}}, kSmallDiskTracks);
  other.tracks[1].resize(3);  // track 1 holds three of its five sectors, and says so
  for (SectorRecord& record : other.tracks[1]) record.sectorCount = 3;
  other.mediaType = 0x55;  // a media type no writer gives, past the first disk
  const struct {
    const char* name;
    Bytes bytes;
  } images[] = {
      {"good.d88", buildImage({toolDisk({{"README", 2, 1, 2, 2}}, kSmallDiskTracks)})},
      {"every kind.d88", buildImage({everyKind()})},
      {"two\tdisks.d88", buildImage({secondDisk(), other})},
      {"no-image.d88", Bytes(kDiskHeaderSize + 100, 0xFF)},  // write-protect byte 0xFF
      {"empty.d88", Bytes()},
  };
  const auto page = session();
  for (const auto& image : images) {
    const std::string path = dir.file(image.name);
    writeFile(path, image.bytes);
    const std::string want = d88lsJson(dir, path);
    ASSERT_FALSE(want.empty()) << image.name;
    EXPECT_EQ(split(page->load(path, image.bytes.data(), image.bytes.size())).report, want)
        << image.name;
  }
}

TEST_F(PageSessionTest, AGoodDisksMessagesSummaryAndNames) {
  const auto page = session();
  const PageData data =
      split(load(*page, buildImage({toolDisk({{"README", 2, 1, 2, 2}}, kSmallDiskTracks)})));
  EXPECT_NE(data.report.find("\"status\":0}"), std::string::npos) << data.report;
  EXPECT_EQ(data.rest,
            ",\"messages\":[],\"disks\":[{\"media_type_name\":\"2D\",\"summary\":\"1 file, "
            "2048 bytes, 2048 readable: 1 ok, 0 damaged, 0 short, 0 unreadable, 0 empty, 0 "
            "refused names\",\"files\":[\"README\"]}]}");
}

TEST_F(PageSessionTest, EveryKindOfEntrysSavedName) {
  const auto page = session();
  const PageData data = split(load(*page, buildImage({everyKind()})));
  EXPECT_NE(data.report.find("\"status\":1}"), std::string::npos) << data.report;
  // Converted from Shift_JIS as written; bytes that are none escaped as shown; in JSON.
  EXPECT_EQ(data.rest,
            ",\"messages\":[],\"disks\":[{\"media_type_name\":\"2DD\",\"summary\":\"8 files, "
            "12288 bytes, 9216 readable: 5 ok, 0 damaged, 1 short, 1 unreadable, 1 empty, 2 "
            "refused names\",\"files\":[\"README\",\"A\\\"B\\\\\",\"\\u0001X\",\"" +
                kSoftUtf8 + "\",\"\\\\x81X\\\\xfd\",\"HALF\",\"GONE\",\"NONE\"]}]}");
}

TEST_F(PageSessionTest, TheMessagesInD88lsWordsWithTheirDisks) {
  const auto page = session();
  EXPECT_EQ(split(load(*page, Bytes(kDiskHeaderSize + 100, 0xFF))).rest,
            ",\"messages\":[{\"disk\":-1,\"text\":\"not a D88 image\"}],\"disks\":[]}");
  EXPECT_EQ(split(load(*page, Bytes())).rest,
            ",\"messages\":[{\"disk\":-1,\"text\":\"no disk in the image\"}],\"disks\":[]}");

  Disk other = toolDisk({{"README", 2, 1, 2, 1}}, kSmallDiskTracks);
  other.tracks[1].resize(3);
  for (SectorRecord& record : other.tracks[1]) record.sectorCount = 3;
  other.mediaType = 0x55;  // a media type no writer gives, past the first disk: no name
  EXPECT_EQ(split(load(*page, buildImage({secondDisk(), other}))).rest,
            ",\"messages\":[{\"disk\":1,\"text\":\"disk 1: not this layout: track 1 holds 3 "
            "sectors of 1024 bytes\"},{\"disk\":1,\"text\":\"disk 1: the directory track read "
            "only 3072 of 5120 bytes\"}],\"disks\":[{\"media_type_name\":\"2D\",\"summary\":"
            "\"4 files, 6144 bytes, 5120 readable: 3 ok, 0 damaged, 0 short, 1 unreadable, 0 "
            "empty, 0 refused names\",\"files\":[\"README\",\"DUP\",\"DUP\",\"DUP\"]},"
            "{\"media_type_name\":\"\",\"summary\":\"1 file, 1024 bytes, 1024 readable: 1 ok, "
            "0 damaged, 0 short, 0 unreadable, 0 empty, 0 refused names\",\"files\":"
            "[\"README\"]}]}");
}

// An image cut short says by how much, on the disk it cuts, as d88ls says it; the file that reads
// in full stays ok. The disk: its header, then ten tracks of five records of 16 + 1,024 bytes;
// README is sectors 1 and 2 of track 2.
TEST_F(PageSessionTest, ACutImageSaysByHowMuch) {
  constexpr std::size_t kRecord = kSectorHeaderSize + kSectorSize;
  constexpr std::size_t kTrack = kSectorsPerTrack * kRecord;
  const Bytes whole = buildImage({toolDisk({{"README", 2, 1, 2, 2}}, kSmallDiskTracks)});
  ASSERT_EQ(whole.size(), kDiskHeaderSize + kSmallDiskTracks * kTrack);
  const std::size_t trackTwo = kDiskHeaderSize + 2 * kTrack;
  struct Case {
    std::size_t length;
    std::string readable;  // of the summary
    std::string counts;
  };
  const std::vector<Case> cases = {
      {whole.size() - 1, "2048 readable", "1 ok, 0 damaged, 0 short, 0 unreadable"},
      {trackTwo + kRecord + 100, "1024 readable", "0 ok, 0 damaged, 1 short, 0 unreadable"},
      {trackTwo, "0 readable", "0 ok, 0 damaged, 0 short, 1 unreadable"},
  };
  ScratchDir dir;
  const auto page = session();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.length));
    const std::string path = dir.file("cut.d88");
    writeFile(path, cut);
    const PageData data = split(page->load(path, cut.data(), cut.size()));
    EXPECT_EQ(data.rest, ",\"messages\":[{\"disk\":0,\"text\":\"disk 0: the image ends " +
                             std::to_string(whole.size() - c.length) +
                             (whole.size() - c.length == 1 ? " byte" : " bytes") +
                             " before the disk's end\"}],\"disks\":[{\"media_type_name\":\"2D\","
                             "\"summary\":\"1 file, 2048 bytes, " +
                             c.readable + ": " + c.counts +
                             ", 0 empty, 0 refused names\",\"files\":[\"README\"]}]}");
    // The report is d88ls's.
    EXPECT_EQ(data.report, d88lsJson(dir, path));
  }
}

TEST_F(PageSessionTest, AnEntrysBytesAsExtractionReadsThem) {
  const auto page = session();
  std::vector<uint8_t> out = {1, 2, 3};
  EXPECT_FALSE(page->readEntry(0, 1, &out)) << "no image loaded yet";
  EXPECT_TRUE(out.empty());

  const Disk disk = everyKind();
  load(*page, buildImage({disk}));
  ASSERT_TRUE(page->readEntry(0, 1, &out));
  EXPECT_EQ(out, sectorRun(disk, 2, 1, 1));
  ASSERT_TRUE(page->readEntry(0, 2, &out)) << "a name that is not written still saves";
  EXPECT_EQ(out, sectorRun(disk, 2, 2, 2));
  ASSERT_TRUE(page->readEntry(0, 6, &out)) << "a short file as far as it reads";
  EXPECT_EQ(out, sectorRun(disk, 9, 4, 3));
  EXPECT_EQ(out.size(), 2048u);
  // Slot 4 after slot 6: each read starts afresh.
  ASSERT_TRUE(page->readEntry(0, 4, &out));
  EXPECT_EQ(out, sectorRun(disk, 3, 1, 2));

  const struct {
    int32_t disk;
    int32_t slot;
  } none[] = {{0, 7}, {0, 8}, {0, 9}, {0, 0}, {0, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : none) {
    out.assign(5, 0xAA);
    EXPECT_FALSE(page->readEntry(c.disk, c.slot, &out)) << c.disk << " " << c.slot;
    EXPECT_TRUE(out.empty()) << c.disk << " " << c.slot;
  }

  // The next image replaces the last: its entries, not the last one's.
  load(*page, Bytes(kDiskHeaderSize + 100, 0xFF));
  EXPECT_FALSE(page->readEntry(0, 1, &out));
  load(*page, buildImage({secondDisk()}));
  ASSERT_TRUE(page->readEntry(0, 1, &out));
  EXPECT_EQ(out, sectorRun(secondDisk(), 2, 1, 2));
}

TEST_F(PageSessionTest, OneDisksZipHoldsTheWrittenFilesAtItsRoot) {
  const auto page = session();
  const Disk disk = everyKind();
  load(*page, buildImage({disk}));
  const std::vector<ZipFile> files = unzip(page->zipAll());
  ASSERT_EQ(files.size(), 5u);
  const struct {
    std::string name;
    bool utf8;
    Bytes data;
  } want[] = {
      {"README", true, sectorRun(disk, 2, 1, 1)},  {"\x01X", true, sectorRun(disk, 2, 4, 1)},
      {kSoftUtf8, true, sectorRun(disk, 3, 1, 2)}, {kNoSjis, false, sectorRun(disk, 3, 3, 1)},
      {"HALF", true, sectorRun(disk, 9, 4, 3)},
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].name, want[i].name) << i;
    EXPECT_EQ(files[i].flags == kZipUtf8Flag, want[i].utf8) << i;
    EXPECT_EQ(files[i].data, want[i].data) << i;
  }
}

TEST_F(PageSessionTest, DisksZipInFoldersTheLaterEntryOfANameWinning) {
  const auto page = session();
  const Disk first = toolDisk({{"README", 2, 1, 2, 1}, {"A:B", 2, 2, 2, 2}}, kSmallDiskTracks);
  const Disk second = secondDisk();
  load(*page, buildImage({first, second}));
  const std::vector<ZipFile> files = unzip(page->zipAll());
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].name, "disk-0/README");
  EXPECT_EQ(files[0].data, sectorRun(first, 2, 1, 1));
  EXPECT_EQ(files[1].name, "disk-1/README");
  EXPECT_EQ(files[1].data, sectorRun(second, 2, 1, 2));
  EXPECT_EQ(files[2].name, "disk-1/DUP");
  EXPECT_EQ(files[2].data, sectorRun(second, 3, 1, 2));

  // An image with no file to write: an empty zip.
  load(*page, Bytes());
  EXPECT_EQ(page->zipAll().size(), kZipEndSize);
  EXPECT_TRUE(unzip(page->zipAll()).empty());
}

}  // namespace
}  // namespace d88extract::test
