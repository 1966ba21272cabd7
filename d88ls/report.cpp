#include "d88ls/report.h"

#include <algorithm>
#include <vector>

#include "core/disk_summary.h"
#include "core/name_text.h"
#include "core/sector_marks.h"

namespace d88extract {
namespace {

// d88extract pads names to the width of the name field; wider shown names widen the column.
constexpr std::size_t kMinNameWidth = kNameFieldSize;

// Zero takes the plural too: "0 files", "1 file", "2 files".
const char* plural(int64_t count) { return count == 1 ? "" : "s"; }

// With a null buffer of size 0, snprintf writes nothing and returns the length the text would
// have. A minus sign counts, so -1 is 2 wide.
std::size_t decimalWidth(int64_t value) {
  return static_cast<std::size_t>(std::snprintf(nullptr, 0, "%lld", static_cast<long long>(value)));
}

// Counts the digits without a "0x" prefix: 0x2b0 gives 3, and 0 gives 1.
std::size_t hexWidth(uint32_t value) {
  return static_cast<std::size_t>(std::snprintf(nullptr, 0, "%x", static_cast<unsigned>(value)));
}

// The status of a row with its notes: "damaged, 2 sectors with errors, 1 deleted-data sector".
std::string statusText(const CheckedEntry& checked) {
  // Counts of 0 add no note, so a row without marks and with a writable name shows the status word
  // alone.
  std::string text = statusWord(checked.status);
  if (checked.marks.errors > 0) text += ", " + sectorErrorsText(checked.marks.errors);
  if (checked.marks.deleted > 0) text += ", " + deletedSectorsText(checked.marks.deleted);
  if (!checked.nameWritten) text += ", name not written";
  return text;
}

std::string trackSectorsField(const std::vector<D88Image::TrackRecord>& records) {
  std::string field;
  for (const D88Image::TrackRecord& record : records) {
    if (!field.empty()) field += ',';
    field += std::to_string(record.c) + '.' + std::to_string(record.h) + '.' +
             std::to_string(record.r) + '.' + std::to_string(record.n);
  }
  return field;
}

// The sector numbers of one run: "R 1-16" when they count up from one number by one,
// "R 1-16 interleaved" when they are those numbers in another order, else each in stored order.
std::string sectorNumbersText(const std::vector<D88Image::TrackRecord>& records, std::size_t begin,
                              std::size_t end) {
  std::vector<int> numbers;
  for (std::size_t i = begin; i < end; ++i) numbers.push_back(records[i].r);
  // The sorted copy is for finding the range. numbers keeps the stored order, which the interleave
  // test and the plain list below still need.
  std::vector<int> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  bool counts = true;  // sorted, they are lo, lo + 1, ..., hi
  // A gap or a duplicate ends the count. Stored 1,3,2 sorts to 1,2,3 and gives "R 1-3
  // interleaved", whereas 1,1,2 fails at the second 1 and is listed as "R 1,1,2".
  for (std::size_t i = 1; i < sorted.size(); ++i) counts = counts && sorted[i] == sorted[i - 1] + 1;
  if (counts) {
    // front() needs at least one number. recordsText ensures this, as each run it passes starts
    // with end at begin + 1.
    std::string text = "R " + std::to_string(sorted.front());
    if (sorted.size() > 1) text += '-' + std::to_string(sorted.back());
    if (numbers != sorted) text += " interleaved";
    return text;
  }
  std::string text = "R ";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(numbers[i]);
  }
  return text;
}

// A track's records in runs of one C, H and N: "C0 H1  5 x 1024  R 1-5; C0 H1  1 x 256  R 9".
std::string recordsText(const TrackRecords& walk) {
  const std::vector<D88Image::TrackRecord>& records = walk.records;
  if (records.empty()) return "no sector";
  std::string text;
  for (std::size_t begin = 0; begin < records.size();) {
    std::size_t end = begin + 1;
    // Only neighbours are joined. If the N values in stored order are 3, 3, 1, 3, the result is
    // three runs of 2, 1 and 1 records, so the text keeps the order on the track. The bounds test
    // must come first, since end may already be past the last record.
    while (end < records.size() && records[end].c == records[begin].c &&
           records[end].h == records[begin].h && records[end].n == records[begin].n) {
      ++end;
    }
    if (!text.empty()) text += "; ";
    text += "C" + std::to_string(records[begin].c) + " H" + std::to_string(records[begin].h) +
            "  " + std::to_string(end - begin) + " x " + sectorSizeText(records[begin].n) + "  " +
            sectorNumbersText(records, begin, end);
    // The next run starts at the record that broke this one, so no record is skipped or shown
    // twice.
    begin = end;
  }
  if (walk.cut) text += "; more records, not read";
  return text;
}

}  // namespace

// The column order here must match the format string in printTsvLines, since nothing else ties the
// two together.
void printTsvHeader(std::FILE* out) {
  std::fputs(
      "image\tdisk\tslot\tname\tstart_track\tstart_sector\tend_track\tend_sector\tsize\treadable"
      "\tstatus\tname_ok\terrors\tdeleted\n",
      out);
}

void printTsvLines(std::FILE* out, const std::string& image, int32_t disk, const DiskCheck& check) {
  const std::string path = tsvField(image);
  for (const CheckedEntry& checked : check.entries) {
    const DirectoryEntry& entry = checked.entry;
    // Both text fields pass through tsvField, and the numbers are cast to the exact types that the
    // format expects.
    std::fprintf(out, "%s\t%d\t%u\t%s\t%u\t%u\t%u\t%u\t%d\t%d\t%s\t%s\t%d\t%d\n", path.c_str(),
                 static_cast<int>(disk), static_cast<unsigned>(checked.slot),
                 tsvField(entry.name).c_str(), static_cast<unsigned>(entry.startTrack),
                 static_cast<unsigned>(entry.startSector), static_cast<unsigned>(entry.endTrack),
                 static_cast<unsigned>(entry.endSector), static_cast<int>(checked.size),
                 static_cast<int>(checked.readable), statusWord(checked.status),
                 checked.nameWritten ? "yes" : "no", static_cast<int>(checked.marks.errors),
                 static_cast<int>(checked.marks.deleted));
  }
}

void printDiskHeading(std::FILE* out, const std::string& image, int32_t disk, int32_t diskCount,
                      const std::string& name, int mediaType, bool utf8) {
  std::fprintf(out, "%s: disk %d of %d, name \"%s\", media type 0x%02x\n", pathText(image).c_str(),
               static_cast<int>(disk), static_cast<int>(diskCount),
               showText(name, utf8).text.c_str(), static_cast<unsigned>(mediaType));
}

void printDiskReport(std::FILE* out, const std::string& image, int32_t disk, int32_t diskCount,
                     const DiskCheck& check, bool utf8) {
  printDiskHeading(out, image, disk, diskCount, check.name, check.mediaType, utf8);

  std::vector<ShownText> names;
  std::size_t nameWidth = kMinNameWidth;
  std::size_t sizeWidth = 1;
  std::size_t readableWidth = 1;
  for (const CheckedEntry& checked : check.entries) {
    names.push_back(showText(checked.entry.name, utf8));
    nameWidth = std::max(nameWidth, names.back().width);
    sizeWidth = std::max(sizeWidth, decimalWidth(checked.size));
    readableWidth = std::max(readableWidth, decimalWidth(checked.readable));
  }

  for (std::size_t i = 0; i < check.entries.size(); ++i) {
    const CheckedEntry& checked = check.entries[i];
    const DirectoryEntry& entry = checked.entry;
    std::fprintf(out, "  %s%*s  %02x %02x  %02x %02x  %*d  %*d  %s\n", names[i].text.c_str(),
                 static_cast<int>(nameWidth - names[i].width), "",
                 static_cast<unsigned>(entry.startTrack), static_cast<unsigned>(entry.startSector),
                 static_cast<unsigned>(entry.endTrack), static_cast<unsigned>(entry.endSector),
                 static_cast<int>(sizeWidth), static_cast<int>(checked.size),
                 static_cast<int>(readableWidth), static_cast<int>(checked.readable),
                 statusText(checked).c_str());
  }
  std::fprintf(out, "%s\n", summaryText(summarizeDisk(check)).c_str());
}

void printTrackTsvHeader(std::FILE* out) {
  std::fputs("image\tdisk\ttrack\toffset\trecords\tsectors\terrors\tdeleted\n", out);
}

void printTrackTsvLines(std::FILE* out, const std::string& image, int32_t disk,
                        const std::vector<TrackView>& views) {
  const std::string path = tsvField(image);
  for (const TrackView& view : views) {
    // The offset is decimal here, unlike the hex in printTrackReport.
    const std::string offset = view.offsetKnown ? std::to_string(view.offset) : "-";
    std::fprintf(out, "%s\t%d\t%d\t%s\t%d\t%s\t%d\t%d\n", path.c_str(), static_cast<int>(disk),
                 static_cast<int>(view.track), offset.c_str(),
                 static_cast<int>(view.walk.records.size()),
                 trackSectorsField(view.walk.records).c_str(), static_cast<int>(view.marks.errors),
                 static_cast<int>(view.marks.deleted));
  }
}

void printTrackReport(std::FILE* out, const std::vector<TrackView>& views) {
  // Starts at 1 so that the column has a width even when no offset is known.
  std::size_t offsetWidth = 1;
  for (const TrackView& view : views) {
    if (view.offsetKnown) offsetWidth = std::max(offsetWidth, hexWidth(view.offset));
  }
  SectorMarkCounts total;
  int64_t sectors = 0;
  for (const TrackView& view : views) {
    std::string offset = "-";
    if (view.offsetKnown) {
      // sizeof "0x" is 3, as it includes the terminating null. With two digits for each of the 4
      // bytes, that makes 11 characters, enough for the largest offset.
      char hex[sizeof "0x" + 2 * sizeof(uint32_t)];
      // Pads with zeros to the widest offset. With a width of 5, 0x2b0 is shown as 0x002b0.
      std::snprintf(hex, sizeof hex, "0x%0*x", static_cast<int>(offsetWidth),
                    static_cast<unsigned>(view.offset));
      offset = hex;
    }
    std::string marks;
    if (view.marks.errors > 0) marks += ", " + sectorErrorsText(view.marks.errors);
    if (view.marks.deleted > 0) marks += ", " + deletedSectorsText(view.marks.deleted);
    // The 2 added to the width makes room for "0x", so a lone "-" fills the same column as a full
    // offset.
    std::fprintf(out, "  %3d  %-*s  %s%s\n", static_cast<int>(view.track),
                 static_cast<int>(offsetWidth + 2), offset.c_str(), recordsText(view.walk).c_str(),
                 marks.c_str());
    total.errors += view.marks.errors;
    total.deleted += view.marks.deleted;
    sectors += static_cast<int64_t>(view.walk.records.size());
  }
  const int64_t tracks = static_cast<int64_t>(views.size());
  // Both totals are printed even when they are 0, whereas the rows above leave such counts out.
  std::fprintf(out, "%lld track%s, %lld sector%s: %s, %s\n", static_cast<long long>(tracks),
               plural(tracks), static_cast<long long>(sectors), plural(sectors),
               sectorErrorsText(total.errors).c_str(), deletedSectorsText(total.deleted).c_str());
}

}  // namespace d88extract
