// The reader's file source: reads that cross the end of the main window, reads back into what a
// slide kept, reads far from it in side windows, the edges between the two, the end of the file,
// and files that cannot seek (a FIFO, a character device) read whole up to a cap.

#include "host/buffered_file_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "image/d88_image.h"
#include "tests/support/image_builder.h"
#include "tests/support/in_process_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_runner.h"

namespace d88extract::test {
namespace {

using BufferedFileReaderTest = InProcessTest;

// A byte that depends on every bit of its offset, so that bytes read from a wrong place show.
uint8_t fileByte(uint64_t at) {
  const uint64_t mixed = (at + 1) * 0x9E3779B97F4A7C15ULL;
  return static_cast<uint8_t>(mixed >> 56);
}

Bytes fileBytes(uint64_t size) {
  Bytes content(size);
  for (uint64_t i = 0; i < size; ++i) content[i] = fileByte(i);
  return content;
}

// Reads count bytes at `at` and expects the file's bytes there, cut at its end.
void expectRead(BufferedFileReader& reader, uint64_t at, std::size_t count, uint64_t fileSize) {
  Bytes got(count, 0);
  got.resize(reader.readAt(at, got.data(), count));
  const uint64_t end = std::min(fileSize, at + count);
  Bytes want;
  for (uint64_t i = at; i < end; ++i) want.push_back(fileByte(i));
  EXPECT_EQ(got, want) << count << " bytes at " << at;
}

// A file that does not open says why, as the host gives it; a folder is said to be one.
TEST_F(BufferedFileReaderTest, AnOpenThatFailsSaysWhy) {
  ScratchDir dir;
  writeFile(dir.file("file"), fileBytes(10));
  struct Case {
    std::string path;
    int error;
  };
  const std::vector<Case> cases = {
      {dir.file("missing"), ENOENT},
      {dir.path(), EISDIR},
      {dir.file("file/below"), ENOTDIR},
  };
  for (const Case& c : cases) {
    BufferedFileReader reader;
    int error = 0;
    EXPECT_FALSE(reader.open(c.path.c_str(), &error)) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_FALSE(reader.isOpen());
    std::string reason;
    EXPECT_EQ(openFileSource(c.path.c_str(), &reason), nullptr);
    EXPECT_EQ(reason, std::strerror(c.error));
  }
  BufferedFileReader reader;
  int error = 0;
  EXPECT_TRUE(reader.open(dir.file("file").c_str(), &error));
  std::string reason = "untouched";
  EXPECT_NE(openFileSource(dir.file("file").c_str(), &reason), nullptr);
  EXPECT_EQ(reason, "untouched");
}

TEST_F(BufferedFileReaderTest, EveryReadDeliversTheBytesAtItsPosition) {
  constexpr uint64_t kBuffer = BufferedFileReader::kBufferSize;
  constexpr uint64_t kKept = BufferedFileReader::kKeptBytes;
  constexpr uint64_t kSide = kBuffer / BufferedFileReader::kSideWindowDivisor;
  constexpr uint64_t kFileSize = 3 * kBuffer + 1234;
  ScratchDir dir;
  writeFile(dir.file("big"), fileBytes(kFileSize));
  struct Step {
    const char* what;
    uint64_t at;
    std::size_t count;
  };
  // One reader takes the steps in order, so each starts from what the last left in its windows.
  const std::vector<Step> steps = {
      {"the first header", 0, 16},
      {"across the end of the first fill", kBuffer - 8, 16},
      {"back into the bytes kept from the first fill", kBuffer - kKept + 4, 100},
      {"back before what was kept", 100, 16},
      {"on from there, past its side window", 100 + 16, kSide},
      {"just past the main window", 2 * kBuffer - kKept + 3, 16},
      {"far ahead", 2 * kBuffer + 500, 5000},
      {"larger than the main window", 10, kBuffer + 50},
      {"across the end of the file", kFileSize - 10, 100},
      {"past the end of the file", kFileSize + 5, 10},
      {"the last byte after the end was seen", kFileSize - 1, 1},
      {"from the start again", 0, 4},
  };
  BufferedFileReader reader;
  ASSERT_TRUE(reader.open(dir.file("big").c_str()));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    expectRead(reader, step.at, step.count, kFileSize);
  }
  uint64_t size = 0;
  ASSERT_TRUE(reader.getSize(&size));
  EXPECT_EQ(size, kFileSize);
}

// The windows' edges, in a reader of small windows: main 1,024 bytes keeping 256 when it
// slides, side windows of 128 keeping 32. Each case starts with the main window full at
// [768, 1792) and a side window full at [4096, 4224), and counts the reads of the file.
TEST_F(BufferedFileReaderTest, ReadsJustWithinAndJustPastASlideGoWhereTheyShould) {
  constexpr std::size_t kMain = 1024;
  constexpr std::size_t kMainKept = 256;
  constexpr uint64_t kMainEnd = 1792;
  constexpr uint64_t kMainReach = kMainEnd + kMain - kMainKept;  // first offset no slide reaches
  constexpr uint64_t kSideStart = 4096;
  constexpr uint64_t kSideEnd = kSideStart + 128;
  constexpr uint64_t kSideReach = kSideEnd + 128 - 32;
  constexpr uint64_t kFileSize = 16384;
  ScratchDir dir;
  writeFile(dir.file("file"), fileBytes(kFileSize));

  struct Case {
    const char* what;
    uint64_t at;
    uint64_t reads;  // of the file, for this read
    bool mainKept;   // the main window still holds [768, 1792) after it
    bool sideKept;   // the side window still holds [4096, 4224) after it
  };
  const Case cases[] = {
      {"the last byte a main slide reaches", kMainReach - 1, 1, false, true},
      {"the first byte past it: a side window", kMainReach, 1, true, true},
      {"inside the main window", kMainEnd - 1, 0, true, true},
      {"the first byte after the main window", kMainEnd, 1, false, true},
      {"the last byte a side slide reaches", kSideReach - 1, 1, true, false},
      {"the first byte past it: another side window", kSideReach, 1, true, true},
      {"the last byte of the side window", kSideEnd - 1, 0, true, true},
      {"behind the main window", 767, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BufferedFileReader reader(kMain, kMainKept);
    ASSERT_TRUE(reader.open(dir.file("file").c_str()));
    uint8_t byte = 0;
    ASSERT_EQ(reader.readAt(0, &byte, 1), 1u);     // main at [0, 1024)
    ASSERT_EQ(reader.readAt(1024, &byte, 1), 1u);  // slides to [768, 1792)
    ASSERT_EQ(reader.readAt(kSideStart, &byte, 1), 1u);
    ASSERT_EQ(reader.getFileReadCount(), 3u);
    expectRead(reader, c.at, 1, kFileSize);
    EXPECT_EQ(reader.getFileReadCount(), 3 + c.reads);
    const uint64_t before = reader.getFileReadCount();
    expectRead(reader, 768, 16, kFileSize);
    expectRead(reader, kSideStart, 16, kFileSize);
    EXPECT_EQ(reader.getFileReadCount() == before, c.mainKept && c.sideKept);
    EXPECT_EQ(reader.getFileReadCount() - before,
              static_cast<uint64_t>(!c.mainKept) + static_cast<uint64_t>(!c.sideKept));
  }
}

TEST_F(BufferedFileReaderTest, FarReadsDoNotRefillTheMainWindow) {
  // Sectors read turn about from two places far apart, each advancing: each place keeps a side
  // window of its own, and neither refills the main window.
  constexpr uint64_t kFileSize = 900 * 1024;
  ScratchDir dir;
  writeFile(dir.file("file"), fileBytes(kFileSize));
  BufferedFileReader reader;
  ASSERT_TRUE(reader.open(dir.file("file").c_str()));
  expectRead(reader, 0, 16, kFileSize);
  constexpr uint64_t kSector = 1024;
  constexpr uint64_t kSectors = 200;
  for (uint64_t s = 0; s < kSectors; ++s) {
    expectRead(reader, 300 * 1024 + s * kSector, kSector - 16, kFileSize);
    expectRead(reader, 700 * 1024 + s * kSector, kSector - 16, kFileSize);
  }
  // Each side window of 16 KiB slides on by 12 KiB: about 17 reads a place, against the 400 a
  // read a sector would take or the 400 refills of 128 KiB a single window would.
  EXPECT_LE(reader.getFileReadCount(), 1 + 2 * (kSectors * kSector / (12 * 1024) + 2));
  const uint64_t before = reader.getFileReadCount();
  expectRead(reader, 100, 16, kFileSize);
  EXPECT_EQ(reader.getFileReadCount(), before);
}

TEST_F(BufferedFileReaderTest, TracksOfAFullDiskReadTheSameInAnyOrder) {
  const Disk disk = toolDisk({}, kTrackCount);
  ScratchDir dir;
  writeFile(dir.file("full.d88"), buildImage({disk}));
  std::vector<int> forward(kTrackCount);
  for (int t = 0; t < kTrackCount; ++t) forward[t] = t;
  std::vector<int> backward(forward.rbegin(), forward.rend());
  std::vector<int> strided;  // every 13th track, round and round: jumps both ways
  for (int i = 0; i < kTrackCount; ++i) strided.push_back(i * 13 % kTrackCount);

  for (const std::vector<int>* order : {&forward, &backward, &strided}) {
    D88Image reader;
    ASSERT_TRUE(reader.open(dir.file("full.d88").c_str()));
    ASSERT_TRUE(reader.selectDisk(0));
    reader.setSectorRange(1, kSectorsPerTrack);
    for (int t : *order) {
      SCOPED_TRACE("track " + std::to_string(t));
      Bytes got(kDirectorySize, 0);
      ASSERT_EQ(reader.readSectors(t, t / 2, t % 2, 1, kSizeCode, got.data(),
                                   static_cast<int32_t>(got.size())),
                static_cast<int>(kDirectorySize));
      EXPECT_EQ(got, sectorRun(disk, t, 1, kSectorsPerTrack));
    }
  }
}

// Bytes read from a file that cannot seek are those it gave first, every time they are read.
void expectKept(BufferedFileReader& reader, const Bytes& content, std::size_t kept) {
  uint64_t size = 0;
  ASSERT_TRUE(reader.getSize(&size));
  EXPECT_EQ(size, kept);
  Bytes got(content.size() + 1, 0);
  ASSERT_EQ(reader.readAt(kept / 2, got.data(), got.size()), kept - kept / 2);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + (kept - kept / 2), content.begin() + kept / 2));
  ASSERT_EQ(reader.readAt(10, got.data(), 100), 100u);
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100, content.begin() + 10));
  EXPECT_EQ(reader.readAt(kept, got.data(), 1), 0u);
}

// A second file opened by the same reader is read from itself: the windows close forgets hold
// nothing of the first, near its start or far from it.
TEST_F(BufferedFileReaderTest, FileOpenedAfterAnotherReadsNothingOfTheFirst) {
  constexpr uint64_t kFileSize = 3 * BufferedFileReader::kBufferSize;
  ScratchDir dir;
  writeFile(dir.file("first"), fileBytes(kFileSize));
  Bytes other = fileBytes(kFileSize);
  for (uint8_t& byte : other) byte = static_cast<uint8_t>(~byte);
  writeFile(dir.file("second"), other);
  const uint64_t far = 2 * BufferedFileReader::kBufferSize + 100;
  BufferedFileReader reader;
  ASSERT_TRUE(reader.open(dir.file("first").c_str()));
  expectRead(reader, 0, 16, kFileSize);
  expectRead(reader, far, 16, kFileSize);  // a side window
  ASSERT_TRUE(reader.open(dir.file("second").c_str()));
  for (const uint64_t at : {uint64_t{0}, far}) {
    uint8_t got[16];
    ASSERT_EQ(reader.readAt(at, got, sizeof got), sizeof got);
    EXPECT_EQ(Bytes(got, got + sizeof got), Bytes(other.begin() + at, other.begin() + at + 16))
        << at;
  }
}

TEST_F(BufferedFileReaderTest, FifoIsReadWholeUpToTheCap) {
  // 3,000 bytes through a FIFO: with a cap of 2,000 the file ends after 2,000 of them, with a
  // cap above them all are there.
  constexpr std::size_t kPiped = 3000;
  const Bytes content = fileBytes(kPiped);
  for (const std::size_t cap : {std::size_t{2000}, std::size_t{4096}}) {
    SCOPED_TRACE("cap " + std::to_string(cap));
    ScratchDir dir;
    const std::string path = dir.file("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::thread writer([&] {
      const int fd = ::open(path.c_str(), O_WRONLY);
      if (fd < 0) return;
      // All of it fits the pipe at once, so the write ends before the reader closes its end.
      const ssize_t wrote = ::write(fd, content.data(), content.size());
      (void)wrote;
      ::close(fd);
    });
    BufferedFileReader reader(1024, 256, cap);
    const bool opened = reader.open(path.c_str());
    writer.join();
    ASSERT_TRUE(opened);
    expectKept(reader, content, std::min(cap, kPiped));
  }
}

TEST_F(BufferedFileReaderTest, CharacterDeviceIsReadWholeUpToTheCap) {
  // /dev/urandom gives other bytes at every read: what was read at open is all there is.
  constexpr std::size_t kCap = 5000;
  BufferedFileReader reader(1024, 256, kCap);
  if (!reader.open("/dev/urandom")) GTEST_SKIP() << "no /dev/urandom";
  const uint64_t readsAtOpen = reader.getFileReadCount();
  Bytes first(kCap, 0);
  ASSERT_EQ(reader.readAt(0, first.data(), kCap + 10), kCap);
  expectKept(reader, first, kCap);
  EXPECT_EQ(reader.getFileReadCount(), readsAtOpen);
  // The reader reads it as an image of that size.
  D88Image image;
  auto source = std::make_unique<BufferedFileReader>(1024, 256, kCap);
  ASSERT_TRUE(source->open("/dev/urandom"));
  ASSERT_TRUE(image.open(std::move(source)));
  EXPECT_EQ(image.getDiskCount() > 0, true);
}

}  // namespace
}  // namespace d88extract::test
