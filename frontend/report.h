#ifndef D88EXTRACT_FRONTEND_REPORT_H_
#define D88EXTRACT_FRONTEND_REPORT_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/check_messages.h"
#include "core/disk_check.h"
#include "core/layout.h"
#include "core/track_view.h"
#include "image/d88_image.h"

// The report of a check, as every front end shows it: the images, their disks with their
// verdicts and rows (the files, or with --tracks the tracks) and the summaries. A printer
// (frontend/report_printers.h) turns it into text for people, tab-separated lines or JSON.
namespace d88extract {

// One disk checked.
struct DiskReport {
  int32_t disk = 0;
  // The check: selected, name and media type always; with the files, their rows (entries),
  // the directory read and the layout; with --tracks, only selected, name, media type, layout.
  DiskCheck check;
  std::vector<TrackView> tracks;      // with --tracks: the tracks' records, in index order
  bool good = false;                  // it passes the check (diskIsGood; with --tracks: this
                                      // layout and no sector with errors)
  std::vector<std::string> messages;  // what is said about it, each after "disk N: "
};

// One image checked.
struct ImageReport {
  std::string image;  // the path as given, its raw bytes
  ImageStanding standing = ImageStanding::kCannotOpen;
  int32_t diskCount = 0;              // the disks the image holds, checked or not
  bool tracks = false;                // its disks show their tracks rather than their files
  std::vector<std::string> messages;  // what is said about the image as a whole
  // The disks checked, in index order; a program that hands the printer one disk at a time
  // (d88ls --tracks) may keep none here: printers look only at the disk they are given.
  std::vector<DiskReport> disks;
};

// Returns the report of disk `disk` of the image open in reader with its files checked
// (checkDisk, with directory, fileBuffer and utf8Names as it takes them), its verdict
// (diskIsGood) and its messages (diskMessages).
DiskReport checkDiskFiles(D88Image& reader, int32_t disk, uint8_t (&directory)[kDirectorySize],
                          uint8_t* fileBuffer, bool utf8Names = false);

// The counts of a disk's rows, as the summary line gives them.
struct FileSummary {
  int64_t files = 0;
  int64_t bytes = 0;                         // the listed sizes that are above 0, added up
  int64_t readable = 0;                      // the readable bytes, added up
  int64_t byStatus[kEntryStatusCount] = {};  // by EntryStatus
  int64_t refused = 0;                       // names that would not be written
};

// Returns the counts of check's entries.
FileSummary summarizeFiles(const DiskCheck& check);

// Returns "3 files, 2048 bytes, 1024 readable: 1 ok, 1 damaged, 0 short, 0 unreadable, 1 empty,
// 0 refused names", the last line of a disk's report for people.
std::string fileSummaryText(const FileSummary& summary);

// The counts of a disk's tracks.
struct TrackSummary {
  int64_t tracks = 0;
  int64_t sectors = 0;  // records walked
  int64_t errors = 0;   // records with errors
  int64_t deleted = 0;  // records with the deleted-data mark
};

// Returns the counts of views.
TrackSummary summarizeTracks(const std::vector<TrackView>& views);

// Returns "80 tracks, 400 sectors: 0 sectors with errors, 0 deleted-data sectors".
std::string trackSummaryText(const TrackSummary& summary);

// Returns "disks", "cannot open", "no disk" or "not a D88 image": the standing's name in JSON.
const char* standingWord(ImageStanding standing);

// What a printer is handed, in this order: begin once; for each image beginImage, disk for
// each disk checked, endImage; end once. Each appends what it prints to *out. (A program
// writes *out and says its messages between the calls, so that they follow what they are
// about.)
class ReportPrinter {
 public:
  virtual ~ReportPrinter() = default;
  virtual void begin(std::string* out) = 0;
  virtual void beginImage(const ImageReport& image, std::string* out) = 0;
  virtual void disk(const ImageReport& image, const DiskReport& disk, std::string* out) = 0;
  virtual void endImage(const ImageReport& image, std::string* out) = 0;
  // status: the exit status the run calls for, output lost aside.
  virtual void end(int status, std::string* out) = 0;
};

}  // namespace d88extract

#endif  // D88EXTRACT_FRONTEND_REPORT_H_
