#ifndef D88EXTRACT_CORE_LAYOUT_CHECK_H_
#define D88EXTRACT_CORE_LAYOUT_CHECK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "image/d88_image.h"

// Whether a disk is of this layout at all, told by its directory track: track index 1 must
// hold the five directory sectors, C 0, H 1, R 1 to 5, N 3, in any order, and nothing else.
namespace d88extract {

enum class LayoutVerdict {
  kThisLayout,   // track 1 holds exactly the five directory sectors
  kOtherLayout,  // track 1 holds records, but not exactly those
  kNoTrackOne,   // track 1 is not usable or holds no record, and another track holds one
  kUnformatted,  // no track holds a record
};

struct LayoutCheck {
  LayoutVerdict verdict = LayoutVerdict::kUnformatted;
  int32_t records = 0;             // the records of track 1's walk (readTrackIds'), as taken
  bool cut = false;                // the walk held more than kMaxTrackRecords; records is that
  std::vector<uint8_t> sizeCodes;  // the distinct N among them, ascending
};

// Checks the layout of the selected disk of reader, walking its tracks as readTrackIds does:
// track 1 in full (up to kMaxTrackRecords), the others only as far as their first record.
LayoutCheck checkLayout(D88Image& reader);

// The verdict as said after "disk N: ": "not this layout: track 1 holds 16 sectors of 256
// bytes" (sizes 128 << N ascending, "256 and 1024", "128, 256 and 1024"; "1 sector"; "more
// than 4096 sectors" for a cut walk; "5 sectors of 1024 bytes, not C 0, H 1, R 1 to 5" when
// only their IDs are wrong), "not this layout: track 1 holds no sector",
// "unformatted: no track holds a sector"; empty for kThisLayout.
std::string layoutVerdictText(const LayoutCheck& check);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_LAYOUT_CHECK_H_
