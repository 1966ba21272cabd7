#include "d88get/run.h"

#include <algorithm>

#include "core/check_messages.h"
#include "core/disk_header.h"
#include "core/extract.h"
#include "core/file_name.h"
#include "core/layout_check.h"
#include "core/name_pattern.h"
#include "core/name_text.h"
#include "core/sector_marks.h"
#include "frontend/open_image.h"
#include "host/standard_streams.h"

#ifndef D88EXTRACT_VERSION
#error "D88EXTRACT_VERSION must be defined as the project's version"
#endif

namespace d88extract {
namespace {

constexpr char kUsage[] =
    "Usage: d88get [-C DIR] [-d N | -a] [-n] [-p] [-u] [-v] IMAGE [NAME...]\n";

constexpr char kHelp[] =
    "Extracts the files of a D88 floppy disk image: by default every file of disk 0 into the\n"
    "current directory, as d88extract writes them. Each file is written under a temporary\n"
    "name and renamed into place once complete.\n"
    "\n"
    "  -C, --directory=DIR  write into DIR, created with its parents at the first file\n"
    "  -d, --disk=N         read disk N (from 0) in place of disk 0\n"
    "  -a, --all-disks      read every disk, disk N's files into DIR/disk-N/\n"
    "  -n, --no-clobber     leave anything already under a file's name as it is, and\n"
    "                       go on: not a fault\n"
    "  -p, --stdout         write the files' bytes to standard output, creating no file\n"
    "  -u, --utf8-names     write a name that is valid Shift_JIS in UTF-8\n"
    "  -v, --verbose        tell each file written, or left as it is, on standard error\n"
    "      --shared-sectors  write too what is left out by default, as a file bomb's: a\n"
    "                       file that reads sectors of a file written or a sector twice, a\n"
    "                       disk that is a disk read before\n"
    "  -h, --help           print this help and exit\n"
    "      --version        print the version and exit\n"
    "\n"
    "Each NAME is a shell pattern ('*.BAS', 'GAME'): only the files whose names match one\n"
    "are written. Quote it, so that the shell does not expand it. A folder is made only\n"
    "when a file is written into it.\n"
    "\n"
    "Exit status:\n"
    "  0  every file chosen was written in full, and no disk read has a fault\n"
    "  1  a file chosen was not written in full, a NAME matched no file, or a disk read has\n"
    "     a fault\n"
    "  2  a usage error, an image that cannot be opened, a disk that does not exist, a folder\n"
    "     that cannot be created, output that cannot be written, or an output that is the\n"
    "     image\n";

// The count 1 takes the singular and 0 the plural: "1 byte", "0 bytes".
std::string plural(int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The words for why a file was not placed.
std::string placeReason(const PlaceResult& result) {
  // kWritten leaves the switch and gets the empty text; getEntry asks only about the other
  // outcomes.
  switch (result.outcome) {
    case PlaceOutcome::kWritten:
      break;
    case PlaceOutcome::kNameNotWritten:
      return "name not written";
    case PlaceOutcome::kExists:
      return "exists, not replaced";
    case PlaceOutcome::kNotRegular:
      return "not a regular file";
    case PlaceOutcome::kIsImage:
      return "is the image";
    case PlaceOutcome::kCannotWrite:
      return "cannot write: " + systemErrorText(result.error);
  }
  return "";
}

}  // namespace

int32_t Getter::shownDisk(int32_t disk) const { return options.allDisks ? disk : kNoDisk; }

namespace {

// Returns folder joined with part by a slash, which every host takes for a separator, unless
// folder is empty or ends in one.
std::string joinPath(const std::string& folder, const std::string& part) {
  // An empty folder must not gain a slash, which would turn a relative path into one from the
  // root.
  if (folder.empty()) return part;
  if (folder.back() == '/') return folder + part;
  return folder + '/' + part;
}

}  // namespace

std::string Getter::folderPath(int32_t disk) const {
  if (!options.allDisks) return options.folder.empty() ? "." : options.folder;
  return joinPath(options.folder, diskFolderName(disk));
}

std::string Getter::shownPath(int32_t disk, const std::string& name) const {
  const std::string folder = options.allDisks ? folderPath(disk) : options.folder;
  return joinPath(showPath(folder, sink.showsUtf8()), showText(name, sink.showsUtf8()).text);
}

bool Getter::passOnImageVerdict() {
  // d88ls's check of the image as a whole, in its words.
  headers.load(reader);
  const ImageStanding standing = imageStanding(true, reader, headers.disk(0), compression);
  headers.clear();
  if (standing != ImageStanding::kNotD88Image) return true;
  sink.tell(options.image, standingText(standing, std::string(), compression), kGetNotAll);
  return false;
}

void Getter::passOnDiskVerdict(int32_t disk, int32_t directoryBytes) {
  // d88ls's checks of a disk as a whole, in its words. A disk d88ls finds fault with is still
  // written as far as its directory reads, as d88extract writes it.
  for (const std::string& text :
       diskMessages(true, checkLayout(reader), directoryBytes, diskBytesPastEnd(reader, disk))) {
    sink.tell(options.image, disk, text, kGetNotAll);
  }
}

int32_t Getter::damagedSectors(const FileExtent& extent, int32_t readBytes) {
  return countSectorMarks(reader, extent, readBytes).errors;
}

// Goes through every pattern even after one has matched, because run() later reports each pattern
// left unmarked. With the patterns '*.BAS' and 'GAME.BAS', the file GAME.BAS has to mark both. The
// converted name is null when the name is used in its raw bytes.
bool Getter::isChosen(const std::string& raw, const std::string* converted) {
  if (options.names.empty()) return true;
  bool chosen = false;
  for (std::size_t i = 0; i < options.names.size(); ++i) {
    const std::string& pattern = options.names[i];
    if (matchesPattern(pattern, raw, false) ||
        (converted != nullptr && matchesPattern(pattern, *converted, true))) {
      patternMatched[i] = true;
      chosen = true;
    }
  }
  return chosen;
}

bool Getter::openDiskFolder(int32_t disk) {
  if (folder != nullptr) return true;
  SystemError error;
  if (!baseFolder.isOpen() && !baseFolder.openCreating(options.folder, &error)) {
    sink.tell(options.folder.empty() ? "." : options.folder,
              "cannot create the folder: " + systemErrorText(error), kGetCannotRun);
    stopped = true;
    return false;
  }
  if (!options.allDisks) {
    folder = &baseFolder;
    return true;
  }
  if (!diskFolder.openChild(baseFolder, HostName{diskFolderName(disk), false}, &error)) {
    sink.tell(folderPath(disk), "cannot create the folder: " + systemErrorText(error),
              kGetCannotRun);
    diskFailed = true;
    return false;
  }
  folder = &diskFolder;
  return true;
}

void Getter::tellLeftOut(int32_t disk, const std::string& raw, SectorClaims::Claim claim,
                         const FileOwner& holder) {
  if (claim == SectorClaims::Claim::kRepeated) {
    sink.tell(options.image, shownDisk(disk), raw, "reads a sector more than once, not written",
              kGetNotAll);
    return;
  }
  // Made in place: a disk of copies tells this of every file.
  std::string& text = sink.startMessage(options.image, shownDisk(disk), raw);
  text += "shares its sectors with ";
  appendShownText(holder.name, sink.showsUtf8(), &text);
  if (holder.disk != disk) {
    text += " of disk ";
    text += std::to_string(holder.disk);
  }
  text += ", not written";
  sink.endMessage(kGetNotAll);
}

void Getter::getEntry(int32_t disk, const DirectoryEntry& entry) {
  const std::string raw = entry.name;
  const HostName name = nameToWrite(raw, options.utf8Names);
  if (!isChosen(raw, name.utf8 ? &name.bytes : nullptr)) return;
  // The disk's folder could not be made: none of its files is written, nor told.
  if (diskFailed) return;

  const FileExtent extent = entryExtent(entry);
  // A file that would be written is judged by the bomb rule before it is read, and read no
  // further than the step that decides: a file left out costs no read of the bytes it shares.
  // The places are kept from one entry to the next for their room: a disk of copies may hold
  // 319 entries, each judged.
  ReadPlaces& places = entryPlaces;
  places.ranges.clear();
  FileOwner holder;
  int32_t judged = fileReadLength(extent);
  SectorClaims::Claim claim = SectorClaims::Claim::kFree;
  if (!options.sharedSectors && judged > 0 &&
      (options.toStandardOutput || isWritableFileName(name.bytes.c_str()))) {
    claim = claims.lookAhead(reader, extent, judged, &places, &holder, &judged);
  }
  const uint8_t* data = nullptr;
  // A file left out reads the same bytes as the last one left out when it asks the same: the
  // copies of one entry are read once.
  const int32_t got =
      claim != SectorClaims::Claim::kFree
          ? lastLeftOut.read(reader, extent, fileBuffer, &largeBuffer, &data, judged)
          : readFileBytes(reader, extent, fileBuffer, &largeBuffer, &data, judged);
  std::vector<std::string> reasons;
  bool fault = true;  // a reason is a fault but for a file left alone under -n
  if (extent.size <= 0) {
    reasons.push_back("empty");
  } else if (got <= 0) {
    reasons.push_back("unreadable");
  } else if (claim != SectorClaims::Claim::kFree && got >= judged) {
    tellLeftOut(disk, raw, claim, holder);
    return;
  } else {
    // The read may have ended before the step judged: what it got is free, and claimed.
    SectorClaims::keepRead(&places, got);
    // A file cut short is written as far as it was read, as d88extract writes it.
    const int32_t length = got > extent.skip ? got - extent.skip : 0;
    std::string written;
    if (options.toStandardOutput) {
      if (!sink.write(data + extent.skip, static_cast<std::size_t>(length))) {
        bytesLost = true;
        return;  // the run's end tells of the lost output
      }
      written = "standard output";
      claims.take(places, FileOwner{disk, raw});
    } else if (!isWritableFileName(name.bytes.c_str())) {
      reasons.push_back(nameNotWritten(raw));
    } else {
      // A folder is made for the first file written into it, not before.
      if (!openDiskFolder(disk)) return;
      sink.flushMessages();  // before what may take a while
      const PlaceResult placed =
          placeExtractedFile(reader, streams, *folder, name, data + extent.skip,
                             static_cast<std::size_t>(length), !options.noClobber);
      if (placed.outcome == PlaceOutcome::kWritten) {
        written = shownPath(disk, raw);
        wroteIntoDisk = true;
        wroteAny = true;
        claims.take(places, FileOwner{disk, raw});
      } else {
        reasons.push_back(placeReason(placed));
        // Something under the name, left alone as -n asks: what unzip -n and tar -k do.
        fault = !(placed.outcome == PlaceOutcome::kExists && options.noClobber);
      }
    }
    if (options.verbose && !written.empty()) {
      sink.tell(options.image, shownDisk(disk), raw,
                "written to " + written + ", " + plural(length, "byte", "bytes"), kGetAllWritten);
    }
    if (length < extent.size) {
      reasons.push_back("short, " + std::to_string(length) + " of " + std::to_string(extent.size) +
                        " bytes");
      fault = true;
    }
    const int32_t damaged = damagedSectors(extent, got);
    if (damaged > 0) {
      reasons.push_back("damaged, " + sectorErrorsText(damaged));
      fault = true;
    }
  }
  if (reasons.empty() || (!fault && !options.verbose)) return;
  std::string line = reasons[0];
  for (std::size_t i = 1; i < reasons.size(); ++i) line += "; " + reasons[i];
  sink.tell(options.image, shownDisk(disk), raw, line, fault ? kGetNotAll : kGetAllWritten);
}

std::string Getter::nameNotWritten(const std::string& raw) const {
  std::string converted;
  if (options.utf8Names || !writtenOnlyInUtf8(raw, &converted)) return "name not written";
  return "name not written (-u writes it as " + showPath(converted, sink.showsUtf8()) + ")";
}

bool Getter::getDisk(int32_t disk) {
  lastLeftOut.clear();  // a read kept is of the disk it was made on
  const int32_t directoryBytes = readDirectory(reader, disk, directoryBuffer);
  if (reader.getCurrentDisk() != disk) {
    sink.tell(options.image, disk, kHeaderUnreadText, kGetNotAll);
    return true;
  }
  int32_t earlier = 0;
  if (!options.sharedSectors && claims.isSeenDisk(reader, disk, &earlier)) {
    sink.tell(options.image, disk,
              "the same disk as disk " + std::to_string(earlier) + ", not read", kGetNotAll);
    return true;
  }
  passOnDiskVerdict(disk, directoryBytes);
  folder = nullptr;
  diskFailed = false;
  wroteIntoDisk = false;
  forEachEntry(directoryBuffer, [&](std::size_t, const DirectoryEntry& entry) {
    if (!bytesLost && !stopped) getEntry(disk, entry);
  });
  // A disk's folder made for a file that could not be written goes again; one that holds a
  // file is let go of as it is.
  if (options.allDisks && wroteIntoDisk) diskFolder.close();
  if (options.allDisks) diskFolder.closeRemovingIfEmpty();
  sink.flushMessages();
  return !bytesLost && !stopped;
}

int Getter::run(int argc, char** argv, std::FILE* out, std::FILE* err, bool utf8) {
  sink.start(out, err, utf8);
  bytesLost = false;
  stopped = false;
  wroteAny = false;
  options = parseGetOptions(argc, argv);
  switch (options.action) {
    case GetOptions::Action::kUsageError:
      sink.usageError(options.error, kUsage, kGetCannotRun);
      return sink.getStatus();
    case GetOptions::Action::kHelp:
      sink.write(std::string(kUsage) + kHelp);
      return sink.finish();
    case GetOptions::Action::kVersion:
      sink.write(std::string("d88get ") + D88EXTRACT_VERSION + "\n");
      return sink.finish();
    case GetOptions::Action::kGet:
      break;
  }
  // Outside -p a lost write is a failure to report, as in d88extract; with -p a reader that
  // goes away ends the run as it ends cat.
  if (!options.toStandardOutput) makeWriteSignalsFailures();

  const OpenedImage opened = openImage(reader, options.image);
  if (!opened.opened) {
    sink.tell(options.image, standingText(ImageStanding::kCannotOpen, opened.reason),
              kGetCannotRun);
    return sink.finish();
  }
  if (options.allDisks) reader.expectReadsOfEveryDisk();
  compression = opened.compression;
  // Nothing is written into the image, nor while it is read, as cat refuses it: not a byte,
  // not even a message when that would go into the image.
  FileIdentity image;
  if (reader.getFileIdentity(&image)) {
    if (streamSharesStorage(err, image)) {
      reader.close();
      return sink.raise(kGetCannotRun);
    }
    if (options.toStandardOutput && streamSharesStorage(out, image)) {
      sink.tell(options.image, "input file is output file", kGetCannotRun);
      reader.close();
      return sink.finish();
    }
  }
  streams = filesOfStreams(out, err);
  baseFolder.close();
  diskFolder.close();
  patternMatched.assign(options.names.size(), false);
  claims.clear();
  lastLeftOut.clear();

  const int32_t diskCount = reader.getDiskCount();
  if ((diskCount > 0 || compression != nullptr) && !passOnImageVerdict()) {
    reader.close();
    return sink.finish();
  }
  if (options.diskGiven && options.disk >= diskCount) {
    sink.tell(options.image,
              "no disk " + std::to_string(options.disk) + ": the image holds " +
                  plural(diskCount, "disk", "disks"),
              kGetCannotRun);
    reader.close();
    return sink.finish();
  }
  if (diskCount == 0) sink.tell(options.image, "no disk in the image", kGetNotAll);
  const int32_t first = options.allDisks ? 0 : options.disk;
  const int32_t last = options.allDisks ? diskCount : std::min(first + 1, diskCount);
  bool going = true;
  for (int32_t disk = first; going && disk < last; ++disk) going = getDisk(disk);
  if (going) {
    for (std::size_t i = 0; i < options.names.size(); ++i) {
      if (patternMatched[i]) continue;
      sink.tell(options.image, showPath(options.names[i], sink.showsUtf8()) + ": no such file",
                kGetNotAll);
    }
    // The disks a run without -d or -a leaves out, told once.
    if (!options.diskGiven && !options.allDisks && diskCount > 1) {
      sink.tell(options.image,
                plural(diskCount - 1, "other disk", "other disks") + " not read (-a reads " +
                    (diskCount == 2 ? "it" : "them") + ")",
                kGetAllWritten);
    }
  }
  reader.close();
  diskFolder.closeRemovingIfEmpty();
  if (wroteAny) baseFolder.close();
  baseFolder.closeRemovingIfEmpty();
  return sink.finish();
}

}  // namespace d88extract
