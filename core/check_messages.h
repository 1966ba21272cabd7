#ifndef D88EXTRACT_CORE_CHECK_MESSAGES_H_
#define D88EXTRACT_CORE_CHECK_MESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/disk_check.h"
#include "core/disk_header.h"
#include "core/layout_check.h"
#include "image/byte_source.h"
#include "image/d88_image.h"

// What is said about an image and the disks checked of it, chosen and worded here once for
// every front end that reports as d88ls does: the words follow "d88ls: IMAGE: ".
namespace d88extract {

// How an image stands before its disks are checked.
enum class ImageStanding {
  kCannotOpen,   // the image could not be opened
  kNoDisk,       // it holds no complete disk header
  kNotD88Image,  // its first disk's header is not what a D88 writer gives, or it is a
                 // compressed file: no disk is shown
  kDisks,        // its disks are to be checked
};

// Returns how the image that reader holds stands; opened false says it could not be opened.
// firstHeader is disk 0's header as ImageHeaders holds it (isD88Header decides); when null (it
// could no longer be read) only the media type byte the reader has for disk 0 is looked at. A
// file that compression (compressionKind's) names is kNotD88Image, whatever its headers.
ImageStanding imageStanding(bool opened, D88Image& reader, const DiskHeader* firstHeader,
                            const char* compression = nullptr);

// The bytes of a file that compressionKind looks at: the longest signature.
constexpr std::size_t kSignatureBytes = 10;

// Returns the kind of compressed file whose first bytes (size of them) are those of: "gzip",
// "bzip2", "xz", "zstd" or "zip" by its signature; null for any other.
const char* compressionKind(const uint8_t* bytes, std::size_t size);
// As compressionKind, for the first kSignatureBytes bytes source holds.
const char* compressionKind(ByteSource& source);

// After "disk N: " for a disk whose header cannot be read.
constexpr char kHeaderUnreadText[] = "its header cannot be read";

constexpr int32_t kWholeImage = -1;  // CheckMessage::disk of a message about the whole image

// One variable part of a message, for a front end that words it itself: a number, a flag, a
// text (a name as shown, a reason) or a list of numbers or texts.
struct MessageArg {
  enum class Kind { kNumber, kFlag, kText, kNumbers, kTexts };
  const char* key = "";
  Kind kind = Kind::kNumber;
  int64_t number = 0;  // kNumber; kFlag: 0 or 1
  std::string text;    // kText
  std::vector<int64_t> numbers;
  std::vector<std::string> texts;
};

// Returns an argument of each kind called key.
MessageArg numberArg(const char* key, int64_t value);
MessageArg flagArg(const char* key, bool value);
MessageArg textArg(const char* key, const std::string& value);

struct CheckMessage {
  int32_t disk = kWholeImage;  // the disk it is about, or kWholeImage
  std::string text;            // the words after "d88ls: IMAGE: "
  // What the words say, for a front end that words it in another language: the message's
  // kind ("no_disk", "cut_disk", ... as doc/development.md lists them) and its variable parts.
  const char* code = "";
  std::vector<MessageArg> args;
};

// Returns the message of an image of this standing: "cannot open the image" (then ": " and
// openError when it is not empty), "no disk in the image", kNotD88ImageText (then
// " (gzip-compressed: decompress it first)" for a compression kind); empty for kDisks.
std::string standingText(ImageStanding standing, const std::string& openError = std::string(),
                         const char* compression = nullptr);

// Returns "the image ends K bytes before the disk's end" (1 byte), after "disk N: " for a disk
// bytesPastEnd (diskBytesPastEnd's, above 0) of which lie past the image's end.
std::string cutDiskText(int64_t bytesPastEnd);

// Returns the message of an image of this standing, as standingText words it, with its code
// ("cannot_open" with "reason", "no_disk", "not_d88_image", "compressed" with "kind"); an
// empty text and code for kDisks.
CheckMessage standingMessage(ImageStanding standing, const std::string& openError = std::string(),
                             const char* compression = nullptr);

// Returns the messages of one disk, each to follow "disk N: ": kHeaderUnreadText when it could
// not be selected; else cutDiskText when bytesPastEnd is above 0, its layout verdict
// (layoutVerdictText) and "the directory track read only K of 5120 bytes", the last left out
// when the verdict tells why not a byte read.
std::vector<std::string> diskMessages(bool selected, const LayoutCheck& layout,
                                      int32_t directoryBytes, int64_t bytesPastEnd);
// As diskMessages, each with its code and args ("header_unread", "cut_disk", "other_layout",
// "no_track_one", "unformatted", "directory_short"), disk set to `disk`, text without
// "disk N: ".
std::vector<CheckMessage> diskNotes(int32_t disk, bool selected, const LayoutCheck& layout,
                                    int32_t directoryBytes, int64_t bytesPastEnd);

// Returns every message, in order, on an image of standing `standing` whose disks checked are
// disks (checkDisk's, disk N at index N): standingText's (with compression), if any, then each
// disk's diskMessages, after "disk N: "; each with its code and args (standingMessage's,
// diskNotes').
std::vector<CheckMessage> checkMessages(ImageStanding standing, const std::vector<DiskCheck>& disks,
                                        const char* compression = nullptr);

// Tells whether an image of standing `standing` whose disks checked are disks passes d88ls's
// check: it has disks to check and each of them passes (diskIsGood), so nothing is said of it.
bool imageIsGood(ImageStanding standing, const std::vector<DiskCheck>& disks);

// How a disk checked weighs, as the page words it: what its files are, apart from what is said
// of the disk.
enum class DiskVerdict {
  kGood,    // it has files, every one reads in full with no error, and nothing is said of it
  kFaults,  // a file does not read in full, reads with errors or is empty (its status not ok)
  kNotice,  // no file is at fault, but it has none, or something is said of it (diskNotes)
};

// Returns the verdict of disk `check` (checkDisk's). Names are no part of it: each row tells
// how its file is saved.
DiskVerdict diskVerdict(const DiskCheck& check);

// Returns "good", "faults" or "notice".
const char* diskVerdictWord(DiskVerdict verdict);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_CHECK_MESSAGES_H_
