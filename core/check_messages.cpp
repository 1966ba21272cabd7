#include "core/check_messages.h"

#include <algorithm>
#include <utility>

#include "core/layout.h"
#include "core/layout_check.h"
#include "core/track_view.h"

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

MessageArg numberArg(const char* key, int64_t value) {
  MessageArg arg;
  arg.key = key;
  arg.number = value;
  return arg;
}

MessageArg flagArg(const char* key, bool value) {
  MessageArg arg = numberArg(key, value ? 1 : 0);
  arg.kind = MessageArg::Kind::kFlag;
  return arg;
}

MessageArg textArg(const char* key, const std::string& value) {
  MessageArg arg;
  arg.key = key;
  arg.kind = MessageArg::Kind::kText;
  arg.text = value;
  return arg;
}

CheckMessage standingMessage(ImageStanding standing, const std::string& openError,
                             const char* compression) {
  CheckMessage message;
  switch (standing) {
    case ImageStanding::kCannotOpen:
      message.text =
          openError.empty() ? "cannot open the image" : "cannot open the image: " + openError;
      message.code = "cannot_open";
      message.args.push_back(textArg("reason", openError));
      break;
    case ImageStanding::kNoDisk:
      message.text = "no disk in the image";
      message.code = "no_disk";
      break;
    case ImageStanding::kNotD88Image:
      if (compression == nullptr) {
        message.text = kNotD88ImageText;
        message.code = "not_d88_image";
        break;
      }
      message.text =
          std::string(kNotD88ImageText) + " (" + compression + "-compressed: decompress it first)";
      message.code = "compressed";
      message.args.push_back(textArg("kind", compression));
      break;
    case ImageStanding::kDisks:
      break;
  }
  return message;
}

std::string standingText(ImageStanding standing, const std::string& openError,
                         const char* compression) {
  return standingMessage(standing, openError, compression).text;
}

std::string cutDiskText(int64_t bytesPastEnd) {
  return "the image ends " + std::to_string(bytesPastEnd) +
         (bytesPastEnd == 1 ? " byte" : " bytes") + " before the disk's end";
}

namespace {

// The layout verdict's code and args: what layoutVerdictText words.
void describeLayout(const LayoutCheck& layout, CheckMessage* message) {
  switch (layout.verdict) {
    case LayoutVerdict::kThisLayout:
      return;
    case LayoutVerdict::kNoTrackOne:
      message->code = "no_track_one";
      return;
    case LayoutVerdict::kUnformatted:
      message->code = "unformatted";
      return;
    case LayoutVerdict::kOtherLayout:
      break;
  }
  message->code = "other_layout";
  message->args.push_back(numberArg("records", layout.records));
  message->args.push_back(flagArg("more_than", layout.cut));
  MessageArg codes;
  codes.key = "size_codes";
  codes.kind = MessageArg::Kind::kNumbers;
  MessageArg sizes;
  sizes.key = "sizes";  // as text: 128 << n passes what a number holds for large n
  sizes.kind = MessageArg::Kind::kTexts;
  for (const uint8_t n : layout.sizeCodes) {
    codes.numbers.push_back(n);
    sizes.texts.push_back(sectorSizeText(n));
  }
  message->args.push_back(codes);
  message->args.push_back(sizes);
  // Five records of 1,024 bytes that would read as this layout but for their IDs.
  message->args.push_back(flagArg("ids_wrong", !layout.cut && layout.records == kSectorsPerTrack &&
                                                   layout.sizeCodes.size() == 1 &&
                                                   layout.sizeCodes.front() == kSizeCode));
}

}  // namespace

std::vector<CheckMessage> diskNotes(int32_t disk, bool selected, const LayoutCheck& layout,
                                    int32_t directoryBytes, int64_t bytesPastEnd) {
  std::vector<CheckMessage> notes;
  CheckMessage note;
  note.disk = disk;
  if (!selected) {
    note.text = kHeaderUnreadText;
    note.code = "header_unread";
    notes.push_back(note);
    return notes;
  }
  if (bytesPastEnd > 0) {
    CheckMessage cut = note;
    cut.text = cutDiskText(bytesPastEnd);
    cut.code = "cut_disk";
    cut.args.push_back(numberArg("bytes", bytesPastEnd));
    notes.push_back(cut);
  }
  const bool otherLayout = layout.verdict != LayoutVerdict::kThisLayout;
  if (otherLayout) {
    CheckMessage verdict = note;
    verdict.text = layoutVerdictText(layout);
    describeLayout(layout, &verdict);
    notes.push_back(verdict);
  }
  // On a disk of another layout, a directory that reads nothing is what the verdict says.
  if (directoryBytes != static_cast<int32_t>(kDirectorySize) &&
      !(otherLayout && directoryBytes == 0)) {
    CheckMessage directory = note;
    directory.text = "the directory track read only " + std::to_string(directoryBytes) + " of " +
                     std::to_string(kDirectorySize) + " bytes";
    directory.code = "directory_short";
    directory.args.push_back(numberArg("read", directoryBytes));
    directory.args.push_back(numberArg("of", static_cast<int64_t>(kDirectorySize)));
    notes.push_back(directory);
  }
  return notes;
}

std::vector<std::string> diskMessages(bool selected, const LayoutCheck& layout,
                                      int32_t directoryBytes, int64_t bytesPastEnd) {
  std::vector<std::string> messages;
  for (CheckMessage& note : diskNotes(0, selected, layout, directoryBytes, bytesPastEnd)) {
    messages.push_back(std::move(note.text));
  }
  return messages;
}

std::vector<CheckMessage> checkMessages(ImageStanding standing, const std::vector<DiskCheck>& disks,
                                        const char* compression) {
  std::vector<CheckMessage> messages;
  CheckMessage whole = standingMessage(standing, std::string(), compression);
  if (!whole.text.empty()) messages.push_back(std::move(whole));
  for (std::size_t index = 0; index < disks.size(); ++index) {
    const DiskCheck& check = disks[index];
    const int32_t disk = static_cast<int32_t>(index);
    for (CheckMessage& note :
         diskNotes(disk, check.selected, check.layout, check.directoryBytes, check.bytesPastEnd)) {
      note.text = "disk " + std::to_string(disk) + ": " + note.text;
      messages.push_back(std::move(note));
    }
  }
  return messages;
}

bool imageIsGood(ImageStanding standing, const std::vector<DiskCheck>& disks) {
  if (standing != ImageStanding::kDisks) return false;
  return std::all_of(disks.begin(), disks.end(), diskIsGood);
}

DiskVerdict diskVerdict(const DiskCheck& check) {
  const bool fileFault =
      std::any_of(check.entries.begin(), check.entries.end(),
                  [](const CheckedEntry& checked) { return checked.status != EntryStatus::kOk; });
  if (fileFault) return DiskVerdict::kFaults;
  const bool saidOfDisk =
      !diskNotes(0, check.selected, check.layout, check.directoryBytes, check.bytesPastEnd).empty();
  return saidOfDisk || check.entries.empty() ? DiskVerdict::kNotice : DiskVerdict::kGood;
}

const char* diskVerdictWord(DiskVerdict verdict) {
  switch (verdict) {
    case DiskVerdict::kGood:
      return "good";
    case DiskVerdict::kFaults:
      return "faults";
    case DiskVerdict::kNotice:
      break;
  }
  return "notice";
}

}  // namespace d88extract
