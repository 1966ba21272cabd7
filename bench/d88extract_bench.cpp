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
#include "host/buffered_file_reader.h"
#include "image/d88_image.h"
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
      int track = entry.startTrack;
      int r = entry.startSector;
      for (;;) {
        file.spans.push_back(
            {d88extract::bench::sectorDataOffset(track, r), d88extract::test::kSectorSize});
        if (track == entry.endTrack && r == entry.endSector) break;
        if (r == d88extract::test::kSectorsPerTrack) {
          ++track;
          r = 1;
        } else {
          ++r;
        }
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
  runInFreshDirectories(
      state, [&] { return d88extract::runExtractor(2, argv, devNull, devNull) == 0; }, files);
  std::fclose(devNull);
}

void WholeRun(benchmark::State& state) { runWholeTool(state, images().fullDisk, images().files); }

// The whole tool on the chain disks: 40 small files, every sector behind records that match
// nothing, 65,488 of them in the 1 MiB image, 524,241 in the 8 MiB one.
void WholeRunChain1M(benchmark::State& state) {
  runWholeTool(state, images().chainDisk1M, images().chainFiles);
}
void WholeRunChain8M(benchmark::State& state) {
  runWholeTool(state, images().chainDisk8M, images().chainFiles);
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
BENCHMARK(WholeRunChain1M)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(WholeRunChain8M)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(ReadSectorsWholeDisk)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SequentialRead)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SequentialStreamRead)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BufferedCopyFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(OpenFullDisks)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(OpenHeaderOnlyDisks)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A measured benchmark, its baseline and the ratio of their times it should stay within (0:
// shown for reference only).
struct Pair {
  const char* measured;
  const char* baseline;
  double limit;
};

constexpr Pair kPairs[] = {
    {"WholeRun", "WholeRunBaseline", 1.2},
    {"WholeRunChain1M", "WholeRun", 10},
    {"WholeRunChain8M", "WholeRunChain1M", 10},
    {"ReadSectorsWholeDisk", "SequentialRead", 1.2},
    {"ReadSectorsWholeDisk", "SequentialStreamRead", 0},
    {"BufferedCopyFloor", "SequentialRead", 0},
    {"ReadSectorsWholeDisk", "BufferedCopyFloor", 0},
    {"OpenFullDisks", "OpenHeaderOnlyDisks", 1.2},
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
      char line[160];
      const double ratio = measured / baseline;
      if (pair.limit > 0) {
        std::snprintf(line, sizeof line, "%-22s / %-20s %6.3f  (limit %.2f: %s)\n", pair.measured,
                      pair.baseline, ratio, pair.limit, ratio <= pair.limit ? "met" : "MISSED");
      } else {
        std::snprintf(line, sizeof line, "%-22s / %-20s %6.3f\n", pair.measured, pair.baseline,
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
