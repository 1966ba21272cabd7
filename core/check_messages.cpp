#include "core/check_messages.h"

#include <algorithm>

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

std::string standingText(ImageStanding standing) {
  switch (standing) {
    case ImageStanding::kCannotOpen:
      return "cannot open the image";
    case ImageStanding::kNoDisk:
      return "no disk in the image";
    case ImageStanding::kNotD88Image:
      return kNotD88ImageText;
    case ImageStanding::kDisks:
      break;
  }
  return std::string();
}

std::vector<std::string> diskMessages(bool selected, const LayoutCheck& layout,
                                      int32_t directoryBytes) {
  if (!selected) return {kHeaderUnreadText};
  std::vector<std::string> messages;
  const bool otherLayout = layout.verdict != LayoutVerdict::kThisLayout;
  if (otherLayout) messages.push_back(layoutVerdictText(layout));
  // On a disk of another layout, a directory that reads nothing is what the verdict says.
  if (directoryBytes != static_cast<int32_t>(kDirectorySize) &&
      !(otherLayout && directoryBytes == 0)) {
    messages.push_back("the directory track read only " + std::to_string(directoryBytes) + " of " +
                       std::to_string(kDirectorySize) + " bytes");
  }
  return messages;
}

std::vector<CheckMessage> checkMessages(ImageStanding standing,
                                        const std::vector<DiskCheck>& disks) {
  std::vector<CheckMessage> messages;
  const std::string whole = standingText(standing);
  if (!whole.empty()) messages.push_back({kWholeImage, whole});
  for (std::size_t index = 0; index < disks.size(); ++index) {
    const DiskCheck& check = disks[index];
    const int32_t disk = static_cast<int32_t>(index);
    for (const std::string& text :
         diskMessages(check.selected, check.layout, check.directoryBytes)) {
      messages.push_back({disk, "disk " + std::to_string(disk) + ": " + text});
    }
  }
  return messages;
}

bool imageIsGood(ImageStanding standing, const std::vector<DiskCheck>& disks) {
  if (standing != ImageStanding::kDisks) return false;
  return std::all_of(disks.begin(), disks.end(), diskIsGood);
}

}  // namespace d88extract
