// The reader's buffered stream over files larger than its buffer: reads that cross the end of
// the buffer, seeks back into what it kept, skips past it, and the end of the file.

#include "host/buffered_file_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

constexpr uint64_t kBuffer = d88extract::D88Image::kReadBufferSize;
constexpr uint64_t kKept = d88extract::D88Image::kReadBackBytes;
constexpr uint64_t kFileSize = 3 * kBuffer + 1234;

uint8_t fileByte(uint64_t at) { return static_cast<uint8_t>(at * 7 + (at >> 9)); }

TEST_F(BufferedFileReaderTest, EveryReadDeliversTheBytesAtItsPosition) {
  ScratchDir dir;
  Bytes content(kFileSize);
  for (uint64_t i = 0; i < kFileSize; ++i) content[i] = fileByte(i);
  writeFile(dir.file("big"), content);

  struct Step {
    const char* what;
    bool skip;  // move forward by `at` instead of seeking to it
    uint64_t at;
    std::size_t count;
  };
  // One stream takes the steps in order, so each starts from what the last left buffered.
  const std::vector<Step> steps = {
      {"the first header", false, 0, 16},
      {"across the end of the first fill", false, kBuffer - 8, 16},
      {"back into the bytes kept from the first fill", false, kBuffer - kKept + 4, 100},
      {"back before what was kept", false, 100, 16},
      {"a skip beyond the buffer", true, kBuffer, 40},
      {"a skip just past the buffer's end", true, kBuffer - 40 - 16 - 100 - 8, 16},
      {"far ahead", false, 2 * kBuffer + 500, 5000},
      {"larger than the buffer", false, 10, kBuffer + 50},
      {"across the end of the file", false, kFileSize - 10, 100},
      {"past the end of the file", false, kFileSize + 5, 10},
      {"the last byte after the end was seen", false, kFileSize - 1, 1},
      {"from the start again", false, 0, 4},
  };
  BufferedFileReader file(D88Image::kReadBufferSize, D88Image::kReadBackBytes);
  ASSERT_TRUE(file.open(dir.file("big").c_str()));
  uint64_t position = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.skip) {
      ASSERT_TRUE(file.skip(step.at));
      position += step.at;
    } else {
      ASSERT_TRUE(file.seek(step.at));
      position = step.at;
    }
    const uint64_t end = std::min(kFileSize, position + step.count);
    const Bytes expected(content.begin() + static_cast<std::ptrdiff_t>(std::min(position, end)),
                         content.begin() + static_cast<std::ptrdiff_t>(end));
    Bytes got(step.count, 0);
    got.resize(file.read(got.data(), got.size()));
    EXPECT_EQ(got, expected);
    position += got.size();
  }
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

TEST_F(BufferedFileReaderTest, FifoIsReadWholeUpToTheCap) {
  // 3,000 bytes through a FIFO: with a cap of 2,000 the file ends after 2,000 of them, with a
  // cap above them all are there; either way, reads that go back find their bytes.
  constexpr std::size_t kPiped = 3000;
  Bytes content(kPiped);
  for (std::size_t i = 0; i < kPiped; ++i) content[i] = fileByte(i);
  for (const std::size_t cap : {std::size_t{2000}, std::size_t{4096}}) {
    SCOPED_TRACE("cap " + std::to_string(cap));
    const std::size_t kept = std::min(cap, kPiped);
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
    Bytes got(kPiped, 0);
    ASSERT_TRUE(reader.seek(1500));
    ASSERT_EQ(reader.read(got.data(), kPiped), kept - 1500);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + (kept - 1500), content.begin() + 1500));
    ASSERT_TRUE(reader.seek(10));
    ASSERT_EQ(reader.read(got.data(), 100), 100u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 100, content.begin() + 10));
    ASSERT_TRUE(reader.seek(kept));
    EXPECT_EQ(reader.read(got.data(), 1), 0u);
  }
}

}  // namespace
}  // namespace d88extract::test
