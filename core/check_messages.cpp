#include "core/check_messages.h"

#include <algorithm>

#include "core/layout.h"
#include "core/layout_check.h"

namespace d88extract {

namespace {

// A byte of a signature that stands for the digits '1' to '9' (bzip2's block size).
constexpr int kDigit = -1;

struct Signature {
  const char* kind;
  std::size_t size;
  int bytes[kSignatureBytes];  // 0 to 255, or kDigit
};

// The first bytes of each kind. gzip's with its one compression method (deflate); bzip2's with
// the block size and the magic of a first block or of the end of an empty stream, so that a
// disk named "BZh" is not taken for one; zip's of a local file header and of an empty archive.
constexpr Signature kSignatures[] = {
    {"gzip", 3, {0x1F, 0x8B, 0x08}},
    {"bzip2", 10, {'B', 'Z', 'h', kDigit, 0x31, 0x41, 0x59, 0x26, 0x53, 0x59}},
    {"bzip2", 10, {'B', 'Z', 'h', kDigit, 0x17, 0x72, 0x45, 0x38, 0x50, 0x90}},
    {"xz", 6, {0xFD, '7', 'z', 'X', 'Z', 0x00}},
    {"zstd", 4, {0x28, 0xB5, 0x2F, 0xFD}},
    {"zip", 4, {'P', 'K', 0x03, 0x04}},
    {"zip", 4, {'P', 'K', 0x05, 0x06}},
};

bool matches(const Signature& signature, const uint8_t* bytes, std::size_t size) {
  if (size < signature.size) return false;
  for (std::size_t i = 0; i < signature.size; ++i) {
    const int wanted = signature.bytes[i];
    if (wanted == kDigit ? bytes[i] < '1' || bytes[i] > '9' : bytes[i] != wanted) return false;
  }
  return true;
}

}  // namespace

const char* compressionKind(const uint8_t* bytes, std::size_t size) {
  for (const Signature& signature : kSignatures) {
    if (matches(signature, bytes, size)) return signature.kind;
  }
  return nullptr;
}

const char* compressionKind(ByteSource& source) {
  uint8_t bytes[kSignatureBytes];
  return compressionKind(bytes, source.readOnce(0, bytes, kSignatureBytes));
}

ImageStanding imageStanding(bool opened, D88Image& reader, const DiskHeader* firstHeader,
                            const char* compression) {
  if (!opened) return ImageStanding::kCannotOpen;
  if (compression != nullptr) return ImageStanding::kNotD88Image;
  if (reader.getDiskCount() == 0) return ImageStanding::kNoDisk;
  bool d88 = true;
  if (firstHeader != nullptr) {
    d88 = isD88Header(*firstHeader);
  } else if (reader.selectDisk(0)) {
    d88 = isD88MediaType(reader.getMediaType());
  }  // else the disk's check says its header cannot be read
  return d88 ? ImageStanding::kDisks : ImageStanding::kNotD88Image;
}

std::string standingText(ImageStanding standing, const std::string& openError,
                         const char* compression) {
  switch (standing) {
    case ImageStanding::kCannotOpen:
      return openError.empty() ? "cannot open the image" : "cannot open the image: " + openError;
    case ImageStanding::kNoDisk:
      return "no disk in the image";
    case ImageStanding::kNotD88Image:
      if (compression == nullptr) return kNotD88ImageText;
      return std::string(kNotD88ImageText) + " (" + compression +
             "-compressed: decompress it first)";
    case ImageStanding::kDisks:
      break;
  }
  return std::string();
}

std::string cutDiskText(int64_t bytesPastEnd) {
  return "the image ends " + std::to_string(bytesPastEnd) +
         (bytesPastEnd == 1 ? " byte" : " bytes") + " before the disk's end";
}

std::vector<std::string> diskMessages(bool selected, const LayoutCheck& layout,
                                      int32_t directoryBytes, int64_t bytesPastEnd) {
  if (!selected) return {kHeaderUnreadText};
  std::vector<std::string> messages;
  if (bytesPastEnd > 0) messages.push_back(cutDiskText(bytesPastEnd));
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

std::vector<CheckMessage> checkMessages(ImageStanding standing, const std::vector<DiskCheck>& disks,
                                        const char* compression) {
  std::vector<CheckMessage> messages;
  const std::string whole = standingText(standing, std::string(), compression);
  if (!whole.empty()) messages.push_back({kWholeImage, whole});
  for (std::size_t index = 0; index < disks.size(); ++index) {
    const DiskCheck& check = disks[index];
    const int32_t disk = static_cast<int32_t>(index);
    for (const std::string& text :
         diskMessages(check.selected, check.layout, check.directoryBytes, check.bytesPastEnd)) {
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
