// The page's session on its own, natively: the data it hands the page's script (d88ls's JSON
// document and what the page shows beside it: messages with their codes, verdicts, saves,
// maps, the zip's figures), each entry's bytes as a download holds them, its preview, and the
// zip of every save, a file at a time.

#include "web/page_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/hex_lines.h"
#include "core/layout.h"
#include "core/sector_marks.h"
#include "core/track_view.h"
#include "d88get/run.h"
#include "d88ls/run.h"
#include "image/d88_format.h"
#include "tests/support/hostile_images.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/json_value.h"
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

// The page's data read back; the report's document beside it, as printed.
struct PageData {
  JsonValue data;
  std::string report;  // the report's document, byte for byte
};

PageData parse(const std::string& text) {
  PageData out;
  std::string why;
  EXPECT_TRUE(parseJson(text, &out.data, &why)) << why << "\n" << text;
  const std::string head = "{\"report\":";
  const std::size_t end = text.find("}\n,\"messages\":");
  EXPECT_EQ(text.compare(0, head.size(), head), 0);
  if (end != std::string::npos) out.report = text.substr(head.size(), end + 2 - head.size());
  return out;
}

// Runs one of the programs' run objects on args in this process: standard output and error.
struct Ran {
  int status;
  std::string out;
  std::string err;
};

template <typename Program>
Ran runProgram(const ScratchDir& dir, const char* name, std::vector<std::string> args) {
  const std::string outPath = dir.file(std::string(name) + ".out");
  const std::string errPath = dir.file(std::string(name) + ".err");
  std::FILE* out = std::fopen(outPath.c_str(), "wb");
  std::FILE* err = std::fopen(errPath.c_str(), "wb");
  EXPECT_NE(out, nullptr);
  EXPECT_NE(err, nullptr);
  if (out == nullptr || err == nullptr) return {-1, "", ""};
  args.insert(args.begin(), name);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const auto program = std::make_unique<Program>();
  const int status = program->run(static_cast<int>(args.size()), argv.data(), out, err, true);
  std::fclose(out);
  std::fclose(err);
  const Bytes printed = readFile(outPath);
  const Bytes said = readFile(errPath);
  return {status, std::string(printed.begin(), printed.end()),
          std::string(said.begin(), said.end())};
}

// What `d88ls --json -a -u` prints for the image at path: its own run, in this process.
std::string d88lsJson(const ScratchDir& dir, const std::string& path) {
  return runProgram<Lister>(dir, "d88ls", {"--json", "-a", "-u", path}).out;
}

// The messages' codes and args, each "CODE ARGS" with ARGS as JSON.
std::vector<std::string> codes(const JsonValue& messages) {
  std::vector<std::string> out;
  for (const JsonValue& message : messages.items) {
    std::string args;
    for (const auto& member : message["args"].members) {
      const JsonValue& value = member.second;
      args += " " + member.first + "=";
      if (value.kind == JsonValue::Kind::kArray) {
        for (const JsonValue& item : value.items) args += item.text + ";";
      } else if (value.kind == JsonValue::Kind::kBool) {
        args += value.flag ? "true" : "false";
      } else {
        args += value.text;
      }
    }
    out.push_back(message["code"].text + args);
  }
  return out;
}

std::vector<std::string> saveNames(const JsonValue& disk) {
  std::vector<std::string> out;
  for (const JsonValue& save : disk["saves"].items) {
    std::string why;
    for (const JsonValue& code : save["why"].items) why += " " + code.text;
    out.push_back(save["name"].isNull() ? "null" : save["name"].text + why);
  }
  return out;
}

// The report is d88ls -u's own document, of a run on a file of the same name and bytes.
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
    EXPECT_EQ(parse(page->load(path, image.bytes.data(), image.bytes.size())).report, want)
        << image.name;
  }
}

TEST_F(PageSessionTest, AGoodDisksMessagesSummaryAndSaves) {
  const auto page = session();
  const PageData page_data =
      parse(load(*page, buildImage({toolDisk({{"README", 2, 1, 2, 2}}, kSmallDiskTracks)})));
  const JsonValue& data = page_data.data;
  EXPECT_NE(page_data.report.find("\"status\":0}"), std::string::npos) << page_data.report;
  EXPECT_EQ(data["messages"].size(), 0u);
  const JsonValue& disk = data["disks"][0];
  EXPECT_EQ(disk["media_type_name"].text, "2D");
  EXPECT_EQ(disk["summary"].text,
            "1 file, 2048 bytes, 2048 readable: 1 ok, 0 damaged, 0 short, 0 unreadable, 0 empty, "
            "0 refused names");
  std::string args;
  for (const auto& member : disk["summary_args"].members)
    args += member.first + "=" + member.second.text + " ";
  EXPECT_EQ(
      args,
      "files=1 bytes=2048 readable=2048 ok=1 damaged=0 short=0 unreadable=0 empty=0 refused=0 ");
  EXPECT_EQ(disk["verdict"].text, "good");
  EXPECT_EQ(saveNames(disk), std::vector<std::string>{"README"});
  EXPECT_EQ(disk["saves"][0]["zip_name"].text, "README");
  EXPECT_EQ(disk["files"][0].text, "README");
  const JsonValue& zip = data["zip"];
  EXPECT_EQ(zip["files"].integer(), 1);
  EXPECT_EQ(zip["bytes"].integer(), 30 + 6 + 2048 + 46 + 6 + 22);
  EXPECT_FALSE(zip["refused"].flag);
  EXPECT_EQ(zip["limit"].integer(), 0xFFFFFFFFll);
  EXPECT_EQ(zip["left_out"].size(), 0u);
}

// Every row's save: the name, why it is not the entry's own; none for a row with no bytes.
TEST_F(PageSessionTest, EveryKindOfEntrysSave) {
  const auto page = session();
  const PageData page_data = parse(load(*page, buildImage({everyKind()})));
  const JsonValue& disk = page_data.data["disks"][0];
  EXPECT_NE(page_data.report.find("\"status\":1}"), std::string::npos);
  // Judged as -u writes names: the Shift_JIS name is written, the one with '\\' is not.
  EXPECT_EQ(disk["summary"].text,
            "8 files, 12288 bytes, 9216 readable: 5 ok, 0 damaged, 1 short, 1 unreadable, 1 "
            "empty, 1 refused name");
  EXPECT_EQ(disk["summary_args"]["refused"].integer(), 1);
  EXPECT_EQ(disk["verdict"].text, "faults");
  EXPECT_EQ(saveNames(disk), (std::vector<std::string>{
                                 "README",
                                 "A_B_ cleaned",
                                 "_X cleaned",
                                 kSoftUtf8 + " sjis",
                                 "\xE3\x80\x85_ sjis cleaned",  // 0x81 0x58 is U+3005
                                 "HALF",
                                 "null",
                                 "null",
                             }));
  EXPECT_EQ(page_data.data["zip"]["files"].integer(), 6);
}

TEST_F(PageSessionTest, TheMessagesInD88lsWordsWithTheirCodes) {
  const auto page = session();
  JsonValue data = parse(load(*page, Bytes(kDiskHeaderSize + 100, 0xFF))).data;
  EXPECT_EQ(data["messages"][0]["text"].text, "not a D88 image");
  EXPECT_EQ(data["messages"][0]["disk"].integer(), -1);
  EXPECT_EQ(codes(data["messages"]), std::vector<std::string>{"not_d88_image"});
  EXPECT_EQ(data["disks"].size(), 0u);
  data = parse(load(*page, Bytes())).data;
  EXPECT_EQ(codes(data["messages"]), std::vector<std::string>{"no_disk"});
  EXPECT_EQ(data["messages"][0]["text"].text, "no disk in the image");
  Bytes gzip = buildImage({toolDisk({{"README", 2, 1, 2, 1}}, kSmallDiskTracks)});
  gzip[0] = 0x1F;
  gzip[1] = 0x8B;
  gzip[2] = 0x08;
  data = parse(load(*page, gzip)).data;
  EXPECT_EQ(codes(data["messages"]), std::vector<std::string>{"compressed kind=gzip"});
  EXPECT_EQ(data["messages"][0]["text"].text,
            "not a D88 image (gzip-compressed: decompress it first)");

  Disk other = toolDisk({{"README", 2, 1, 2, 1}}, kSmallDiskTracks);
  other.tracks[1].resize(3);
  for (SectorRecord& record : other.tracks[1]) record.sectorCount = 3;
  other.mediaType = 0x55;  // a media type no writer gives, past the first disk: no name
  Bytes cut = buildImage({secondDisk(), other, toolDisk({}, kSmallDiskTracks)});
  cut.resize(cut.size() - 100);
  data = parse(load(*page, cut)).data;
  EXPECT_EQ(codes(data["messages"]),
            (std::vector<std::string>{
                "other_layout records=3 more_than=false size_codes=3; sizes=1024; ids_wrong=false",
                "directory_short read=3072 of=5120", "cut_disk bytes=100"}));
  EXPECT_EQ(data["messages"][0]["text"].text,
            "disk 1: not this layout: track 1 holds 3 sectors of 1024 bytes");
  EXPECT_EQ(data["messages"][1]["text"].text,
            "disk 1: the directory track read only 3072 of 5120 bytes");
  EXPECT_EQ(data["messages"][2]["text"].text,
            "disk 2: the image ends 100 bytes before the disk's end");
  EXPECT_EQ(data["messages"][2]["disk"].integer(), 2);
  EXPECT_EQ(data["disks"][0]["verdict"].text, "faults");  // an unreadable file
  EXPECT_EQ(data["disks"][1]["verdict"].text, "notice");  // another layout
  EXPECT_EQ(data["disks"][2]["verdict"].text, "notice");  // cut short, with no file
  EXPECT_EQ(data["disks"][1]["media_type_name"].text, "");

  // A disk of another layout, one unformatted, one with no file: notices, not faults.
  Disk blank;
  blank.name = "BLANK";
  data = parse(load(*page, buildImage({otherLayoutDisk(4), blank, toolDisk({}, 4)}))).data;
  EXPECT_EQ(codes(data["messages"]),
            (std::vector<std::string>{
                "other_layout records=16 more_than=false size_codes=1; sizes=256; ids_wrong=false",
                "unformatted"}));
  for (std::size_t disk = 0; disk < 3; ++disk) {
    EXPECT_EQ(data["disks"][disk]["verdict"].text, "notice") << disk;
  }
}

// Each disk's verdict: faults only for a file that does not read in full or reads with errors;
// a disk of another layout, unformatted or cut where no file lies is a notice, which its
// messages tell of.
TEST_F(PageSessionTest, VerdictsInTheirWeight) {
  const auto files = [] {
    return toolDisk({{"README", 2, 1, 2, 2}, {"LAST", 9, 4, 9, 5}}, kSmallDiskTracks);
  };
  constexpr uint8_t kStatusDataError = 0xB0;
  Disk damaged = files();
  damaged.tracks[2][1].status = kStatusDataError;
  Disk refused = toolDisk({{"A:B", 2, 1, 2, 2}}, kSmallDiskTracks);
  Disk blank;
  blank.name = "BLANK";
  const Bytes full = buildImage({files()});
  const Bytes noLast = buildImage({toolDisk({{"README", 2, 1, 2, 2}}, kSmallDiskTracks)});
  const auto cut = [](Bytes bytes, std::size_t by) {
    bytes.resize(bytes.size() - by);
    return bytes;
  };
  const struct {
    const char* what;
    Bytes image;
    const char* verdict;
    std::vector<std::string> codes;
  } cases[] = {
      {"a full disk", full, "good", {}},
      {"a file with a data error", buildImage({damaged}), "faults", {}},
      {"a name not written, its file read", buildImage({refused}), "good", {}},
      {"cut where no file lies", cut(noLast, 100), "notice", {"cut_disk bytes=100"}},
      {"cut in a file", cut(full, 100), "faults", {"cut_disk bytes=100"}},
      {"another layout",
       buildImage({otherLayoutDisk(4)}),
       "notice",
       {"other_layout records=16 more_than=false size_codes=1; sizes=256; ids_wrong=false"}},
      {"unformatted", buildImage({blank}), "notice", {"unformatted"}},
      {"no file", buildImage({toolDisk({}, 4)}), "notice", {}},
  };
  const auto page = session();
  for (const auto& c : cases) {
    const JsonValue data = parse(load(*page, c.image)).data;
    EXPECT_EQ(data["disks"][0]["verdict"].text, c.verdict) << c.what;
    EXPECT_EQ(codes(data["messages"]), c.codes) << c.what;
  }
}

// An image above the page's limit is not read: a message says so.
TEST_F(PageSessionTest, AnImageAboveTheLimitIsRefusedWithAMessage) {
  const auto page = session();
  const Bytes image(PageSession::kMaxImageSize + 1, 0);
  const JsonValue data = parse(load(*page, image)).data;
  EXPECT_EQ(codes(data["messages"]),
            std::vector<std::string>{"too_large size=134217729 limit=134217728"});
  EXPECT_EQ(data["messages"][0]["text"].text,
            "cannot open the image: it is larger than the page takes (134217729 bytes, at most "
            "134217728)");
  EXPECT_EQ(data["disks"].size(), 0u);
  std::vector<uint8_t> out;
  EXPECT_FALSE(page->readEntry(0, 1, &out));
  // At the limit it is read.
  const Bytes atLimit(PageSession::kMaxImageSize, 0);
  EXPECT_EQ(codes(parse(load(*page, atLimit)).data["messages"]),
            std::vector<std::string>{"not_d88_image"});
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
    const char* verdict;  // a notice while the file reads in full
  };
  const std::vector<Case> cases = {
      {whole.size() - 1, "2048 readable", "1 ok, 0 damaged, 0 short, 0 unreadable", "notice"},
      {trackTwo + kRecord + 100, "1024 readable", "0 ok, 0 damaged, 1 short, 0 unreadable",
       "faults"},
      {trackTwo, "0 readable", "0 ok, 0 damaged, 0 short, 1 unreadable", "faults"},
  };
  ScratchDir dir;
  const auto page = session();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.length));
    const std::string path = dir.file("cut.d88");
    writeFile(path, cut);
    const PageData data = parse(page->load(path, cut.data(), cut.size()));
    const JsonValue& messages = data.data["messages"];
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["disk"].integer(), 0);
    EXPECT_EQ(messages[0]["text"].text,
              "disk 0: the image ends " + std::to_string(whole.size() - c.length) +
                  (whole.size() - c.length == 1 ? " byte" : " bytes") + " before the disk's end");
    EXPECT_EQ(codes(messages), std::vector<std::string>{"cut_disk bytes=" +
                                                        std::to_string(whole.size() - c.length)});
    const JsonValue& disk = data.data["disks"][0];
    EXPECT_EQ(disk["media_type_name"].text, "2D");
    EXPECT_EQ(disk["summary"].text,
              "1 file, 2048 bytes, " + c.readable + ": " + c.counts + ", 0 empty, 0 refused names");
    EXPECT_EQ(disk["verdict"].text, c.verdict);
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
    EXPECT_EQ(page->preview(c.disk, c.slot), "") << c.disk << " " << c.slot;
  }

  // The next image replaces the last: its entries, not the last one's.
  load(*page, Bytes(kDiskHeaderSize + 100, 0xFF));
  EXPECT_FALSE(page->readEntry(0, 1, &out));
  load(*page, buildImage({secondDisk()}));
  ASSERT_TRUE(page->readEntry(0, 1, &out));
  EXPECT_EQ(out, sectorRun(secondDisk(), 2, 1, 2));
}

// Parses hex lines back into the bytes they show, checking each line's layout.
Bytes bytesOfHexLines(const std::string& lines) {
  Bytes out;
  std::istringstream in(lines);
  std::string line;
  std::size_t offset = 0;
  while (std::getline(in, line)) {
    char expected[9];
    std::snprintf(expected, sizeof expected, "%08zX", offset);
    EXPECT_EQ(line.substr(0, 8), expected);
    for (std::size_t i = 0; i < kHexLineBytes; ++i) {
      const std::size_t at = 10 + 3 * i + (i >= 8 ? 1 : 0);
      const std::string hex = line.substr(at, 2);
      if (hex == "  ") break;
      out.push_back(static_cast<uint8_t>(std::stoul(hex, nullptr, 16)));
    }
    EXPECT_EQ(line.substr(58, 2), "  ") << line;
    offset += kHexLineBytes;
  }
  return out;
}

TEST_F(PageSessionTest, APreviewShowsTheFirst64KiBAsHexWithTheirText) {
  // A file of 80 sectors, more than a preview shows, on a disk of its own.
  const Disk disk = toolDisk({{"BIG", 2, 1, 17, 5}, {"SMALL", 3, 1, 3, 1}});
  const auto page = session();
  load(*page, buildImage({disk}));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(page->readEntry(0, 1, &bytes));
  ASSERT_GT(bytes.size(), kPreviewBytes);
  const std::string preview = page->preview(0, 1);
  EXPECT_EQ(bytesOfHexLines(preview), Bytes(bytes.begin(), bytes.begin() + kPreviewBytes));
  EXPECT_EQ(std::count(preview.begin(), preview.end(), '\n') + 1,
            static_cast<long>(kPreviewBytes / kHexLineBytes));
  ASSERT_TRUE(page->readEntry(0, 2, &bytes));
  EXPECT_EQ(bytesOfHexLines(page->preview(0, 2)), bytes);
  EXPECT_EQ(page->preview(0, 2), hexLines(bytes.data(), bytes.size()));
}

// The map's cells: kinds from the tracks as d88ls --tracks --tsv lists them, slots from the
// entries' extents.
TEST_F(PageSessionTest, TheMapsCellsAgainstTheTracksAndTheExtents) {
  ScratchDir dir;
  // E's one sector is A's second: a cell belongs to the first entry whose extent holds it.
  Disk disk = toolDisk({{"A", 2, 1, 2, 2},
                        {"B", 2, 5, 3, 1},
                        {"C", 3, 4, 4, 2},
                        {"D", 9, 5, 9, 5},
                        {"E", 2, 2, 2, 2}},
                       kSmallDiskTracks);
  disk.tracks[3][1].status = 0xB0;                   // sector 2 of track 3: an error (no file)
  disk.tracks[4][0].deletedMark = 0x10;              // sector 1 of track 4: deleted data, C's
  disk.tracks[4][1].status = 0xE0;                   // sector 2 of track 4: an error, C's
  disk.tracks[4][1].deletedMark = 0x10;              // ... and deleted: the error wins
  disk.tracks[5].erase(disk.tracks[5].begin() + 2);  // sector 3 of track 5 missing
  for (SectorRecord& record : disk.tracks[5]) record.sectorCount = 4;
  const Bytes image = buildImage({disk});
  const std::string path = dir.file("map.d88");
  writeFile(path, image);
  const auto page = session();
  const JsonValue map = parse(load(*page, image)).data["disks"][0]["map"];
  EXPECT_EQ(map["tracks"].integer(), kTrackCount);
  EXPECT_EQ(map["sectors"].integer(), kSectorsPerTrack);
  const std::string& kinds = map["kinds"].text;
  ASSERT_EQ(kinds.size(), static_cast<std::size_t>(kTrackCount * kSectorsPerTrack));
  ASSERT_EQ(map["slots"].size(), kinds.size());

  // The kinds from the track view, cell by cell: (track, r) -> error, deleted, of the first
  // record of the cell's ID; the listing of d88ls --tracks --tsv agrees with it on the IDs and
  // each track's count of errors.
  D88Image reader;
  ASSERT_TRUE(reader.open(path.c_str()));
  ASSERT_TRUE(reader.selectDisk(0));
  std::map<std::pair<int, int>, std::pair<bool, bool>> listed;
  std::string ids;
  for (const TrackView& view : viewTracks(reader, nullptr)) {
    std::string line = path + "\t0\t" + std::to_string(view.track) + "\t";
    std::string sectors;
    for (const D88Image::TrackRecord& record : view.walk.records) {
      if (!sectors.empty()) sectors += ",";
      sectors += std::to_string(record.c) + "." + std::to_string(record.h) + "." +
                 std::to_string(record.r) + "." + std::to_string(record.n);
      if (record.c != view.track / 2 || record.h != view.track % 2 || record.n != kSizeCode) {
        continue;
      }
      listed.emplace(std::make_pair(view.track, static_cast<int>(record.r)),
                     std::make_pair(sectorHasError(record.marks), sectorIsDeleted(record.marks)));
    }
    ids +=
        std::to_string(view.track) + " " + sectors + " " + std::to_string(view.marks.errors) + "\n";
  }
  const Ran tracks = runProgram<Lister>(dir, "d88ls", {"--tracks", "--tsv", path});
  std::string listedIds;
  std::istringstream lines(tracks.out);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    ASSERT_EQ(fields.size(), 8u) << line;
    listedIds += fields[2] + " " + fields[5] + " " + fields[6] + "\n";
  }
  EXPECT_EQ(listedIds, ids);
  ASSERT_FALSE(listed.empty()) << tracks.out;
  // The cells of each entry's extent: from its first sector on, as many as its size takes.
  const std::map<int, std::vector<std::pair<int, int>>> extents = {
      {1, {{2, 1}, {2, 2}}}, {2, {{2, 5}, {3, 1}}}, {3, {{3, 4}, {3, 5}, {4, 1}, {4, 2}}},
      {4, {{9, 5}}},         {5, {{2, 2}}},
  };
  std::map<std::pair<int, int>, int> owner;
  for (const auto& extent : extents) {
    for (const auto& cell : extent.second) owner.emplace(cell, extent.first);
  }
  for (int track = 0; track < kTrackCount; ++track) {
    for (int r = 1; r <= kSectorsPerTrack; ++r) {
      const std::size_t k = static_cast<std::size_t>(track * kSectorsPerTrack + r - 1);
      const auto key = std::make_pair(track, r);
      const auto found = listed.find(key);
      char want = owner.count(key) ? 'F' : '.';
      if (track == 1) want = 'D';
      if (found == listed.end()) {
        want = 'M';
      } else if (found->second.first) {
        want = 'E';
      } else if (found->second.second) {
        want = 'X';
      }
      EXPECT_EQ(kinds[k], want) << track << " " << r;
      EXPECT_EQ(map["slots"][k].integer(), owner.count(key) ? owner[key] : -1) << track << " " << r;
    }
  }
  // The cases the disk was made for are among them.
  EXPECT_EQ(kinds.substr(3 * 5, 5), "FE.FF");  // track 3: B's, an error, free, C's
  EXPECT_EQ(kinds.substr(4 * 5, 5), "XE...");
  EXPECT_EQ(kinds.substr(5 * 5, 5), "..M..");
  EXPECT_EQ(kinds.substr(10 * 5, 5), "MMMMM");  // past the disk's tracks
}

// Unzips the pieces handed out one after another, checking that each is one file's.
std::vector<ZipFile> streamZip(PageSession& page, const ZipTime& time, std::size_t* pieces) {
  std::vector<uint8_t> zip;
  std::vector<uint8_t> piece;
  EXPECT_TRUE(page.beginZip(time));
  *pieces = 0;
  while (page.nextZipPiece(&piece)) {
    ++*pieces;
    zip.insert(zip.end(), piece.begin(), piece.end());
    EXPECT_LE(*pieces, 1000u);
    if (*pieces > 1000) break;
  }
  EXPECT_TRUE(piece.empty());
  EXPECT_FALSE(page.nextZipPiece(&piece)) << "complete";
  return unzip(zip);
}

TEST_F(PageSessionTest, OneDisksZipHoldsEverySaveAtItsRootDatedAsAsked) {
  const auto page = session();
  const Disk disk = everyKind();
  const JsonValue data = parse(load(*page, buildImage({disk}))).data;
  std::size_t pieces = 0;
  const std::vector<ZipFile> files = streamZip(*page, {2026, 12, 31, 23, 58, 59}, &pieces);
  EXPECT_EQ(pieces, 7u) << "one a file, then the central directory";
  ASSERT_EQ(files.size(), 6u);
  EXPECT_EQ(static_cast<long long>(files.size()), data["zip"]["files"].integer());
  const struct {
    std::string name;
    Bytes data;
  } want[] = {
      {"README", sectorRun(disk, 2, 1, 1)},
      {"A_B_", sectorRun(disk, 2, 2, 2)},
      {"_X", sectorRun(disk, 2, 4, 1)},
      {kSoftUtf8, sectorRun(disk, 3, 1, 2)},
      {"\xE3\x80\x85_", sectorRun(disk, 3, 3, 1)},
      {"HALF", sectorRun(disk, 9, 4, 3)},
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].name, want[i].name) << i;
    EXPECT_EQ(files[i].name, data["disks"][0]["saves"][i]["zip_name"].text) << i;
    EXPECT_EQ(files[i].flags, kZipUtf8Flag) << i;
    EXPECT_EQ(files[i].data, want[i].data) << i;
    // 2026-12-31 23:58:58, in the DOS fields of the local header and the central record.
    EXPECT_EQ(files[i].date, ((2026 - 1980) << 9) | (12 << 5) | 31) << i;
    EXPECT_EQ(files[i].time, (23 << 11) | (58 << 5) | (59 / 2)) << i;
  }
  // The zip's size is what the data said before it was made.
  std::vector<uint8_t> zip;
  std::vector<uint8_t> piece;
  ASSERT_TRUE(page->beginZip({}));
  while (page->nextZipPiece(&piece)) zip.insert(zip.end(), piece.begin(), piece.end());
  EXPECT_EQ(static_cast<long long>(zip.size()), data["zip"]["bytes"].integer());
  // A time the zip cannot hold: its own 1980-01-01.
  const std::vector<ZipFile> old = streamZip(*page, {1979, 6, 1, 0, 0, 0}, &pieces);
  ASSERT_FALSE(old.empty());
  EXPECT_EQ(old[0].date, (1 << 5) | 1);
  EXPECT_EQ(old[0].time, 0);
}

TEST_F(PageSessionTest, SeveralDisksSavesAreDistinctAndInFoldersInTheZip) {
  const auto page = session();
  const Disk first = toolDisk({{"README", 2, 1, 2, 1}, {"A:B", 2, 2, 2, 2}, {"readme", 3, 1, 3, 1}},
                              kSmallDiskTracks);
  const Disk second = secondDisk();
  const JsonValue data = parse(load(*page, buildImage({first, second}))).data;
  EXPECT_EQ(saveNames(data["disks"][0]),
            (std::vector<std::string>{"disk-0_README disk", "disk-0_A_B cleaned disk",
                                      "disk-0_readme~2 disk repeat"}));
  EXPECT_EQ(saveNames(data["disks"][1]),
            (std::vector<std::string>{"disk-1_README disk", "disk-1_DUP disk",
                                      "disk-1_DUP~2 disk repeat", "null"}));
  std::set<std::string> distinct;
  for (std::size_t disk = 0; disk < 2; ++disk) {
    for (const JsonValue& save : data["disks"][disk]["saves"].items) {
      if (!save["name"].isNull()) {
        EXPECT_TRUE(distinct.insert(save["name"].text).second);
      }
    }
  }
  std::size_t pieces = 0;
  const std::vector<ZipFile> files = streamZip(*page, {}, &pieces);
  ASSERT_EQ(files.size(), 6u);
  const std::vector<std::pair<std::string, Bytes>> want = {
      {"disk-0/README", sectorRun(first, 2, 1, 1)},   {"disk-0/A_B", sectorRun(first, 2, 2, 1)},
      {"disk-0/readme~2", sectorRun(first, 3, 1, 1)}, {"disk-1/README", sectorRun(second, 2, 1, 2)},
      {"disk-1/DUP", sectorRun(second, 2, 3, 1)},     {"disk-1/DUP~2", sectorRun(second, 3, 1, 2)},
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].name, want[i].first) << i;
    EXPECT_EQ(files[i].data, want[i].second) << i;
  }

  // An image with no file to save: an empty zip.
  load(*page, Bytes());
  EXPECT_EQ(streamZip(*page, {}, &pieces).size(), 0u);
  EXPECT_EQ(pieces, 1u);
}

// Files d88get leaves out as a bomb's are left out here, in its words; the rest of the zip is
// what d88get -u -a writes, save for the names it does not write and the repeats.
// d88get -u -a's lines of the files it does not write and the disks it does not read, after
// "d88get: PATH: ", and the files it wrote, by path under out.
struct GetRun {
  int status = -1;
  std::set<std::string> leftOut;
  std::map<std::string, Bytes> written;
};

GetRun runD88get(const ScratchDir& dir, const std::string& path, const std::string& out) {
  GetRun run;
  const Ran got = runProgram<Getter>(dir, "d88get", {"-u", "-a", "-C", out, path});
  run.status = got.status;
  std::istringstream lines(got.err);
  std::string line;
  const std::string prefix = "d88get: " + path + ": ";
  while (std::getline(lines, line)) {
    EXPECT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    const std::string text = line.substr(prefix.size());
    if (text.find(", not written") != std::string::npos ||
        text.find(", not read") != std::string::npos) {
      run.leftOut.insert(text);
    }
  }
  if (!std::filesystem::exists(out)) return run;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), out).generic_string();
    run.written[name] = readFile(entry.path().string());
  }
  return run;
}

TEST_F(PageSessionTest, TheZipLeavesOutWhatD88getLeavesOutInItsWords) {
  ScratchDir dir;
  const Disk disk = toolDisk({{"A", 2, 1, 2, 5},
                              {"B", 2, 2, 2, 3},  // A's sectors
                              {"C", 3, 1, 3, 1},
                              {"A/2", 3, 1, 3, 2},  // C's, a name d88get does not write
                              {"U", 70, 1, 70, 1}},
                             kSmallDiskTracks);
  const Bytes looping = loopingImage(disk, toolDisk({{"TWO", 2, 1, 2, 2}}, 3));
  const std::string path = dir.file("loop.d88");
  writeFile(path, looping);

  const auto page = session();
  const JsonValue data = parse(page->load(path, looping.data(), looping.size())).data;
  const GetRun got = runD88get(dir, path, dir.file("out"));
  EXPECT_EQ(got.status, 1);
  const std::set<std::string>& said = got.leftOut;
  const JsonValue& left = data["zip"]["left_out"];
  std::set<std::string> told;
  for (const JsonValue& item : left.items) told.insert(item["text"].text);
  // The page leaves out A/2 too, which d88get does not write for its name.
  std::set<std::string> wantTold = said;
  wantTold.insert("disk 0: A/2: shares its sectors with C, not written");
  EXPECT_EQ(told, wantTold);
  ASSERT_GE(left.size(), 4u);
  EXPECT_EQ(left[0]["disk"].integer(), 0);
  EXPECT_EQ(left[0]["slot"].integer(), 2);
  EXPECT_EQ(left[0]["code"].text, "shared_sectors");
  EXPECT_EQ(left[0]["args"]["name"].text, "B");
  EXPECT_EQ(left[0]["args"]["other"].text, "A");
  EXPECT_EQ(left[0]["args"]["other_disk"].integer(), 0);
  EXPECT_EQ(left[1]["slot"].integer(), 4);
  EXPECT_EQ(left[2]["disk"].integer(), 2);
  EXPECT_EQ(left[2]["code"].text, "same_disk");
  EXPECT_EQ(left[2]["args"]["disk"].integer(), 0);
  EXPECT_EQ(saveNames(data["disks"][0]),
            (std::vector<std::string>{"disk-0_A disk", "null", "disk-0_C disk", "null", "null"}));
  EXPECT_EQ(saveNames(data["disks"][2]), std::vector<std::string>(5, "null"));

  // Every file the zip holds is the file d88get -u -a wrote under that name.
  std::size_t pieces = 0;
  const std::vector<ZipFile> files = streamZip(*page, {}, &pieces);
  EXPECT_EQ(static_cast<long long>(files.size()), data["zip"]["files"].integer());
  std::set<std::string> written;
  for (const auto& file : got.written) written.insert(file.first);
  std::set<std::string> zipped;
  for (const ZipFile& file : files) {
    zipped.insert(file.name);
    const Bytes bytes = readFile(dir.file("out/" + file.name));
    EXPECT_EQ(file.data, bytes) << file.name;
  }
  EXPECT_EQ(zipped, written);
}

// The images made against the reader and the bomb rule: the page leaves out the files and disks
// d88get leaves out, in its words, and its zip holds the files d88get writes, byte for byte.
TEST_F(PageSessionTest, HostileShapesLeaveOutWhatD88getLeavesOut) {
  for (const char* shape : {"bomb", "bomb-varied", "claims", "overlap", "disks", "shared"}) {
    SCOPED_TRACE(shape);
    HostileImage image;
    ASSERT_TRUE(hostileShape(shape, 1 << 20, &image));
    ScratchDir dir;
    const std::string path = dir.file("hostile.d88");
    writeFile(path, image.bytes);
    const auto page = session();
    const JsonValue data = parse(page->load(path, image.bytes.data(), image.bytes.size())).data;
    const GetRun got = runD88get(dir, path, dir.file("out"));
    std::set<std::string> told;
    for (const JsonValue& item : data["zip"]["left_out"].items) told.insert(item["text"].text);
    EXPECT_EQ(told, got.leftOut);
    std::size_t pieces = 0;
    std::map<std::string, Bytes> zipped;
    // d88get -a writes disk-0/ for one disk too; the zip of one disk's files has them at its root.
    const std::string root = data["disks"].size() == 1 ? "disk-0/" : "";
    for (const ZipFile& file : streamZip(*page, {}, &pieces)) zipped[root + file.name] = file.data;
    EXPECT_EQ(zipped.size(), got.written.size());
    for (const auto& file : got.written) {
      const auto found = zipped.find(file.first);
      ASSERT_NE(found, zipped.end()) << file.first;
      EXPECT_EQ(found->second.size(), file.second.size()) << file.first;
      EXPECT_TRUE(found->second == file.second) << file.first;
    }
    EXPECT_EQ(static_cast<long long>(zipped.size()), data["zip"]["files"].integer());
  }
}

TEST_F(PageSessionTest, AZipAboveItsLimitIsRefusedBeforeItIsMade) {
  const auto page = session();
  const Bytes image = buildImage({toolDisk({{"README", 2, 1, 2, 2}}, kSmallDiskTracks)});
  constexpr uint64_t kWhole = 30 + 6 + 2048 + 46 + 6 + 22;
  page->setZipLimit(kWhole - 1);
  JsonValue zip = parse(load(*page, image)).data["zip"];
  EXPECT_TRUE(zip["refused"].flag);
  EXPECT_EQ(zip["limit"].integer(), static_cast<long long>(kWhole - 1));
  EXPECT_FALSE(page->beginZip({}));
  std::vector<uint8_t> piece = {1};
  EXPECT_FALSE(page->nextZipPiece(&piece));
  EXPECT_TRUE(piece.empty());
  page->setZipLimit(kWhole);
  zip = parse(load(*page, image)).data["zip"];
  EXPECT_FALSE(zip["refused"].flag);
  EXPECT_TRUE(page->beginZip({}));
}

}  // namespace
}  // namespace d88extract::test
