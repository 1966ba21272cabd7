#include "core/layout_check.h"

#include <bitset>

#include "core/layout.h"
#include "core/track_view.h"
#include "image/d88_format.h"

namespace d88extract {
namespace {

constexpr int kByteValues = 256;

bool isThisLayout(const D88Image::TrackRecord* records, int32_t count) {
  if (count != kSectorsPerTrack) return false;
  std::bitset<kByteValues> seen;
  for (int32_t i = 0; i < count; ++i) {
    const D88Image::TrackRecord& record = records[i];
    if (record.c != kDirectoryCylinder || record.h != kDirectoryHead || record.n != kSizeCode ||
        record.r < kFirstSector || record.r > kLastSector || seen[record.r]) {
      return false;
    }
    seen.set(record.r);
  }
  return true;
}

}  // namespace

LayoutCheck checkLayout(D88Image& reader) {
  LayoutCheck check;
  D88Image::TrackRecord walk[kMaxTrackRecords + 1];
  check.records = walkTrackRecords(reader, kDirectoryTrack, kMaxTrackRecords, walk, &check.cut);
  std::bitset<kByteValues> codes;
  for (int32_t i = 0; i < check.records; ++i) codes.set(walk[i].n);
  for (int n = 0; n < kByteValues; ++n) {
    if (codes[static_cast<std::size_t>(n)]) check.sizeCodes.push_back(static_cast<uint8_t>(n));
  }
  if (check.records > 0) {
    check.verdict = isThisLayout(walk, check.records) ? LayoutVerdict::kThisLayout
                                                      : LayoutVerdict::kOtherLayout;
    return check;
  }
  D88Image::TrackRecord first;
  for (int32_t t = 0; t < kTrackCount; ++t) {
    if (t != kDirectoryTrack && reader.readTrackRecords(t, &first, 1) == 1) {
      check.verdict = LayoutVerdict::kNoTrackOne;
      return check;
    }
  }
  check.verdict = LayoutVerdict::kUnformatted;
  return check;
}

std::string layoutVerdictText(const LayoutCheck& check) {
  switch (check.verdict) {
    case LayoutVerdict::kThisLayout:
      return "";
    case LayoutVerdict::kNoTrackOne:
      return "not this layout: track 1 holds no sector";
    case LayoutVerdict::kUnformatted:
      return "unformatted: no track holds a sector";
    case LayoutVerdict::kOtherLayout:
      break;
  }
  std::string text = "not this layout: track 1 holds ";
  if (check.cut) text += "more than ";
  text += std::to_string(check.records) + (check.records == 1 ? " sector of " : " sectors of ");
  const std::size_t count = check.sizeCodes.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The last code is joined with "and", earlier ones with a comma: codes 0, 1, 3 give "128, 256
    // and 1024".
    if (i > 0) text += i + 1 == count ? " and " : ", ";
    text += sectorSizeText(check.sizeCodes[i]);
  }
  text += " bytes";
  // Five records of 1,024 bytes would read as this layout; say what they lack.
  if (!check.cut && check.records == kSectorsPerTrack && count == 1 &&
      check.sizeCodes.front() == kSizeCode) {
    text += ", not C 0, H 1, R 1 to 5";
  }
  return text;
}

}  // namespace d88extract
