#ifndef D88EXTRACT_WEB_PAGE_SESSION_H_
#define D88EXTRACT_WEB_PAGE_SESSION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/check_messages.h"
#include "core/disk_check.h"
#include "core/disk_header.h"
#include "core/layout.h"
#include "core/sector_map.h"
#include "core/shared_sectors.h"
#include "core/zip_writer.h"
#include "frontend/report.h"
#include "image/d88_image.h"

// What the browser page asks of the core for the one image it shows: d88ls's check of every
// disk, each entry's bytes as extraction reads them, its first bytes as hex, and a zip of every
// file a save gives, handed out a file at a time. Results are JSON text and byte vectors;
// nothing here knows of the browser.
namespace d88extract {

// The page's session: the image last loaded, its reader, the report of its disks, the names
// its files are saved under and the buffers they read into. The page's exports keep one in
// their state object, with static lifetime; the unit tests make one per test. About 400 KiB:
// not for the stack.
class PageSession {
 public:
  // The most bytes of an image the page takes: a larger one is refused with a message, as it
  // is held twice while it loads (the page's copy and the session's).
  static constexpr std::size_t kMaxImageSize = 128u << 20;

  PageSession() = default;
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;

  // Checks the size bytes of an image called `image`, every disk of it, as `d88ls -a -u`
  // does, and keeps what it found for the calls below. Returns the page's data as JSON, laid
  // out in doc/development.md (The page's data): `d88ls --json -a -u IMAGE`'s document, and
  // beside it d88ls's messages in its words with their codes and args, each disk's verdict,
  // summary, saves and map, and what the zip of every save holds. An image above
  // kMaxImageSize is not looked at: the data says so ("too_large").
  std::string load(const std::string& image, const uint8_t* bytes, std::size_t size);

  // Stores in *out the bytes extraction reads for the entry in slot `slot` of disk `disk` of
  // the image last loaded: what a download of it holds. Returns false, *out empty, when there
  // is no such entry or nothing of it reads.
  bool readEntry(int32_t disk, int32_t slot, std::vector<uint8_t>* out);

  // Returns the first kPreviewBytes of readEntry's bytes as hexLines gives them; empty when
  // readEntry gives none.
  std::string preview(int32_t disk, int32_t slot);

  // Starts the zip of every save (the load's `zip`), its files dated time (a time the zip
  // cannot hold: 1980-01-01 00:00). Returns false, starting nothing, when the load's zip is
  // refused (above its limit).
  bool beginZip(const ZipTime& time);
  // Stores in *out the zip's next piece: one file's local header and bytes, or at the end the
  // central directory and end record. Returns false, *out empty, once the zip is complete (or
  // none is begun).
  bool nextZipPiece(std::vector<uint8_t>* out);

  // Sets the most bytes the zip may take (ZipWriter::kMaxArchiveSize by default), for the
  // next load.
  void setZipLimit(uint64_t limit) { zipLimit = limit; }

 private:
  // A row's save: its name, in the zip too, and why it is not the entry's own.
  struct Save {
    bool saved = false;   // false: no bytes to save, or left out as d88get leaves it out
    std::string name;     // the save's name
    std::string zipName;  // in the zip: "disk-N/NAME" for an image of several disks
    std::vector<const char*> why;
    int64_t bytes = 0;
  };
  // A file of the image left out of the saves, with what d88get says of it.
  struct LeftOut {
    int32_t disk;
    int32_t slot;
    CheckMessage message;
  };

  // Returns the check of the entry in slot `slot` of disk `disk`; null when there is none.
  const CheckedEntry* findEntry(int32_t disk, int32_t slot) const;
  // Decides every row's save: which files d88get -u -a would leave out as a bomb's, then the
  // names. Fills saves, leftOut and the zip's figures.
  void chooseSaves();
  // Claims the bytes of row `row` of disk `disk` for its save in *claims, or leaves it out,
  // told as d88get tells it.
  void claimRow(SectorClaims* claims, int32_t disk, std::size_t row);
  void appendDisks(std::string* out) const;
  void appendZip(std::string* out) const;

  D88Image reader;
  ImageHeaders headers;
  bool imageOpen = false;
  ImageReport report;  // of the image last loaded, its disks by index
  std::vector<CheckMessage> messages;
  std::vector<std::vector<Save>> saves;  // by disk and row
  std::vector<SectorMap> maps;           // by disk; empty kinds for a disk not selected
  std::vector<LeftOut> leftOut;
  uint64_t zipLimit = ZipWriter::kMaxArchiveSize;
  int64_t zipFiles = 0;
  uint64_t zipBytes = 0;
  bool zipRefused = false;
  // The zip being handed out: its writer, and the save (disk, row) it writes next.
  ZipWriter zip;
  bool zipOpen = false;
  std::size_t zipDisk = 0;
  std::size_t zipRow = 0;
  uint8_t directoryBuffer[kDirectorySize] = {};
  uint8_t fileBuffer[kFileBufferSize] = {};
};

}  // namespace d88extract

#endif  // D88EXTRACT_WEB_PAGE_SESSION_H_
