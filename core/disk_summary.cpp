#include "core/disk_summary.h"

namespace d88extract {
namespace {

// "1 file", "2 files".
std::string counted(int64_t count, const char* word) {
  return std::to_string(count) + ' ' + word + (count == 1 ? "" : "s");
}

}  // namespace

DiskSummary summarizeDisk(const DiskCheck& check) {
  DiskSummary summary;
  summary.files = static_cast<int64_t>(check.entries.size());
  for (const CheckedEntry& checked : check.entries) {
    ++summary.byStatus[static_cast<int>(checked.status)];
    if (!checked.nameWritten) ++summary.refusedNames;
    if (checked.size > 0) summary.listedBytes += checked.size;
    summary.readableBytes += checked.readable;
  }
  return summary;
}

std::string summaryText(const DiskSummary& summary) {
  std::string text = counted(summary.files, "file") + ", " + std::to_string(summary.listedBytes) +
                     " bytes, " + std::to_string(summary.readableBytes) + " readable:";
  for (const EntryStatus status : {EntryStatus::kOk, EntryStatus::kDamaged, EntryStatus::kShort,
                                   EntryStatus::kUnreadable, EntryStatus::kEmpty}) {
    text += ' ' + std::to_string(summary.count(status)) + ' ' + statusWord(status) + ',';
  }
  return text + ' ' + counted(summary.refusedNames, "refused name");
}

}  // namespace d88extract
