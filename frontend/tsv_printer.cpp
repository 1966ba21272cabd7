#include <string>
#include <vector>

#include "core/name_text.h"
#include "frontend/append_format.h"
#include "frontend/report_printers.h"

namespace d88extract {
namespace {

std::string trackSectorsField(const std::vector<D88Image::TrackRecord>& records) {
  std::string field;
  for (const D88Image::TrackRecord& record : records) {
    if (!field.empty()) field += ',';
    field += std::to_string(record.c) + '.' + std::to_string(record.h) + '.' +
             std::to_string(record.r) + '.' + std::to_string(record.n);
  }
  return field;
}

void appendFileLines(std::string* out, const std::string& path, int32_t disk,
                     const DiskCheck& check) {
  for (const CheckedEntry& checked : check.entries) {
    const DirectoryEntry& entry = checked.entry;
    appendFormat(out, "%s\t%d\t%u\t%s\t%u\t%u\t%u\t%u\t%d\t%d\t%s\t%s\t%d\t%d\n", path.c_str(),
                 static_cast<int>(disk), static_cast<unsigned>(checked.slot),
                 tsvField(entry.name).c_str(), static_cast<unsigned>(entry.startTrack),
                 static_cast<unsigned>(entry.startSector), static_cast<unsigned>(entry.endTrack),
                 static_cast<unsigned>(entry.endSector), static_cast<int>(checked.size),
                 static_cast<int>(checked.readable), statusWord(checked.status),
                 checked.nameWritten ? "yes" : "no", static_cast<int>(checked.marks.errors),
                 static_cast<int>(checked.marks.deleted));
  }
}

void appendTrackLines(std::string* out, const std::string& path, int32_t disk,
                      const std::vector<TrackView>& views) {
  for (const TrackView& view : views) {
    const std::string offset = view.offsetKnown ? std::to_string(view.offset) : "-";
    appendFormat(out, "%s\t%d\t%d\t%s\t%d\t%s\t%d\t%d\n", path.c_str(), static_cast<int>(disk),
                 static_cast<int>(view.track), offset.c_str(),
                 static_cast<int>(view.walk.records.size()),
                 trackSectorsField(view.walk.records).c_str(), static_cast<int>(view.marks.errors),
                 static_cast<int>(view.marks.deleted));
  }
}

class TsvPrinter : public ReportPrinter {
 public:
  explicit TsvPrinter(bool tracks) : tracks(tracks) {}

  void begin(std::string* out) override {
    *out += tracks ? "image\tdisk\ttrack\toffset\trecords\tsectors\terrors\tdeleted\n"
                   : "image\tdisk\tslot\tname\tstart_track\tstart_sector\tend_track\tend_sector"
                     "\tsize\treadable\tstatus\tname_ok\terrors\tdeleted\n";
  }
  void beginImage(const ImageReport&, std::string*) override {}
  void disk(const ImageReport& image, const DiskReport& disk, std::string* out) override {
    if (!disk.check.selected) return;
    if (image.tracks) {
      appendTrackLines(out, tsvField(image.image), disk.disk, disk.tracks);
    } else {
      appendFileLines(out, tsvField(image.image), disk.disk, disk.check);
    }
  }
  void endImage(const ImageReport&, std::string*) override {}
  void end(int, std::string*) override {}

 private:
  const bool tracks;
};

}  // namespace

std::unique_ptr<ReportPrinter> makeTsvPrinter(bool tracks) {
  return std::make_unique<TsvPrinter>(tracks);
}

}  // namespace d88extract
