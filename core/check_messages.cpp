#include "core/check_messages.h"

#include "core/layout.h"
#include "core/layout_check.h"

namespace d88extract {

ImageStanding imageStanding(bool opened, D88Image& reader, const DiskHeader* firstHeader) {
  if (!opened) return ImageStanding::kCannotOpen;
  if (reader.getDiskCount() == 0) return ImageStanding::kNoDisk;
  bool d88 = true;
  if (firstHeader != nullptr) {
    d88 = isD88Header(*firstHeader);
  } else if (reader.selectDisk(0)) {
    d88 = isD88MediaType(reader.getMediaType());
  }  // else the disk's check says its header cannot be read
  return d88 ? ImageStanding::kDisks : ImageStanding::kNotD88Image;
}

std::vector<CheckMessage> checkMessages(ImageStanding standing,
                                        const std::vector<DiskCheck>& disks) {
  std::vector<CheckMessage> messages;
  switch (standing) {
    case ImageStanding::kCannotOpen:
      messages.push_back({kWholeImage, "cannot open the image"});
      break;
    case ImageStanding::kNoDisk:
      messages.push_back({kWholeImage, "no disk in the image"});
      break;
    case ImageStanding::kNotD88Image:
      messages.push_back({kWholeImage, kNotD88ImageText});
      break;
    case ImageStanding::kDisks:
      break;
  }
  for (std::size_t index = 0; index < disks.size(); ++index) {
    const DiskCheck& check = disks[index];
    const int32_t disk = static_cast<int32_t>(index);
    const std::string diskText = "disk " + std::to_string(disk) + ": ";
    if (!check.selected) {
      messages.push_back({disk, diskText + kHeaderUnreadText});
      continue;
    }
    const bool otherLayout = check.layout.verdict != LayoutVerdict::kThisLayout;
    if (otherLayout) messages.push_back({disk, diskText + layoutVerdictText(check.layout)});
    // On a disk of another layout, a directory that reads nothing is what the verdict says.
    if (check.directoryBytes != static_cast<int32_t>(kDirectorySize) &&
        !(otherLayout && check.directoryBytes == 0)) {
      messages.push_back({disk, diskText + "the directory track read only " +
                                    std::to_string(check.directoryBytes) + " of " +
                                    std::to_string(kDirectorySize) + " bytes"});
    }
  }
  return messages;
}

}  // namespace d88extract
