#include "d88ls/report.h"

#include <algorithm>
#include <vector>

#include "core/name_text.h"

namespace d88extract {
namespace {

// d88extract pads names to the width of the name field; wider shown names widen the column.
constexpr std::size_t kMinNameWidth = kNameFieldSize;

constexpr std::size_t kStatusCount = 4;  // the values of EntryStatus

const char* plural(int64_t count) { return count == 1 ? "" : "s"; }

std::size_t decimalWidth(int64_t value) {
  return static_cast<std::size_t>(std::snprintf(nullptr, 0, "%lld", static_cast<long long>(value)));
}

}  // namespace

void printTsvHeader(std::FILE* out) {
  std::fputs(
      "image\tdisk\tslot\tname\tstart_track\tstart_sector\tend_track\tend_sector\tsize\treadable"
      "\tstatus\tname_ok\n",
      out);
}

void printTsvLines(std::FILE* out, const std::string& image, int32_t disk, const DiskCheck& check) {
  const std::string path = tsvField(image);
  for (const CheckedEntry& checked : check.entries) {
    const DirectoryEntry& entry = checked.entry;
    std::fprintf(out, "%s\t%d\t%u\t%s\t%u\t%u\t%u\t%u\t%d\t%d\t%s\t%s\n", path.c_str(),
                 static_cast<int>(disk), static_cast<unsigned>(checked.slot),
                 tsvField(entry.name).c_str(), static_cast<unsigned>(entry.startTrack),
                 static_cast<unsigned>(entry.startSector), static_cast<unsigned>(entry.endTrack),
                 static_cast<unsigned>(entry.endSector), static_cast<int>(checked.size),
                 static_cast<int>(checked.readable), statusWord(checked.status),
                 checked.nameWritten ? "yes" : "no");
  }
}

void printDiskReport(std::FILE* out, const std::string& image, int32_t disk, int32_t diskCount,
                     const DiskCheck& check, bool utf8) {
  std::fprintf(out, "%s: disk %d of %d, name \"%s\", media type 0x%02x\n", pathText(image).c_str(),
               static_cast<int>(disk), static_cast<int>(diskCount),
               showText(check.name, utf8).text.c_str(), static_cast<unsigned>(check.mediaType));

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

  int64_t counts[kStatusCount] = {};  // by EntryStatus
  int64_t refused = 0;
  int64_t listedBytes = 0;
  int64_t readableBytes = 0;
  for (std::size_t i = 0; i < check.entries.size(); ++i) {
    const CheckedEntry& checked = check.entries[i];
    const DirectoryEntry& entry = checked.entry;
    std::fprintf(out, "  %s%*s  %02x %02x  %02x %02x  %*d  %*d  %s%s\n", names[i].text.c_str(),
                 static_cast<int>(nameWidth - names[i].width), "",
                 static_cast<unsigned>(entry.startTrack), static_cast<unsigned>(entry.startSector),
                 static_cast<unsigned>(entry.endTrack), static_cast<unsigned>(entry.endSector),
                 static_cast<int>(sizeWidth), static_cast<int>(checked.size),
                 static_cast<int>(readableWidth), static_cast<int>(checked.readable),
                 statusWord(checked.status), checked.nameWritten ? "" : ", name not written");
    ++counts[static_cast<int>(checked.status)];
    if (!checked.nameWritten) ++refused;
    if (checked.size > 0) listedBytes += checked.size;
    readableBytes += checked.readable;
  }
  const int64_t files = static_cast<int64_t>(check.entries.size());
  std::fprintf(out,
               "%lld file%s, %lld bytes, %lld readable: %lld ok, %lld short, %lld unreadable, "
               "%lld empty, %lld refused name%s\n",
               static_cast<long long>(files), plural(files), static_cast<long long>(listedBytes),
               static_cast<long long>(readableBytes),
               static_cast<long long>(counts[static_cast<int>(EntryStatus::kOk)]),
               static_cast<long long>(counts[static_cast<int>(EntryStatus::kShort)]),
               static_cast<long long>(counts[static_cast<int>(EntryStatus::kUnreadable)]),
               static_cast<long long>(counts[static_cast<int>(EntryStatus::kEmpty)]),
               static_cast<long long>(refused), plural(refused));
}

}  // namespace d88extract
