#ifndef D88EXTRACT_WEB_PAGE_SESSION_H_
#define D88EXTRACT_WEB_PAGE_SESSION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/disk_check.h"
#include "core/disk_header.h"
#include "core/layout.h"
#include "frontend/report.h"
#include "image/d88_image.h"

// What the browser page asks of the core for the one image it shows: d88ls's check of every
// disk, each entry's bytes as extraction reads them, and a zip of every file extraction would
// write. Results are JSON text and byte vectors; nothing here knows of the browser.
namespace d88extract {

// The page's session: the image last loaded, its reader, the report of its disks and the
// buffers they read into. The page's exports keep one in their state object, with static
// lifetime; the unit tests make one per test. About 400 KiB: not for the stack.
class PageSession {
 public:
  PageSession() = default;
  PageSession(const PageSession&) = delete;
  PageSession& operator=(const PageSession&) = delete;

  // Checks the size bytes of an image called `image`, every disk of it, as `d88ls -a` does,
  // and keeps what it found for the calls below. Returns the page's data as JSON, laid out in
  // doc/development.md (The page's data): `d88ls --json -a IMAGE`'s document, and beside it
  // d88ls's messages in its words (checkMessages) and, for each disk, its media type's name,
  // its summary line and the names its files are saved under.
  std::string load(const std::string& image, const uint8_t* bytes, std::size_t size);

  // Stores in *out the bytes extraction reads for the entry in slot `slot` of disk `disk` of
  // the image last loaded: what a download of it holds. Returns false, *out empty, when there
  // is no such entry or nothing of it reads.
  bool readEntry(int32_t disk, int32_t slot, std::vector<uint8_t>* out);

  // Returns a zip of every file of the image last loaded that extraction writes, under its
  // written name: at the root for an image of one disk, under disk-N/ otherwise. Of entries of
  // one disk and one name, the last that reads wins, as in extraction. No file: an empty zip.
  std::vector<uint8_t> zipAll();

 private:
  // Returns the check of the entry in slot `slot` of disk `disk`; null when there is none.
  const CheckedEntry* findEntry(int32_t disk, int32_t slot) const;

  D88Image reader;
  ImageHeaders headers;
  bool imageOpen = false;
  ImageReport report;  // of the image last loaded, its disks by index
  uint8_t directoryBuffer[kDirectorySize] = {};
  uint8_t fileBuffer[kFileBufferSize] = {};
};

}  // namespace d88extract

#endif  // D88EXTRACT_WEB_PAGE_SESSION_H_
