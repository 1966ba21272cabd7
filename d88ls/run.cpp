/*
 * Runs d88ls from parsed options to exit status. Each image is opened, its standing is judged, the
 * chosen disks are checked or their tracks viewed, and rows go to out while problems go to err.
 * One reader and one pair of buffers serve all the images in turn, so an image must be finished
 * with before the next is opened. Exit statuses grow with severity and are combined by taking the
 * highest. Write failures on out are collected in outputError along the way and reported once at
 * the end of the run.
 */
#include "d88ls/run.h"

#include <algorithm>
#include <string>

#include "core/check_messages.h"
#include "core/disk_check.h"
#include "core/disk_header.h"
#include "core/layout.h"
#include "core/layout_check.h"
#include "core/name_text.h"
#include "core/track_view.h"
#include "d88ls/options.h"
#include "d88ls/report.h"
#include "host/standard_streams.h"
#include "image/d88_image.h"

#ifndef D88EXTRACT_VERSION
#error "D88EXTRACT_VERSION must be defined as the project's version"
#endif

namespace d88extract {
namespace {

constexpr char kUsage[] = "Usage: d88ls [-a] [--tsv] [--tracks] IMAGE...\n";

constexpr char kHelp[] =
    "Lists the files of a D88 floppy disk image and checks that each one reads, as d88extract\n"
    "would read it, without writing anything. Tells a file that is not a D88 image, a disk\n"
    "not of the layout d88extract reads (five 1,024-byte sectors a track, the directory on\n"
    "track 1), and files read from sectors the image marks with errors or deleted data.\n"
    "\n"
    "  -a, --all      check every disk of each image, not only the first (disk 0)\n"
    "      --tracks   list the sectors of each track instead of the files\n"
    "      --tsv      print tab-separated lines for scripts, with a header line\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  every file of every disk checked reads in full, from sectors without errors, and\n"
    "     would be written, every directory read in full and every disk is of this layout\n"
    "  1  a file is damaged, short, unreadable or empty, a name would not be written, a\n"
    "     directory did not read in full, a disk is not of this layout, an image holds no\n"
    "     disk or is not a D88 image; with --tracks, a sector has errors\n"
    "  2  a usage error, an image that cannot be opened (the other images are still\n"
    "     checked), or output that could not be written\n";

}  // namespace

void Lister::message(std::FILE* out, std::FILE* err, const std::string& image,
                     const std::string& text) {
  std::fflush(out);  // what was printed before comes first
  // The flush may be what brings a failed write to light, so the stream is looked at after it and
  // before anything is written to err.
  noteOutputFailure(out, &outputError);
  std::fprintf(err, "d88ls: %s: %s\n", pathText(image).c_str(), text.c_str());
}

int Lister::listTracks(const std::string& image, int32_t disk, int32_t diskCount,
                       const LsOptions& options, std::FILE* out, std::FILE* err, bool utf8,
                       bool* firstReport) {
  const std::string diskText = "disk " + std::to_string(disk) + ": ";
  // The reader stays on the selected disk, and the layout check, track views, name and media type
  // below all rely on that.
  if (!reader.selectDisk(disk)) {
    message(out, err, image, diskText + kHeaderUnreadText);
    return kLsFoundFaults;
  }
  const LayoutCheck layout = checkLayout(reader);
  const std::vector<TrackView> views = viewTracks(reader, headers.disk(disk));
  if (options.tsv) {
    printTrackTsvLines(out, image, disk, views);
  } else {
    // A blank line separates reports. The flag belongs to the whole run, so the first report of a
    // second image is set apart as well.
    if (!*firstReport) std::fputc('\n', out);
    *firstReport = false;
    printDiskHeading(out, image, disk, diskCount, reader.getDiskName(), reader.getMediaType(),
                     utf8);
    printTrackReport(out, views);
  }
  noteOutputFailure(out, &outputError);
  int status = kLsAllGood;
  if (layout.verdict != LayoutVerdict::kThisLayout) {
    message(out, err, image, diskText + layoutVerdictText(layout));
    status = kLsFoundFaults;
  }
  // Deleted-data marks are shown in the rows but do not change the status; sectors with errors do.
  for (const TrackView& view : views) {
    if (view.marks.errors > 0) status = kLsFoundFaults;
  }
  return status;
}

int Lister::listImage(const std::string& image, const LsOptions& options, std::FILE* out,
                      std::FILE* err, bool utf8, bool* firstReport) {
  const bool opened = reader.open(image.c_str());
  if (opened && reader.getDiskCount() > 0) headers.load(reader);
  const ImageStanding standing = imageStanding(opened, reader, headers.disk(0));
  const int32_t diskCount = reader.getDiskCount();
  // Stays 0 unless the image holds usable disks, which turns both loops over disks below into
  // no-ops.
  const int32_t disks = standing != ImageStanding::kDisks ? 0
                        : options.allDisks                ? diskCount
                                                          : std::min<int32_t>(diskCount, 1);
  // Filled in disk order from 0, so checks[disk] is that disk's result. All disks are checked
  // before a row is printed, because checkMessages takes the results together. With --tracks it
  // stays empty.
  std::vector<DiskCheck> checks;
  if (!options.tracks) {
    for (int32_t disk = 0; disk < disks; ++disk) {
      checks.push_back(checkDisk(reader, disk, directoryBuffer, fileBuffer));
    }
  }
  // Each disk's messages follow its rows; those about the image come first.
  const std::vector<CheckMessage> messages = checkMessages(standing, checks);
  const auto tell = [&](int32_t disk) {
    for (const CheckMessage& said : messages) {
      if (said.disk == disk) message(out, err, image, said.text);
    }
  };
  // Has to come before the switch, which returns early for an image that cannot be opened.
  tell(kWholeImage);
  int status = kLsAllGood;
  switch (standing) {
    case ImageStanding::kCannotOpen:
      return kLsUsageOrOpen;
    case ImageStanding::kNoDisk:
    case ImageStanding::kNotD88Image:
      status = kLsFoundFaults;
      break;
    case ImageStanding::kDisks:
      break;
  }
  for (int32_t disk = 0; disk < disks; ++disk) {
    if (options.tracks) {
      // Taking the maximum keeps an earlier fault when a later disk is good.
      status = std::max(status,
                        listTracks(image, disk, diskCount, options, out, err, utf8, firstReport));
      continue;
    }
    const DiskCheck& check = checks[disk];
    if (!diskIsGood(check)) status = kLsFoundFaults;
    // A disk that could not be selected gets no rows, but its messages are still told below.
    if (check.selected) {
      if (options.tsv) {
        printTsvLines(out, image, disk, check);
      } else {
        if (!*firstReport) std::fputc('\n', out);
        *firstReport = false;
        printDiskReport(out, image, disk, diskCount, check, utf8);
      }
      noteOutputFailure(out, &outputError);
    }
    tell(disk);
  }
  // Headers are loaded only for an image that opens with a disk. Without this, the next image
  // could be judged by the headers of this one.
  headers.clear();
  reader.close();
  return status;
}

int Lister::run(int argc, char** argv, std::FILE* out, std::FILE* err, bool utf8) {
  // Both are reset so that a Lister used again does not carry over a failure from its last run.
  writeFailed = false;
  outputError = 0;
  const LsOptions options = parseLsOptions(argc, argv);
  int status = kLsAllGood;
  switch (options.action) {
    case LsOptions::Action::kUsageError:
      std::fprintf(err, "d88ls: %s\n%sTry 'd88ls --help' for more information.\n",
                   options.error.c_str(), kUsage);
      return kLsUsageOrOpen;
    case LsOptions::Action::kHelp:
      std::fprintf(out, "%s%s", kUsage, kHelp);
      break;
    case LsOptions::Action::kVersion:
      std::fprintf(out, "d88ls %s\n", D88EXTRACT_VERSION);
      break;
    case LsOptions::Action::kList: {
      // The header is printed once per run, before the first image, so the lines of all images
      // form one table.
      if (options.tsv && options.tracks) {
        printTrackTsvHeader(out);
      } else if (options.tsv) {
        printTsvHeader(out);
      }
      noteOutputFailure(out, &outputError);
      bool firstReport = true;
      for (const std::string& image : options.images) {
        // An image that cannot be opened raises the status to 2, and the loop goes on with the
        // rest.
        status = std::max(status, listImage(image, options, out, err, utf8, &firstReport));
      }
      break;
    }
  }
  noteOutputFailure(out, &outputError);
  std::string reason;
  if (!flushOutput(out, outputError, &reason)) {
    // Read through outputFailed() by main, which then skips closing standard output and so does
    // not report the same failure twice.
    writeFailed = true;
    std::fprintf(err, "d88ls: write error: %s\n", reason.c_str());
    // Lost output overrides whatever the checks found, since the report cannot be relied on to be
    // complete.
    status = kLsUsageOrOpen;
  }
  return status;
}

}  // namespace d88extract
