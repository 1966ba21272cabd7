#include "frontend/report.h"

#include "core/sector_marks.h"
#include "frontend/append_format.h"

namespace d88extract {
namespace {

const char* plural(int64_t count) { return count == 1 ? "" : "s"; }

}  // namespace

DiskReport checkDiskFiles(D88Image& reader, int32_t disk, uint8_t (&directory)[kDirectorySize],
                          uint8_t* fileBuffer, bool utf8Names) {
  DiskReport report;
  report.disk = disk;
  report.check = checkDisk(reader, disk, directory, fileBuffer, utf8Names);
  report.good = diskIsGood(report.check);
  const DiskCheck& check = report.check;
  report.messages =
      diskMessages(check.selected, check.layout, check.directoryBytes, check.bytesPastEnd);
  return report;
}

FileSummary summarizeFiles(const DiskCheck& check) {
  FileSummary summary;
  for (const CheckedEntry& checked : check.entries) {
    ++summary.files;
    ++summary.byStatus[static_cast<int>(checked.status)];
    if (!checked.nameWritten) ++summary.refused;
    if (checked.size > 0) summary.bytes += checked.size;
    summary.readable += checked.readable;
  }
  return summary;
}

std::string fileSummaryText(const FileSummary& summary) {
  const auto count = [&summary](EntryStatus status) {
    return static_cast<long long>(summary.byStatus[static_cast<int>(status)]);
  };
  std::string text;
  appendFormat(&text,
               "%lld file%s, %lld bytes, %lld readable: %lld ok, %lld damaged, %lld short, "
               "%lld unreadable, %lld empty, %lld refused name%s",
               static_cast<long long>(summary.files), plural(summary.files),
               static_cast<long long>(summary.bytes), static_cast<long long>(summary.readable),
               count(EntryStatus::kOk), count(EntryStatus::kDamaged), count(EntryStatus::kShort),
               count(EntryStatus::kUnreadable), count(EntryStatus::kEmpty),
               static_cast<long long>(summary.refused), plural(summary.refused));
  return text;
}

TrackSummary summarizeTracks(const std::vector<TrackView>& views) {
  TrackSummary summary;
  for (const TrackView& view : views) {
    ++summary.tracks;
    summary.sectors += static_cast<int64_t>(view.walk.records.size());
    summary.errors += view.marks.errors;
    summary.deleted += view.marks.deleted;
  }
  return summary;
}

std::string trackSummaryText(const TrackSummary& summary) {
  std::string text;
  appendFormat(&text, "%lld track%s, %lld sector%s: %s, %s", static_cast<long long>(summary.tracks),
               plural(summary.tracks), static_cast<long long>(summary.sectors),
               plural(summary.sectors),
               sectorErrorsText(static_cast<int32_t>(summary.errors)).c_str(),
               deletedSectorsText(static_cast<int32_t>(summary.deleted)).c_str());
  return text;
}

const char* standingWord(ImageStanding standing) {
  switch (standing) {
    case ImageStanding::kCannotOpen:
      return "cannot open";
    case ImageStanding::kNoDisk:
      return "no disk";
    case ImageStanding::kNotD88Image:
      return "not a D88 image";
    case ImageStanding::kDisks:
      break;
  }
  return "disks";
}

}  // namespace d88extract
