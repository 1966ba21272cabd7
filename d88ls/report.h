#ifndef D88EXTRACT_D88LS_REPORT_H_
#define D88EXTRACT_D88LS_REPORT_H_

#include <cstdint>
#include <cstdio>
#include <string>

#include "core/disk_check.h"

// d88ls's two forms of output for a checked disk.
namespace d88extract {

// Writes the tab-separated header line: image disk slot name start_track start_sector
// end_track end_sector size readable status name_ok.
void printTsvHeader(std::FILE* out);

// Writes one tab-separated line per entry of check, disk `disk` of the image at path `image`:
// path and name through tsvField, numbers in decimal, the status word, and "yes" or "no" for
// whether the name would be written.
void printTsvLines(std::FILE* out, const std::string& image, int32_t disk, const DiskCheck& check);

// Writes the report for people: a heading (image, disk index and count, disk name, media
// type), one row per entry with its columns aligned (name, first and last position in hex as
// d88extract lists them, size and readable bytes in decimal, status, and a note when the name
// would not be written), then a summary line of the counts. Names are shown by showText with
// utf8.
void printDiskReport(std::FILE* out, const std::string& image, int32_t disk, int32_t diskCount,
                     const DiskCheck& check, bool utf8);

}  // namespace d88extract

#endif  // D88EXTRACT_D88LS_REPORT_H_
