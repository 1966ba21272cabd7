// Measures the tool and its reader against the plain cost of the I/O they do: each measured
// benchmark has a baseline beside it, and the run ends with the ratio of each pair's median
// (or only) real time.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/full_disk.h"
#include "d88extract/run.h"
#include "d88get/run.h"
#include "d88ls/run.h"
#include "host/buffered_file_reader.h"
#include "image/d88_image.h"
#include "tests/support/hostile_images.h"
#include "tests/support/image_builder.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tool_runner.h"

namespace {

using d88extract::D88Image;
using d88extract::test::Bytes;
using d88extract::test::ScratchDir;

constexpr int kDiskCopies = 64;
constexpr int32_t kTrackBytes = d88extract::test::kSectorsPerTrack * d88extract::test::kSectorSize;

struct Span {
  std::size_t offset;
  std::size_t length;
};

// A file of the full disk: its name, where its bytes lie in the image, and those bytes.
struct DiskFile {
  std::string name;
  std::vector<Span> spans;
  Bytes bytes;
};

// The images, made once in a scratch directory that goes when the program ends.
struct Images {
  ScratchDir dir;
  std::string fullDisk;  // one full disk
  std::size_t fullDiskSize = 0;
  std::vector<DiskFile> files;
  std::string fullDisks;    // kDiskCopies full disks
  std::string headerDisks;  // kDiskCopies header-only disks
  // The chain disks of about 1 MiB and 8 MiB, which hold the same files.
  std::string chainDisk1M;
  std::string chainDisk8M;
  std::vector<DiskFile> chainFiles;
};

const Images& images() {
  static const std::unique_ptr<Images> made = [] {
    auto out = std::make_unique<Images>();
    const d88extract::test::Disk disk = d88extract::bench::fullDisk();
    const Bytes image = d88extract::test::buildImage({disk});
    out->fullDisk = out->dir.file("full.d88");
    out->fullDiskSize = image.size();
    d88extract::test::writeFile(out->fullDisk, image);
    for (const d88extract::test::DirEntry& entry : d88extract::bench::fullDiskEntries()) {
      DiskFile file;
      file.name = entry.name;
      for (const std::size_t offset : d88extract::bench::fileDataOffsets(entry)) {
        file.spans.push_back({offset, d88extract::test::kSectorSize});
      }
      file.bytes = d88extract::test::sectorRun(disk, entry.startTrack, entry.startSector,
                                               static_cast<int>(file.spans.size()));
      out->files.push_back(file);
    }

    out->fullDisks = out->dir.file("full64.d88");
    out->headerDisks = out->dir.file("headers64.d88");
    Bytes copies;
    for (int i = 0; i < kDiskCopies; ++i) copies.insert(copies.end(), image.begin(), image.end());
    d88extract::test::writeFile(out->fullDisks, copies);
    d88extract::test::writeFile(out->headerDisks,
                                d88extract::test::buildImage(std::vector<d88extract::test::Disk>(
                                    kDiskCopies, d88extract::bench::headerOnlyDisk())));

    out->chainDisk1M = out->dir.file("chain1m.d88");
    out->chainDisk8M = out->dir.file("chain8m.d88");
    d88extract::test::writeFile(out->chainDisk1M,
                                d88extract::test::buildImage({d88extract::bench::chainDisk(
                                    d88extract::bench::kChainRecordsOneMiB)}));
    d88extract::test::writeFile(out->chainDisk8M,
                                d88extract::test::buildImage({d88extract::bench::chainDisk(
                                    d88extract::bench::kChainRecordsEightMiB)}));
    const std::vector<d88extract::test::DirEntry> chainEntries =
        d88extract::bench::chainDiskEntries();
    const d88extract::test::Disk sameFiles = d88extract::test::toolDisk(chainEntries);
    for (const d88extract::test::DirEntry& entry : chainEntries) {
      DiskFile file;
      file.name = entry.name;
      const int sectors = (entry.endTrack - entry.startTrack) * d88extract::test::kSectorsPerTrack +
                          entry.endSector - entry.startSector + 1;
      file.bytes =
          d88extract::test::sectorRun(sameFiles, entry.startTrack, entry.startSector, sectors);
      out->chainFiles.push_back(file);
    }
    return out;
  }();
  return *made;
}

// True when dir holds exactly `files`, byte for byte.
bool holdsDiskFiles(const ScratchDir& dir, const std::vector<DiskFile>& files) {
  if (dir.list().size() != files.size()) return false;
  for (const DiskFile& file : files) {
    if (d88extract::test::readFile(dir.file(file.name)) != file.bytes) return false;
  }
  return true;
}

// Calls run once per iteration with a fresh, empty current directory; making, leaving and
// removing the directory are not timed. Skips the benchmark unless the first run writes
// `files` (by default those of the full disk).
template <typename Run>
void runInFreshDirectories(benchmark::State& state, Run run,
                           const std::vector<DiskFile>& files = images().files) {
  const std::filesystem::path home = std::filesystem::current_path();
  {
    ScratchDir check;
    std::filesystem::current_path(check.path());
    const bool ran = run();
    std::filesystem::current_path(home);
    if (!ran || !holdsDiskFiles(check, files)) {
      state.SkipWithError("the run did not write the files of the disk");
      return;
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    {
      ScratchDir dir;
      std::filesystem::current_path(dir.path());
      state.ResumeTiming();
      run();
      state.PauseTiming();
      std::filesystem::current_path(home);
    }
    state.ResumeTiming();
  }
}

// The whole tool, in-process, on the image at `image`: listing to /dev/null and every file
// into the current directory, which must then hold `files`.
void runWholeTool(benchmark::State& state, std::string image, const std::vector<DiskFile>& files) {
  std::FILE* devNull = std::fopen("/dev/null", "wb");
  if (devNull == nullptr) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  std::string program = "d88extract";
  char* argv[] = {program.data(), image.data(), nullptr};
  // One object for every run, as the program's lives for the whole of its one run.
  static d88extract::Extractor extractor;
  runInFreshDirectories(
      state, [&] { return extractor.run(2, argv, devNull, devNull) == 0; }, files);
  std::fclose(devNull);
}

void WholeRun(benchmark::State& state) { runWholeTool(state, images().fullDisk, images().files); }

// d88get with no option on the full disk, in-process: every file into the current directory,
// each under a temporary name first and renamed into place.
void WholeRunGet(benchmark::State& state) {
  std::FILE* devNull = std::fopen("/dev/null", "wb");
  if (devNull == nullptr) {
    state.SkipWithError("cannot open /dev/null");
    return;
  }
  std::string program = "d88get";
  std::string image = images().fullDisk;
  char* argv[] = {program.data(), image.data(), nullptr};
  static d88extract::Getter getter;
  runInFreshDirectories(state, [&] { return getter.run(2, argv, devNull, devNull) == 0; });
  std::fclose(devNull);
}

// The whole tool on the chain disks: 40 small files, every sector behind records that match
// nothing, 65,488 of them in the 1 MiB image, 524,241 in the 8 MiB one.
void WholeRunChain1M(benchmark::State& state) {
  runWholeTool(state, images().chainDisk1M, images().chainFiles);
}
void WholeRunChain8M(benchmark::State& state) {
  runWholeTool(state, images().chainDisk8M, images().chainFiles);
}

// The images made against the reader (tests/support/hostile_images.h), each written once, when
// a benchmark first needs it, with the files extracting its first disk writes.
struct HostileFile {
  std::string path;
  std::vector<DiskFile> files;
};

const HostileFile& hostileFile(const char* name, d88extract::test::HostileImage (*make)()) {
  static ScratchDir dir;
  static std::map<std::string, HostileFile> made;
  HostileFile& file = made[name];
  if (file.path.empty()) {
    const d88extract::test::HostileImage image = make();
    file.path = dir.file(name);
    d88extract::test::writeFile(file.path, image.bytes);
    for (std::size_t i = 0; i < image.entries.size(); ++i) {
      DiskFile diskFile;
      diskFile.name = image.entries[i].name;
      diskFile.bytes = image.files[i];
      file.files.push_back(diskFile);
    }
  }
  return file;
}

// Filler records for chains of 16 MiB and 4 MiB: what is left after the header, the directory
// and the 163 sectors of the files.
constexpr int kFillerOf16MiB =
    static_cast<int>(((16u << 20) - d88extract::test::kDiskHeaderSize - 168 * 1040) / 16);
constexpr int kFillerOf4MiB = static_cast<int>(((4u << 20) - 168 * 1040) / 16);
// The scattered disk: all 164 tracks, 319 entries of the whole disk each.
constexpr int kScatterTracks = 164;
constexpr int kScatterEntries = 319;

const HostileFile& sharedChain16M() {
  return hostileFile("shared16m.d88",
                     [] { return d88extract::test::sharedStartChain(kFillerOf16MiB); });
}
const HostileFile& staggeredChain16M() {
  return hostileFile("staggered16m.d88",
                     [] { return d88extract::test::staggeredStartChain(kFillerOf16MiB); });
}
const HostileFile& sharedDisks4M() {
  return hostileFile("disks64.d88",
                     [] { return d88extract::test::disksSharingAChain(64, kFillerOf4MiB); });
}
const HostileFile& scattered() {
  return hostileFile("scattered.d88", [] {
    return d88extract::test::scatteredSectors(kScatterTracks, kScatterEntries);
  });
}
const HostileFile& inReadOrder() {
  return hostileFile("inorder.d88", [] {
    return d88extract::test::sectorsInReadOrder(kScatterTracks, kScatterEntries);
  });
}
const HostileFile& scattered64() {
  return hostileFile("scattered64.d88", [] {
    return d88extract::test::repeatedDisks(
        d88extract::test::scatteredSectors(kScatterTracks, kScatterEntries), 64);
  });
}
const HostileFile& inReadOrder64() {
  return hostileFile("inorder64.d88", [] {
    return d88extract::test::repeatedDisks(
        d88extract::test::sectorsInReadOrder(kScatterTracks, kScatterEntries), 64);
  });
}

// The whole tool on the hostile images: 163 one-sector files behind a 16 MiB chain that all
// tracks start at, or that track t starts at its record t; 163 files behind 64 disk headers
// and a 4 MiB chain; 319 files of the whole disk, sectors stored apart or in read order.
void WholeRunSharedChain16M(benchmark::State& state) {
  runWholeTool(state, sharedChain16M().path, sharedChain16M().files);
}
void WholeRunStaggeredChain16M(benchmark::State& state) {
  runWholeTool(state, staggeredChain16M().path, staggeredChain16M().files);
}
void WholeRunSharedDisks4M(benchmark::State& state) {
  runWholeTool(state, sharedDisks4M().path, sharedDisks4M().files);
}
void WholeRunScattered(benchmark::State& state) {
  runWholeTool(state, scattered().path, scattered().files);
}
void WholeRunInReadOrder(benchmark::State& state) {
  runWholeTool(state, inReadOrder().path, inReadOrder().files);
}

// How many lines of a d88ls report in `stream` (read from its start) end in " ok": files found
// good.
int goodFileLines(std::FILE* stream) {
  std::rewind(stream);
  int good = 0;
  char line[512];
  while (std::fgets(line, sizeof line, stream) != nullptr) {
    const std::string text(line);
    constexpr const char kGood[] = " ok\n";
    if (text.size() >= sizeof kGood - 1 &&
        text.compare(text.size() - (sizeof kGood - 1), sizeof kGood - 1, kGood) == 0) {
      ++good;
    }
  }
  return good;
}

// d88ls -a in-process on `image`, its report to /dev/null: every disk checked. Skips the
// benchmark unless the first run finds each of the `files` files of every disk good; the
// layouts of the hostile images are no tool disk's, which d88ls says (status 1) and which
// costs nothing of note.
void runListAll(benchmark::State& state, std::string image, int files) {
  std::FILE* devNull = std::fopen("/dev/null", "wb");
  std::FILE* report = std::tmpfile();
  if (devNull == nullptr || report == nullptr) {
    state.SkipWithError("cannot open /dev/null or a report file");
    if (devNull != nullptr) std::fclose(devNull);
    if (report != nullptr) std::fclose(report);
    return;
  }
  std::string program = "d88ls";
  std::string all = "-a";
  char* argv[] = {program.data(), all.data(), image.data(), nullptr};
  static d88extract::Lister lister;  // as the program's, one for the whole of a run
  const int status = lister.run(3, argv, report, devNull, false);
  if ((status != d88extract::kLsAllGood && status != d88extract::kLsFoundFaults) ||
      goodFileLines(report) != kDiskCopies * files) {
    state.SkipWithError("d88ls did not find every file good");
  } else {
    for (auto _ : state) lister.run(3, argv, devNull, devNull, false);
  }
  std::fclose(report);
  std::fclose(devNull);
}

void ListAllSharedDisks4M(benchmark::State& state) {
  runListAll(state, sharedDisks4M().path, static_cast<int>(sharedDisks4M().files.size()));
}
void ListAllScattered64(benchmark::State& state) {
  runListAll(state, scattered64().path, static_cast<int>(scattered64().files.size()));
}
void ListAllInReadOrder64(benchmark::State& state) {
  runListAll(state, inReadOrder64().path, static_cast<int>(inReadOrder64().files.size()));
}

bool writeWhole(const char* name, const uint8_t* data, std::size_t size) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && size > 0) {
    const ssize_t written = ::write(fd, data, size);
    ok = written > 0;
    if (ok) {
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }
  return ::close(fd) == 0 && ok;
}

// The least a run can do: read the image with one sequential read, then write each file's
// bytes, gathered from where the image holds them.
void WholeRunBaseline(benchmark::State& state) {
  const Images& made = images();
  Bytes image(made.fullDiskSize);
  Bytes file;
  runInFreshDirectories(state, [&] {
    std::FILE* in = std::fopen(made.fullDisk.c_str(), "rb");
    if (in == nullptr) return false;
    const std::size_t got = std::fread(image.data(), 1, image.size(), in);
    std::fclose(in);
    if (got != image.size()) return false;
    bool ok = true;
    for (const DiskFile& diskFile : made.files) {
      file.clear();
      for (const Span& span : diskFile.spans) {
        file.insert(file.end(), image.begin() + span.offset,
                    image.begin() + span.offset + span.length);
      }
      ok = writeWhole(diskFile.name.c_str(), file.data(), file.size()) && ok;
    }
    return ok;
  });
}

// Every sector of the full disk, one readSectors call a track. Bytes count the whole image,
// as for the sequential read it is set against.
void ReadSectorsWholeDisk(benchmark::State& state) {
  const Images& made = images();
  D88Image reader;
  if (!reader.open(made.fullDisk.c_str()) || !reader.selectDisk(0)) {
    state.SkipWithError("cannot open the full disk");
    return;
  }
  reader.setSectorRange(1, d88extract::test::kSectorsPerTrack);
  Bytes track(kTrackBytes);
  for (auto _ : state) {
    for (int t = 0; t < d88extract::test::kTrackCount; ++t) {
      if (reader.readSectors(t, t / 2, t % 2, 1, d88extract::test::kSizeCode, track.data(),
                             kTrackBytes) != kTrackBytes) {
        state.SkipWithError("a track did not read in full");
        return;
      }
      benchmark::DoNotOptimize(track.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(made.fullDiskSize));
}

// One read of the whole image file from its start, through a std::FILE as the reader uses.
void SequentialRead(benchmark::State& state) {
  const Images& made = images();
  std::FILE* in = std::fopen(made.fullDisk.c_str(), "rb");
  if (in == nullptr) {
    state.SkipWithError("cannot open the full disk");
    return;
  }
  Bytes image(made.fullDiskSize);
  for (auto _ : state) {
    if (fseeko(in, 0, SEEK_SET) != 0 ||
        std::fread(image.data(), 1, image.size(), in) != image.size()) {
      state.SkipWithError("the image did not read in full");
      break;
    }
    benchmark::DoNotOptimize(image.data());
  }
  std::fclose(in);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(made.fullDiskSize));
}

// The image read front to back through a std::FILE whose buffer is the reader's size, one
// sector record (header and data) at a time, each sector's data landing in a track: a plain
// sequential pass through the same kind of buffered stream, without the reader's seeks and
// record walks.
void SequentialStreamRead(benchmark::State& state) {
  const Images& made = images();
  std::FILE* in = std::fopen(made.fullDisk.c_str(), "rb");
  if (in == nullptr ||
      std::setvbuf(in, nullptr, _IOFBF, d88extract::BufferedFileReader::kBufferSize) != 0) {
    state.SkipWithError("cannot open the full disk");
    if (in != nullptr) std::fclose(in);
    return;
  }
  Bytes header(d88extract::test::kDiskHeaderSize);
  Bytes recordHeader(d88extract::test::kSectorHeaderSize);
  Bytes track(kTrackBytes);
  const int sectors = d88extract::test::kTrackCount * d88extract::test::kSectorsPerTrack;
  for (auto _ : state) {
    if (fseeko(in, 0, SEEK_SET) != 0 ||
        std::fread(header.data(), 1, header.size(), in) != header.size()) {
      state.SkipWithError("the image did not read in full");
      break;
    }
    for (int s = 0; s < sectors; ++s) {
      uint8_t* data =
          track.data() + (s % d88extract::test::kSectorsPerTrack) * d88extract::test::kSectorSize;
      if (std::fread(recordHeader.data(), 1, recordHeader.size(), in) != recordHeader.size() ||
          std::fread(data, 1, d88extract::test::kSectorSize, in) != d88extract::test::kSectorSize) {
        state.SkipWithError("the image did not read in full");
        break;
      }
      benchmark::DoNotOptimize(track.data());
    }
  }
  std::fclose(in);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(made.fullDiskSize));
}

// What any stream with a buffer of the reader's size pays at least over SequentialRead: the
// image read in buffer-sized pieces by position, one call a piece, and each sector's data
// copied once more, out of the piece into a track.
void BufferedCopyFloor(benchmark::State& state) {
  const Images& made = images();
  const int fd = ::open(made.fullDisk.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("cannot open the full disk");
    return;
  }
  std::vector<std::size_t> sectorOffsets;  // in file order
  for (int t = 0; t < d88extract::test::kTrackCount; ++t) {
    for (int r = 1; r <= d88extract::test::kSectorsPerTrack; ++r) {
      sectorOffsets.push_back(d88extract::bench::sectorDataOffset(t, r));
    }
  }
  Bytes buffer(d88extract::BufferedFileReader::kBufferSize);
  Bytes track(kTrackBytes);
  for (auto _ : state) {
    std::size_t s = 0;  // next sector to copy
    std::size_t start = 0;
    while (start < made.fullDiskSize) {
      const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(start));
      if (got <= 0) break;
      const std::size_t end = start + static_cast<std::size_t>(got);
      // The sectors wholly inside this piece; one cut by its end begins the next piece.
      std::size_t next = end;
      for (; s < sectorOffsets.size(); ++s) {
        const std::size_t at = sectorOffsets[s];
        if (at + d88extract::test::kSectorSize > end) {
          next = std::min(end, at);
          break;
        }
        std::memcpy(
            track.data() + (s % d88extract::test::kSectorsPerTrack) * d88extract::test::kSectorSize,
            buffer.data() + (at - start), d88extract::test::kSectorSize);
      }
      benchmark::DoNotOptimize(track.data());
      start = next;
    }
  }
  ::close(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(made.fullDiskSize));
}

// open plus selectDisk(0) on an image of kDiskCopies disks.
void openAndSelect(benchmark::State& state, const std::string& path) {
  D88Image reader;
  for (auto _ : state) {
    if (!reader.open(path.c_str()) || !reader.selectDisk(0)) {
      state.SkipWithError("cannot open the image");
      return;
    }
  }
  if (reader.getDiskCount() != kDiskCopies) state.SkipWithError("wrong number of disks");
}

void OpenFullDisks(benchmark::State& state) { openAndSelect(state, images().fullDisks); }
void OpenHeaderOnlyDisks(benchmark::State& state) { openAndSelect(state, images().headerDisks); }

BENCHMARK(WholeRun)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WholeRunBaseline)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WholeRunGet)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WholeRunChain1M)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WholeRunChain8M)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ReadSectorsWholeDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SequentialRead)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SequentialStreamRead)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BufferedCopyFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(OpenFullDisks)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(OpenHeaderOnlyDisks)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WholeRunSharedChain16M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WholeRunStaggeredChain16M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WholeRunSharedDisks4M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListAllSharedDisks4M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WholeRunScattered)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WholeRunInReadOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListAllScattered64)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ListAllInReadOrder64)->Unit(benchmark::kMillisecond)->UseRealTime();

// A measured benchmark, its baseline and the ratio of their times it should stay within (0:
// shown for reference only).
struct Pair {
  const char* measured;
  const char* baseline;
  double limit;
};

constexpr Pair kPairs[] = {
    {"WholeRun", "WholeRunBaseline", 1.2},
    {"WholeRunGet", "WholeRun", 1.1},
    {"WholeRunChain1M", "WholeRun", 10},
    {"WholeRunChain8M", "WholeRunChain1M", 10},
    {"ReadSectorsWholeDisk", "SequentialRead", 1.2},
    {"ReadSectorsWholeDisk", "SequentialStreamRead", 0},
    {"BufferedCopyFloor", "SequentialRead", 0},
    {"ReadSectorsWholeDisk", "BufferedCopyFloor", 0},
    {"OpenFullDisks", "OpenHeaderOnlyDisks", 1.2},
    {"WholeRunSharedChain16M", "WholeRun", 25},
    {"WholeRunStaggeredChain16M", "WholeRun", 25},
    {"ListAllSharedDisks4M", "WholeRunSharedDisks4M", 3},
    {"WholeRunScattered", "WholeRunInReadOrder", 3},
    {"ListAllScattered64", "ListAllInReadOrder64", 3},
};

// The console report, followed by the ratio of each pair that ran.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred) continue;
      const std::string& name = run.run_name.function_name;
      const double seconds =
          run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") medians[name] = seconds;
      } else {
        latest[name] = seconds;
      }
    }
  }

  void Finalize() override {
    std::ostream& out = GetOutputStream();
    bool first = true;
    for (const Pair& pair : kPairs) {
      double measured = 0;
      double baseline = 0;
      if (!timeOf(pair.measured, &measured) || !timeOf(pair.baseline, &baseline)) continue;
      if (first) out << "\nratio of real times (median when repeated)\n";
      first = false;
      char line[200];
      const double ratio = measured / baseline;
      if (pair.limit > 0) {
        std::snprintf(line, sizeof line, "%-25s / %-21s %7.3f  (limit %.2f: %s)\n", pair.measured,
                      pair.baseline, ratio, pair.limit, ratio <= pair.limit ? "met" : "MISSED");
      } else {
        std::snprintf(line, sizeof line, "%-25s / %-21s %7.3f\n", pair.measured, pair.baseline,
                      ratio);
      }
      out << line;
    }
    ConsoleReporter::Finalize();
  }

 private:
  bool timeOf(const std::string& name, double* seconds) const {
    for (const std::map<std::string, double>* times : {&medians, &latest}) {
      const auto found = times->find(name);
      if (found != times->end() && found->second > 0) {
        *seconds = found->second;
        return true;
      }
    }
    return false;
  }

  std::map<std::string, double> medians;
  std::map<std::string, double> latest;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
