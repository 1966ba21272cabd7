#include "core/disk_check.h"

#include "core/disk_header.h"
#include "core/extent_reads.h"
#include "core/extract.h"
#include "core/file_name.h"

namespace d88extract {

const char* statusWord(EntryStatus status) {
  switch (status) {
    case EntryStatus::kOk:
      return "ok";
    case EntryStatus::kShort:
      return "short";
    case EntryStatus::kUnreadable:
      return "unreadable";
    case EntryStatus::kEmpty:
      return "empty";
    case EntryStatus::kDamaged:
      return "damaged";
  }
  return "?";
}

// The order of the tests matters: size 5120 with 3072 readable and one error is short, not
// damaged.
EntryStatus entryStatus(int32_t size, int32_t readable, int32_t errors) {
  if (size <= 0) return EntryStatus::kEmpty;
  if (readable <= 0) return EntryStatus::kUnreadable;
  if (readable < size) return EntryStatus::kShort;
  if (errors > 0) return EntryStatus::kDamaged;
  return EntryStatus::kOk;
}

DiskCheck checkDisk(D88Image& reader, int32_t disk, uint8_t (&directory)[kDirectorySize],
                    uint8_t* fileBuffer, bool utf8Names) {
  DiskCheck check;
  check.directoryBytes = readDirectory(reader, disk, directory);
  // Entries may all name the same sectors: each is read once.
  ExtentReads reads(reader, fileBuffer);
  forEachEntry(directory, [&](std::size_t slot, const DirectoryEntry& entry) {
    const FileExtent extent = entryExtent(entry);
    const ExtentReads::Result read = reads.read(extent);
    check.entries.push_back({slot, entry, extent.size, read.readable,
                             entryStatus(extent.size, read.readable, read.marks.errors),
                             isWritableFileName(nameToWrite(entry.name, utf8Names).bytes.c_str()),
                             read.marks});
  });
  check.selected = reader.getCurrentDisk() == disk;
  if (check.selected) {
    check.name = reader.getDiskName();
    check.mediaType = reader.getMediaType();
    check.layout = checkLayout(reader);
    check.bytesPastEnd = diskBytesPastEnd(reader, disk);
  }
  return check;
}

bool diskIsGood(const DiskCheck& check) {
  if (!check.selected || check.layout.verdict != LayoutVerdict::kThisLayout ||
      check.bytesPastEnd > 0 || check.directoryBytes != static_cast<int32_t>(kDirectorySize)) {
    return false;
  }
  for (const CheckedEntry& checked : check.entries) {
    if (checked.status != EntryStatus::kOk || !checked.nameWritten) return false;
  }
  return true;
}

}  // namespace d88extract
