// d88ls against d88extract over every fuzz seed image: what d88ls --tsv says extraction would
// write is what an actual run of d88extract writes, file for file and byte count for byte
// count; the sector marks it counts and its layout verdict are those the reference reader,
// walking record by record, finds.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/image_builder.h"
#include "tests/support/reference_reader.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/seed_images.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

constexpr std::size_t kTsvFields = 14;
enum Field {
  kImage,
  kDisk,
  kSlot,
  kName,
  kStartTrack,
  kStartSector,
  kSize = 8,
  kReadable,
  kStatus,
  kNameOk,
  kErrors,
  kDeleted
};

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Undoes the escaping of a --tsv field.
std::string unescape(const std::string& field) {
  std::string bytes;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      bytes.push_back(field[i]);
      continue;
    }
    const char kind = field[++i];
    if (kind == 't') {
      bytes.push_back('\t');
    } else if (kind == 'n') {
      bytes.push_back('\n');
    } else if (kind == 'r') {
      bytes.push_back('\r');
    } else if (kind == 'x' && i + 2 < field.size()) {
      bytes.push_back(static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      bytes.push_back(kind);
    }
  }
  return bytes;
}

// Tells whether a name reaches a Windows file system under Wine as the same name: ASCII with
// none of the bytes Windows forbids in a file name (Wine renames bytes from 0x80 up through a
// code page, and a name with a control byte or one of <>"|?* cannot be created at all).
bool windowsKeeps(const std::string& name) {
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80 || std::string("<>\"|?*").find(c) != std::string::npos) {
      return false;
    }
  }
  return true;
}

// The marks of the sectors a file's read goes through, counted on the reference reader: one
// sector per started 1,024 bytes of readable, stepping 1 to 5 from track to track.
struct Marks {
  long errors = 0;
  long deleted = 0;
};
Marks referenceMarks(const ReferenceReader& reference, int track, int r, long readable) {
  Marks marks;
  for (long done = 0; done < readable; done += static_cast<long>(kSectorSize)) {
    D88Image::SectorMarks found{};
    EXPECT_TRUE(reference.readSectorMarks(track, track / 2, track % 2, r, kSizeCode, &found))
        << "track " << track << " sector " << r;
    if (found.status != 0x00 && found.status != 0x10) ++marks.errors;
    if (found.deletedMark != 0) ++marks.deleted;
    nextToolSector(&track, &r);
  }
  return marks;
}

// Whether the reference reader's walk over track 1 gives exactly C 0, H 1, R 1 to 5, N 3.
bool referenceIsThisLayout(const ReferenceReader& reference) {
  std::vector<uint8_t> ids;
  reference.readTrackIds(kDirectoryTrack, 4 * (kSectorsPerTrack + 1), &ids);
  if (ids.size() != 4u * kSectorsPerTrack) return false;
  std::vector<int> numbers;
  for (std::size_t i = 0; i < ids.size(); i += 4) {
    if (ids[i] != 0 || ids[i + 1] != 1 || ids[i + 3] != kSizeCode) return false;
    numbers.push_back(ids[i + 2]);
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers == std::vector<int>{1, 2, 3, 4, 5};
}

// Writes every seed image into dir; returns their names.
std::vector<std::string> writeSeeds(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const SeedImage& seed : seedImages()) {
    writeFile(dir.file(seed.name), seed.bytes);
    names.push_back(seed.name);
  }
  return names;
}

TEST(SeedCrossCheckTest, D88lsTellsWhatD88extractWrites) {
  ScratchDir seeds;
  const std::vector<std::string> names = writeSeeds(seeds);
  ASSERT_GE(names.size(), 20u);  // the seeds of every kind of fault

  for (const std::string& seed : names) {
    SCOPED_TRACE(seed);
    const std::string path = seeds.file(seed);
    ScratchDir lsDir;
    const ToolResult ls = runLs({"--tsv", path}, lsDir.path());
    ASSERT_TRUE(ls.status == 0 || ls.status == 1) << ls.err;
    EXPECT_TRUE(lsDir.list().empty());
    std::vector<std::string> lines = split(ls.out, '\n');
    ASSERT_FALSE(lines.empty());
    lines.erase(lines.begin());  // the header

    ScratchDir out;
    const ToolResult extract = runTool({path}, out.path());
    ASSERT_EQ(extract.status, 0);

    const Bytes bytes = readFile(path);
    ReferenceReader reference(bytes.data(), bytes.size());
    if (ls.err == "d88ls: " + path + ": not a D88 image\n") {
      EXPECT_TRUE(lines.empty()) << ls.out;
      EXPECT_EQ(ls.status, 1);
      continue;
    }
    if (reference.diskCount() > 0) {
      reference.select(0);
      reference.setSectorRange(1, kSectorsPerTrack);
      const bool verdict = ls.err.find(": disk 0: not this layout: ") != std::string::npos ||
                           ls.err.find(": disk 0: unformatted: ") != std::string::npos;
      EXPECT_EQ(verdict, !referenceIsThisLayout(reference)) << ls.err;
    }

    // What the TSV says is written: a later entry of the same name replaces an earlier one only
    // when it reads.
    std::map<std::string, std::size_t> expected;
    bool allGood = true;
    for (const std::string& line : lines) {
      const std::vector<std::string> fields = split(line, '\t');
      ASSERT_EQ(fields.size(), kTsvFields) << line;
      EXPECT_EQ(fields[kImage], path);
      EXPECT_EQ(fields[kDisk], "0");
      const long size = std::stol(fields[kSize]);
      const long readable = std::stol(fields[kReadable]);
      const std::string& status = fields[kStatus];
      const Marks marks = referenceMarks(reference, std::stoi(fields[kStartTrack]),
                                         std::stoi(fields[kStartSector]), readable);
      EXPECT_EQ(fields[kErrors], std::to_string(marks.errors)) << line;
      EXPECT_EQ(fields[kDeleted], std::to_string(marks.deleted)) << line;
      if (size <= 0) {
        EXPECT_EQ(status, "empty") << line;
      } else if (readable == 0) {
        EXPECT_EQ(status, "unreadable") << line;
      } else if (readable < size) {
        EXPECT_EQ(status, "short") << line;
      } else {
        EXPECT_EQ(status, marks.errors > 0 ? "damaged" : "ok") << line;
      }
      if (status != "ok" || fields[kNameOk] != "yes") allGood = false;
      const std::string name = unescape(fields[kName]);
      if (underWine() && !windowsKeeps(name)) continue;
      if (fields[kNameOk] == "yes" && readable > 0) {
        expected[name] = static_cast<std::size_t>(readable);
      }
    }
    EXPECT_EQ(ls.status == 0, allGood && ls.err.empty()) << ls.err;

    std::map<std::string, std::size_t> written;
    for (const std::string& name : out.list()) {
      if (underWine() && !windowsKeeps(name)) continue;
      written[name] = readFile(out.file(name)).size();
    }
    EXPECT_EQ(written, expected);
  }
}

TEST(SeedCrossCheckTest, EveryDiskOfEverySeedIsChecked) {
  ScratchDir seeds;
  for (const std::string& seed : writeSeeds(seeds)) {
    ScratchDir work;
    const ToolResult all = runLs({"-a", seeds.file(seed)}, work.path(), {"LC_ALL=C"});
    EXPECT_TRUE(all.status == 0 || all.status == 1) << seed << ": " << all.err;
    EXPECT_TRUE(work.list().empty()) << seed;
  }
}

}  // namespace
}  // namespace d88extract::test
