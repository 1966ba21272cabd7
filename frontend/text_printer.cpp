#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/file_name.h"
#include "core/name_text.h"
#include "core/sector_marks.h"
#include "frontend/append_format.h"
#include "frontend/report_printers.h"

namespace d88extract {
namespace {

// d88extract pads names to the width of the name field; wider shown names widen the column.
constexpr std::size_t kMinNameWidth = kNameFieldSize;

// The most characters of an int64_t in decimal: a sign and 19 digits.
constexpr std::size_t kDecimalRoom = 20;
constexpr int64_t kDecimalBase = 10;
// A row's fields after its name: "  tt ss  tt ss  " (16), then two numbers, each of at most
// kDecimalRoom characters and followed by two spaces.
constexpr std::size_t kRowFieldsRoom = 16 + 2 * (kDecimalRoom + 2);

// Writes value in decimal at the end of room, which holds kDecimalRoom; returns where it begins.
char* formatDecimal(int64_t value, char* roomEnd) {
  char* at = roomEnd;
  // Digit by digit from the magnitude's negative, which every int64_t has.
  int64_t rest = value < 0 ? value : -value;
  do {
    *--at = static_cast<char>('0' - rest % kDecimalBase);
    rest /= kDecimalBase;
  } while (rest != 0);
  if (value < 0) *--at = '-';
  return at;
}

std::size_t decimalWidth(int64_t value) {
  char room[kDecimalRoom];
  return static_cast<std::size_t>(room + kDecimalRoom - formatDecimal(value, room + kDecimalRoom));
}

std::size_t hexWidth(uint32_t value) {
  return static_cast<std::size_t>(std::snprintf(nullptr, 0, "%x", static_cast<unsigned>(value)));
}

// Appends the status of a row with its notes: "damaged, 2 sectors with errors, 1 deleted-data
// sector"; a name not written that -u writes says so, as it would be written. Each part as far
// as a zero byte, as "%s" writes it.
void appendStatus(std::string* out, const CheckedEntry& checked, bool utf8) {
  *out += statusWord(checked.status);
  if (checked.marks.errors > 0) {
    *out += ", ";
    *out += sectorErrorsText(checked.marks.errors).c_str();
  }
  if (checked.marks.deleted > 0) {
    *out += ", ";
    *out += deletedSectorsText(checked.marks.deleted).c_str();
  }
  if (!checked.nameWritten) {
    *out += ", name not written";
    std::string converted;
    if (writtenOnlyInUtf8(checked.entry.name, &converted)) {
      *out += " (-u writes it as ";
      *out += showPath(converted, utf8).c_str();
      *out += ")";
    }
  }
}

// The sector numbers of one run: "R 1-16" when they count up from one number by one,
// "R 1-16 interleaved" when they are those numbers in another order, else each in stored order.
std::string sectorNumbersText(const std::vector<D88Image::TrackRecord>& records, std::size_t begin,
                              std::size_t end) {
  std::vector<int> numbers;
  for (std::size_t i = begin; i < end; ++i) numbers.push_back(records[i].r);
  std::vector<int> sorted = numbers;
  std::sort(sorted.begin(), sorted.end());
  bool counts = true;  // sorted, they are lo, lo + 1, ..., hi
  for (std::size_t i = 1; i < sorted.size(); ++i) counts = counts && sorted[i] == sorted[i - 1] + 1;
  if (counts) {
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
    while (end < records.size() && records[end].c == records[begin].c &&
           records[end].h == records[begin].h && records[end].n == records[begin].n) {
      ++end;
    }
    if (!text.empty()) text += "; ";
    text += "C" + std::to_string(records[begin].c) + " H" + std::to_string(records[begin].h) +
            "  " + std::to_string(end - begin) + " x " + sectorSizeText(records[begin].n) + "  " +
            sectorNumbersText(records, begin, end);
    begin = end;
  }
  if (walk.cut) text += "; more records, not read";
  return text;
}

void appendHeading(std::string* out, const ImageReport& image, const DiskReport& disk, bool utf8) {
  appendFormat(out, "%s: disk %d of %d, name \"%s\", media type 0x%02x\n",
               showPath(image.image, utf8).c_str(), static_cast<int>(disk.disk),
               static_cast<int>(image.diskCount), showText(disk.check.name, utf8).text.c_str(),
               static_cast<unsigned>(disk.check.mediaType));
}

void appendFiles(std::string* out, const DiskCheck& check, bool utf8) {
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
    // The row is put together by hand, its fields after the name in one buffer: a listing of
    // 64 disks of 319 entries each is mostly rows.
    *out += "  ";
    *out += names[i].text.c_str();
    out->append(nameWidth - names[i].width, ' ');
    char fields[kRowFieldsRoom];
    char* at = fields;
    const auto put = [&at](const char* text) {
      while (*text != '\0') *at++ = *text++;
    };
    const auto putHex = [&at](uint8_t value) {
      static const char kDigits[] = "0123456789abcdef";
      constexpr unsigned kNibble = 4;
      *at++ = kDigits[value >> kNibble];
      *at++ = kDigits[value & ((1u << kNibble) - 1)];
    };
    const auto putRight = [&at](int64_t value, std::size_t width) {
      char room[kDecimalRoom];
      const char* begin = formatDecimal(value, room + kDecimalRoom);
      const std::size_t length = static_cast<std::size_t>(room + kDecimalRoom - begin);
      for (std::size_t pad = length; pad < width; ++pad) *at++ = ' ';
      for (const char* digit = begin; digit != room + kDecimalRoom; ++digit) *at++ = *digit;
    };
    put("  ");
    putHex(entry.startTrack);
    put(" ");
    putHex(entry.startSector);
    put("  ");
    putHex(entry.endTrack);
    put(" ");
    putHex(entry.endSector);
    put("  ");
    putRight(checked.size, sizeWidth);
    put("  ");
    putRight(checked.readable, readableWidth);
    put("  ");
    out->append(fields, static_cast<std::size_t>(at - fields));
    appendStatus(out, checked, utf8);
    *out += '\n';
  }
  *out += fileSummaryText(summarizeFiles(check));
  *out += '\n';
}

void appendTracks(std::string* out, const std::vector<TrackView>& views) {
  std::size_t offsetWidth = 1;
  for (const TrackView& view : views) {
    if (view.offsetKnown) offsetWidth = std::max(offsetWidth, hexWidth(view.offset));
  }
  for (const TrackView& view : views) {
    std::string offset = "-";
    if (view.offsetKnown) {
      char hex[sizeof "0x" + 2 * sizeof(uint32_t)];
      std::snprintf(hex, sizeof hex, "0x%0*x", static_cast<int>(offsetWidth),
                    static_cast<unsigned>(view.offset));
      offset = hex;
    }
    std::string marks;
    if (view.marks.errors > 0) marks += ", " + sectorErrorsText(view.marks.errors);
    if (view.marks.deleted > 0) marks += ", " + deletedSectorsText(view.marks.deleted);
    appendFormat(out, "  %3d  %-*s  %s%s\n", static_cast<int>(view.track),
                 static_cast<int>(offsetWidth + 2), offset.c_str(), recordsText(view.walk).c_str(),
                 marks.c_str());
  }
  *out += trackSummaryText(summarizeTracks(views));
  *out += '\n';
}

class TextPrinter : public ReportPrinter {
 public:
  explicit TextPrinter(bool utf8) : utf8(utf8) {}

  void begin(std::string*) override {}
  void beginImage(const ImageReport&, std::string*) override {}
  void disk(const ImageReport& image, const DiskReport& disk, std::string* out) override {
    if (!disk.check.selected) return;
    if (!first) out->push_back('\n');
    first = false;
    appendHeading(out, image, disk, utf8);
    if (image.tracks) {
      appendTracks(out, disk.tracks);
    } else {
      appendFiles(out, disk.check, utf8);
    }
  }
  void endImage(const ImageReport&, std::string*) override {}
  void end(int, std::string*) override {}

 private:
  const bool utf8;
  bool first = true;  // no disk printed yet
};

}  // namespace

std::unique_ptr<ReportPrinter> makeTextPrinter(bool utf8) {
  return std::make_unique<TextPrinter>(utf8);
}

}  // namespace d88extract
