#ifndef D88EXTRACT_D88LS_RUN_H_
#define D88EXTRACT_D88LS_RUN_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/disk_header.h"
#include "core/layout.h"
#include "core/track_view.h"
#include "d88ls/options.h"
#include "frontend/diagnostics.h"
#include "frontend/report.h"
#include "image/d88_image.h"

namespace d88extract {

// d88ls's exit statuses.
constexpr int kLsAllGood = 0;  // every entry ok and written, every directory read in full
// An entry not ok or not written, a directory cut short, a disk of another layout, no disk, not
// a D88 image; with --tracks, a sector with errors.
constexpr int kLsFoundFaults = 1;
constexpr int kLsUsageOrOpen = 2;  // a usage error, an image that cannot be opened, lost output

// d88ls's state: its reader and the directory and file buffers its checks read into. main owns
// one with static lifetime; tests make a fresh one per run. About 400 KiB: not for the stack.
class Lister {
 public:
  Lister() = default;
  Lister(const Lister&) = delete;
  Lister& operator=(const Lister&) = delete;

  // One run on argv (argc entries, argv[0] the program name): checks disk 0, or every disk
  // with -a, of each image given, reading as d88extract reads and writing no file, and prints
  // the report (or --tsv lines, or --json's document) to out; help and version go to out too.
  // Problems with an image go to err as "d88ls: IMAGE: ...", usage errors as "d88ls: ...". utf8
  // tells whether out takes UTF-8, for showing Shift_JIS names. Flushes out at the end; when that
  // or any write to it failed, says "d88ls: write error: REASON" on err. Returns the exit status:
  // the highest of the above that applies; images after one that cannot be opened are still
  // checked.
  int run(int argc, char** argv, std::FILE* out, std::FILE* err, bool utf8);

  // Whether the last run found a write to out failed (and said so).
  bool outputFailed() const { return sink.outputLostTold(); }

  // For main, after run: closes standard output (Diagnostics::closeStandardOutput); returns
  // the exit status.
  int closeStandardOutput() { return sink.closeStandardOutput(); }

 private:
  // Writes the start of the listing (listingStart), once a run.
  void startListing();
  // Checks one image and prints its report with printer; raises the run's status as it calls
  // for. An image that out or err writes into is not listed: "input file is output file" on
  // err (nothing when err is the image), status 2.
  void listImage(const std::string& image, const LsOptions& options, ReportPrinter* printer);
  // Before any of several images is listed: when out or err writes into one of them, says
  // "input file is output file" of each that out writes into (nothing when err writes into
  // one), raises status 2 and returns true, so that nothing is listed; else false.
  bool refuseImagesWrittenInto(const std::vector<std::string>& images);
  // The tracks of disk `disk` of the image open in reader (--tracks).
  DiskReport checkTracks(int32_t disk);

  Diagnostics sink{"d88ls", kLsUsageOrOpen};
  std::FILE* output = nullptr;  // the run's out and err
  std::FILE* errors = nullptr;
  std::string listingStart;     // what the printer writes before the first image
  bool listingStarted = false;  // listingStart is written
  bool refusedOutput = false;   // an image was left out as what out or err writes into
  D88Image reader;
  ImageHeaders headers;      // the headers of the image being checked, when it reads again
  ListingBudget budget;      // what --tracks may still list of the image
  int64_t budgetSize = 0;    // all it may list
  bool budgetKnown = false;  // the image's size is known: with none, no budget
  // Left uninitialised, as d88get's: each is read only as far as it is written, and zeroing
  // 400 KiB in the static Lister's constructor costs a run 100 pages.
  uint8_t directoryBuffer[kDirectorySize];
  uint8_t fileBuffer[kFileBufferSize];
};

}  // namespace d88extract

#endif  // D88EXTRACT_D88LS_RUN_H_
