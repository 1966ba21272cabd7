#include "d88ls/run.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/check_messages.h"
#include "core/disk_check.h"
#include "core/disk_header.h"
#include "core/layout.h"
#include "core/layout_check.h"
#include "core/track_view.h"
#include "d88ls/options.h"
#include "frontend/open_image.h"
#include "frontend/report.h"
#include "frontend/report_printers.h"
#include "host/file_identity.h"
#include "image/d88_image.h"

#ifndef D88EXTRACT_VERSION
#error "D88EXTRACT_VERSION must be defined as the project's version"
#endif

namespace d88extract {
namespace {

constexpr char kUsage[] = "Usage: d88ls [-a] [-u] [--tsv | --json] [--tracks] IMAGE...\n";

constexpr char kHelp[] =
    "Lists the files of a D88 floppy disk image and checks that each one reads, as d88extract\n"
    "would read it, without writing anything. Tells a file that is not a D88 image, a disk\n"
    "not of the layout d88extract reads (five 1,024-byte sectors a track, the directory on\n"
    "track 1), and files read from sectors the image marks with errors or deleted data.\n"
    "\n"
    "  -a, --all         check every disk of each image, not only the first (disk 0)\n"
    "  -u, --utf8-names  judge names as d88get -u writes them: valid Shift_JIS in UTF-8\n"
    "      --tracks      list the sectors of each track instead of the files\n"
    "      --tsv         print tab-separated lines for scripts, with a header line\n"
    "      --json        print one JSON document for programs (see the manual page)\n"
    "  -h, --help        print this help and exit\n"
    "      --version     print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  every file of every disk checked reads in full, from sectors without errors, and\n"
    "     would be written, every directory read in full and every disk is of this layout\n"
    "  1  a file is damaged, short, unreadable or empty, a name would not be written, a\n"
    "     directory did not read in full, a disk is not of this layout or runs past the\n"
    "     image's end, an image holds no disk or is not a D88 image; with --tracks, a\n"
    "     sector has errors\n"
    "  2  a usage error, an image that cannot be opened or that the output writes into\n"
    "     (the other images are still checked), or output that could not be written\n";

}  // namespace

DiskReport Lister::checkTracks(int32_t disk) {
  DiskReport report;
  report.disk = disk;
  if (!reader.selectDisk(disk)) {
    report.messages.push_back(kHeaderUnreadText);
    return report;
  }
  DiskCheck& check = report.check;
  check.selected = true;
  check.name = reader.getDiskName();
  check.mediaType = reader.getMediaType();
  check.layout = checkLayout(reader);
  check.bytesPastEnd = diskBytesPastEnd(reader, disk);
  const bool reachedBefore = budget.reached;
  report.tracks = viewTracks(reader, headers.disk(disk), budgetKnown ? &budget : nullptr);
  report.good = check.layout.verdict == LayoutVerdict::kThisLayout && check.bytesPastEnd == 0;
  if (check.bytesPastEnd > 0) report.messages.push_back(cutDiskText(check.bytesPastEnd));
  if (check.layout.verdict != LayoutVerdict::kThisLayout) {
    report.messages.push_back(layoutVerdictText(check.layout));
  }
  if (budget.reached && !reachedBefore) {
    // Tracks that share their records would list them again and again: what is listed of an
    // image is bounded by its size, and the listing says where it stops.
    report.messages.push_back(listingLimitText(budgetSize));
    report.good = false;
  }
  for (const TrackView& view : report.tracks) {
    if (view.marks.errors > 0) report.good = false;
  }
  return report;
}

void Lister::startListing() {
  if (listingStarted) return;
  listingStarted = true;
  sink.write(listingStart);
}

bool Lister::refuseImagesWrittenInto(const std::vector<std::string>& images) {
  std::vector<const std::string*> intoOutput;
  bool intoErrors = false;
  for (const std::string& image : images) {
    FileIdentity identity;
    if (!identifyPath(image.c_str(), &identity)) continue;
    if (streamSharesStorage(errors, identity)) intoErrors = true;
    if (streamSharesStorage(output, identity)) intoOutput.push_back(&image);
  }
  if (!intoErrors && intoOutput.empty()) return false;
  if (!intoErrors) {
    for (const std::string* image : intoOutput) {
      sink.tell(*image, "input file is output file", kLsUsageOrOpen);
    }
  }
  sink.raise(kLsUsageOrOpen);
  return true;
}

void Lister::listImage(const std::string& image, const LsOptions& options, ReportPrinter* printer) {
  const OpenedImage opened = openImage(reader, image);
  // Nothing is written into an image, as cat refuses it: not its report, nor a message when
  // that would go into it; its listing is left out, and the others go on.
  FileIdentity identity;
  if (opened.opened && reader.getFileIdentity(&identity)) {
    const bool intoErrors = streamSharesStorage(errors, identity);
    if (intoErrors || streamSharesStorage(output, identity)) {
      reader.close();
      if (!intoErrors) sink.tell(image, "input file is output file", kLsUsageOrOpen);
      sink.raise(kLsUsageOrOpen);
      refusedOutput = true;
      return;
    }
  }
  startListing();
  if (opened.opened && reader.getDiskCount() > 0) headers.load(reader);
  if (options.allDisks) reader.expectReadsOfEveryDisk();
  ImageReport report;
  report.image = image;
  report.standing = imageStanding(opened.opened, reader, headers.disk(0), opened.compression);
  report.diskCount = reader.getDiskCount();
  report.tracks = options.tracks;
  uint64_t size = 0;
  budgetKnown = opened.opened && reader.getImageSize(&size);
  budget = listingBudget(size);
  budgetSize = budget.left;
  const int32_t disks = report.standing != ImageStanding::kDisks ? 0
                        : options.allDisks                       ? report.diskCount
                                           : std::min<int32_t>(report.diskCount, 1);
  if (!options.tracks) {
    for (int32_t disk = 0; disk < disks; ++disk) {
      report.disks.push_back(
          checkDiskFiles(reader, disk, directoryBuffer, fileBuffer, options.utf8Names));
    }
  }
  const std::string whole = standingText(report.standing, opened.reason, opened.compression);
  if (!whole.empty()) report.messages.push_back(whole);
  // Each disk's messages follow its rows; those about the image come first.
  for (const std::string& text : report.messages) sink.tell(image, text, kLsAllGood);
  switch (report.standing) {
    case ImageStanding::kCannotOpen:
      sink.raise(kLsUsageOrOpen);
      break;
    case ImageStanding::kNoDisk:
    case ImageStanding::kNotD88Image:
      sink.raise(kLsFoundFaults);
      break;
    case ImageStanding::kDisks:
      break;
  }
  std::string text;
  printer->beginImage(report, &text);
  for (int32_t disk = 0; disk < disks; ++disk) {
    // A disk's tracks are checked, printed and let go one disk at a time: the walks of a
    // disk's tracks take megabytes.
    DiskReport tracked;
    if (options.tracks) tracked = checkTracks(disk);
    const DiskReport& checked =
        options.tracks ? tracked : report.disks[static_cast<std::size_t>(disk)];
    printer->disk(report, checked, &text);
    sink.write(text);
    text.clear();
    for (const std::string& said : checked.messages) sink.tell(image, disk, said, kLsAllGood);
    if (!checked.good) sink.raise(kLsFoundFaults);
  }
  printer->endImage(report, &text);
  sink.write(text);
  if (report.standing == ImageStanding::kCannotOpen) return;
  headers.clear();
  reader.close();
}

int Lister::run(int argc, char** argv, std::FILE* out, std::FILE* err, bool utf8) {
  sink.start(out, err, utf8);
  const LsOptions options = parseLsOptions(argc, argv);
  switch (options.action) {
    case LsOptions::Action::kUsageError:
      sink.usageError(options.error, kUsage, kLsUsageOrOpen);
      return sink.getStatus();
    case LsOptions::Action::kHelp:
      sink.write(std::string(kUsage) + kHelp);
      break;
    case LsOptions::Action::kVersion:
      sink.write(std::string("d88ls ") + D88EXTRACT_VERSION + "\n");
      break;
    case LsOptions::Action::kList: {
      std::unique_ptr<ReportPrinter> printer = options.json  ? makeJsonPrinter()
                                               : options.tsv ? makeTsvPrinter(options.tracks)
                                                             : makeTextPrinter(utf8);
      output = out;
      errors = err;
      listingStart.clear();
      listingStarted = false;
      refusedOutput = false;
      // The listing starts with the first image listed, so that nothing goes into an image
      // refused as the output before it.
      printer->begin(&listingStart);
      // Of several images, one that out or err writes into would take what is said of those
      // before it: then none is listed.
      if (options.images.size() > 1 && refuseImagesWrittenInto(options.images)) break;
      for (const std::string& image : options.images) listImage(image, options, printer.get());
      // A run that refused its only images as its output writes nothing at all.
      if (listingStarted || !refusedOutput) {
        startListing();
        std::string text;
        printer->end(sink.getStatus(), &text);
        sink.write(text);
      }
      break;
    }
  }
  return sink.finish();
}

}  // namespace d88extract
