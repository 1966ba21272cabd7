#include "core/disk_check.h"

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
  }
  return "?";
}

DiskCheck checkDisk(D88Image& reader, int32_t disk, uint8_t (&directory)[kDirectorySize],
                    uint8_t* fileBuffer) {
  DiskCheck check;
  std::vector<uint8_t> largeBuffer;
  check.directoryBytes = readDirectory(reader, disk, directory);
  forEachEntry(directory, [&](std::size_t slot, const DirectoryEntry& entry) {
    const FileExtent extent = entryExtent(entry);
    const uint8_t* data = nullptr;
    const int32_t readable = readFileBytes(reader, extent, fileBuffer, &largeBuffer, &data);
    EntryStatus status = EntryStatus::kOk;
    if (extent.size <= 0) {
      status = EntryStatus::kEmpty;
    } else if (readable <= 0) {
      status = EntryStatus::kUnreadable;
    } else if (readable < extent.size) {
      status = EntryStatus::kShort;
    }
    check.entries.push_back(
        {slot, entry, extent.size, readable, status, isWritableFileName(entry.name)});
  });
  check.selected = reader.getCurrentDisk() == disk;
  if (check.selected) {
    check.name = reader.getDiskName();
    check.mediaType = reader.getMediaType();
  }
  return check;
}

bool diskIsGood(const DiskCheck& check) {
  if (!check.selected || check.directoryBytes != static_cast<int32_t>(kDirectorySize)) {
    return false;
  }
  for (const CheckedEntry& checked : check.entries) {
    if (checked.status != EntryStatus::kOk || !checked.nameWritten) return false;
  }
  return true;
}

}  // namespace d88extract
