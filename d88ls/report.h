#ifndef D88EXTRACT_D88LS_REPORT_H_
#define D88EXTRACT_D88LS_REPORT_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/disk_check.h"
#include "core/track_view.h"

// d88ls's two forms of output for a checked disk, and for the tracks of a disk.
namespace d88extract {

// Writes the tab-separated header line: image disk slot name start_track start_sector
// end_track end_sector size readable status name_ok errors deleted.
void printTsvHeader(std::FILE* out);

// Writes one tab-separated line per entry of check, disk `disk` of the image at path `image`:
// path and name through tsvField, numbers in decimal, the status word, "yes" or "no" for
// whether the name would be written, and the counts of sectors with errors and deleted-data
// sectors among those read.
void printTsvLines(std::FILE* out, const std::string& image, int32_t disk, const DiskCheck& check);

// Writes the heading of a disk's report: image, disk index and count, disk name (shown by
// showText with utf8), media type.
void printDiskHeading(std::FILE* out, const std::string& image, int32_t disk, int32_t diskCount,
                      const std::string& name, int mediaType, bool utf8);

// Writes the report for people: the heading, one row per entry with its columns aligned (name,
// first and last position in hex as d88extract lists them, size and readable bytes in decimal,
// status, the counts of sectors with errors and deleted-data sectors when not 0, and a note
// when the name would not be written), then the summary line (summaryText).
void printDiskReport(std::FILE* out, const std::string& image, int32_t disk, int32_t diskCount,
                     const DiskCheck& check, bool utf8);

// Writes the tab-separated header line of --tracks: image disk track offset records sectors
// errors deleted.
void printTrackTsvHeader(std::FILE* out);

// Writes one tab-separated line per view: path, disk, track index, the track table's offset in
// decimal ("-" when not known), the count of records, their IDs as C.H.R.N in decimal joined
// by commas in stored order, the counts of records with errors and with the deleted-data mark.
void printTrackTsvLines(std::FILE* out, const std::string& image, int32_t disk,
                        const std::vector<TrackView>& views);

// Writes one row per view for people, after a heading: track index, offset in hex, and the
// records in runs of one C, H and N ("C0 H1  16 x 256  R 1-16", "interleaved" when such a run's
// sector numbers are 1 to k out of order), then a summary line.
void printTrackReport(std::FILE* out, const std::vector<TrackView>& views);

}  // namespace d88extract

#endif  // D88EXTRACT_D88LS_REPORT_H_
