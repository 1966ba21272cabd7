#ifndef D88EXTRACT_CORE_DISK_CHECK_H_
#define D88EXTRACT_CORE_DISK_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/directory.h"
#include "core/layout.h"
#include "core/layout_check.h"
#include "core/sector_marks.h"
#include "image/d88_image.h"

// What d88ls finds on one disk: the directory as d88extract walks it, and for each entry what
// extraction would read, without writing anything.
namespace d88extract {

enum class EntryStatus {
  kOk,          // every listed byte reads, from sectors with no error
  kShort,       // the first sector reads, but fewer bytes than listed
  kUnreadable,  // the first sector does not read
  kEmpty,       // the listed size is 0 or less
  kDamaged,     // every listed byte reads, but a sector read has an error status
};
constexpr int kEntryStatusCount = 5;

// Returns "ok", "short", "unreadable", "empty" or "damaged".
const char* statusWord(EntryStatus status);

// The status of an entry of listed size `size` whose read delivered readable bytes, errors of
// its sectors read having an error status (countSectorMarks), the first that applies of empty,
// unreadable, short, damaged and ok.
EntryStatus entryStatus(int32_t size, int32_t readable, int32_t errors);

struct CheckedEntry {
  std::size_t slot;  // 1 to 319
  DirectoryEntry entry;
  int32_t size;      // as entrySize gives it, 0 or negative for an empty entry
  int32_t readable;  // the bytes extraction reads, and would write: 0 to size
  EntryStatus status;
  bool nameWritten;        // isWritableFileName: the name would be written (with -u, in UTF-8
                           // when it is valid Shift_JIS)
  SectorMarkCounts marks;  // among the sectors of the readable bytes
};

struct DiskCheck {
  bool selected = false;       // the disk's header could be read
  std::string name;            // the disk's name, its raw bytes
  int mediaType = -1;          // the media type byte
  int32_t directoryBytes = 0;  // bytes of the directory track read, kDirectorySize when all
  LayoutCheck layout;          // whether track 1 is this layout's directory track
  int64_t bytesPastEnd = 0;    // the disk's bytes past the image's end (diskBytesPastEnd)
  std::vector<CheckedEntry> entries;
};

// Walks the directory of disk `disk` of the image open in reader, with directory as
// d88extract's run uses it, and finds for each entry the bytes extraction reads and the marks of
// their sectors, each sector read once (ExtentReads, fileBuffer of kFileBufferSize bytes its
// scratch), checks the disk's layout and where it ends. Writes no file. A disk
// that cannot be selected comes back with selected false and no entries. Names are judged as
// they are written, with utf8Names as d88get -u writes them.
DiskCheck checkDisk(D88Image& reader, int32_t disk, uint8_t (&directory)[kDirectorySize],
                    uint8_t* fileBuffer, bool utf8Names = false);

// Tells whether the disk passes d88ls's check: this layout, within the image, its directory read
// in full and every entry ok with a name that would be written.
bool diskIsGood(const DiskCheck& check);

}  // namespace d88extract

#endif  // D88EXTRACT_CORE_DISK_CHECK_H_
