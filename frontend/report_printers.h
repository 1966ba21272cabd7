#ifndef D88EXTRACT_FRONTEND_REPORT_PRINTERS_H_
#define D88EXTRACT_FRONTEND_REPORT_PRINTERS_H_

#include <memory>

#include "frontend/report.h"

// The three forms of a check's report (frontend/report.h), chosen as d88ls chooses them:
// text for people, --tsv, --json. Each prints the files or, for an ImageReport whose tracks is
// set, the tracks. A disk whose check is not selected prints nothing but in JSON.
namespace d88extract {

// For people. Each disk: the heading (image shown by showPath, "disk N of M", the disk's name
// shown by showText, both with utf8, the media type in hex), then one row per file with its
// columns aligned (name, first and last position in hex as d88extract lists them, size and
// readable bytes in decimal, status with its notes) and fileSummaryText; with tracks, one row
// per track (index, offset in hex, the records in runs of one C, H and N:
// "C0 H1  16 x 256  R 1-16") and trackSummaryText. A blank line between two disks.
std::unique_ptr<ReportPrinter> makeTextPrinter(bool utf8);

// Tab-separated, a header line first: image disk slot name start_track start_sector end_track
// end_sector size readable status name_ok errors deleted, one line per file; with tracks
// (tracks says which header to print, the images' own tracks which lines): image disk track
// offset records sectors errors deleted, one line per track, offset "-" when not known and
// sectors the records' IDs as C.H.R.N joined by commas. Names and paths through tsvField.
std::unique_ptr<ReportPrinter> makeTsvPrinter(bool tracks);

// One JSON document for the whole run, ending in a line feed:
//   {"images":[IMAGE,...],"status":N}
// IMAGE: {"image":PATH,"standing":WORD,"disk_count":N,"messages":[TEXT,...],"disks":[DISK,...]}
//   with WORD standingWord's, messages those about the image as a whole.
// DISK: {"disk":N,"selected":B,"name":NAME,"name_text":TEXT,"media_type":N,"good":B,
//   "messages":[TEXT,...], then "rows":[ROW,...],"summary":FILES
//   or, with tracks, "tracks":[TRACK,...],"summary":TRACKS}
// ROW: the --tsv columns under their names: "image","disk","slot","name","name_text",
//   "start_track","start_sector","end_track","end_sector","size","readable","status",
//   "name_ok" (true or false),"errors","deleted".
// TRACK: "image","disk","track","offset" (null when not known),"records",
//   "sectors":[{"c":N,"h":N,"r":N,"n":N},...],"errors","deleted".
// FILES: {"files","bytes","readable","ok","damaged","short","unreadable","empty","refused"};
// TRACKS: {"tracks","sectors","errors","deleted"}: FileSummary's and TrackSummary's counts.
// Numbers are JSON numbers. PATH and NAME are the bytes as tsvField escapes them (as in --tsv),
// TEXT the name as showText shows it on a UTF-8 terminal (Shift_JIS decoded), or a message;
// every string is then written by appendJsonString, so the document is valid JSON (UTF-8) for
// every input. One line per image, disk, row and track.
std::unique_ptr<ReportPrinter> makeJsonPrinter();

}  // namespace d88extract

#endif  // D88EXTRACT_FRONTEND_REPORT_PRINTERS_H_
