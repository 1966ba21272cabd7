#ifndef D88EXTRACT_CORE_DISK_SUMMARY_H_
#define D88EXTRACT_CORE_DISK_SUMMARY_H_

#include <cstdint>
#include <string>

#include "core/disk_check.h"

// The counts of a checked disk's entries and the summary line d88ls prints under its rows, for
// every front end that sums a disk up.
namespace d88extract {

struct DiskSummary {
  int64_t files = 0;                         // entries listed
  int64_t listedBytes = 0;                   // the sum of the listed sizes above 0
  int64_t readableBytes = 0;                 // the sum of the bytes that read
  int64_t byStatus[kEntryStatusCount] = {};  // entries of each EntryStatus, by its value
  int64_t refusedNames = 0;                  // entries whose name would not be written

  // Returns the count of entries of status `status`.
  int64_t count(EntryStatus status) const { return byStatus[static_cast<int>(status)]; }
};

// Returns the counts of check's entries.
DiskSummary summarizeDisk(const DiskCheck& check);

// Returns the summary line, without its newline: "3 files, 6144 bytes, 6144 readable: 3 ok,
// 0 damaged, 0 short, 0 unreadable, 0 empty, 0 refused names".
std::string summaryText(const DiskSummary& summary);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_DISK_SUMMARY_H_
