#ifndef D88EXTRACT_D88GET_RUN_H_
#define D88EXTRACT_D88GET_RUN_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/directory.h"
#include "core/disk_header.h"
#include "core/extent.h"
#include "core/layout.h"
#include "core/left_out_read.h"
#include "core/shared_sectors.h"
#include "d88get/options.h"
#include "frontend/diagnostics.h"
#include "host/file_identity.h"
#include "host/output_file.h"
#include "image/d88_image.h"

namespace d88extract {

// d88get's exit statuses.
constexpr int kGetAllWritten = 0;  // every file chosen written in full, no fault with a disk
constexpr int kGetNotAll = 1;      // a file not written in full, a NAME unmatched, a disk fault
constexpr int kGetCannotRun = 2;   // a usage error, an image that cannot be opened, no such
                                   // disk, a folder that cannot be created, lost output

// d88get's state for one run: its reader, the directory and file buffers, the folders written
// into and the files it must not write. main owns one with static lifetime, so the image stays
// open until the program ends; tests make a fresh one per run. About 400 KiB: not for the stack.
class Getter {
 public:
  Getter() = default;
  Getter(const Getter&) = delete;
  Getter& operator=(const Getter&) = delete;

  // One run on argv (argc entries, argv[0] the program name): opens the image, reads the disk
  // chosen (disk 0 by default, or every disk) and writes each file chosen, as d88extract
  // writes it, into the folder chosen, or its bytes to out with -p; help and version go to out
  // too. Outside -p a write to a closed pipe or past the file size limit fails as a write
  // (the signals are ignored from here on). Every file chosen that is not written in full, and
  // every fault with a disk, gets a line on err, "d88get: IMAGE: ...". Returns the exit status.
  // utf8 tells whether err takes UTF-8, for showing names and paths.
  int run(int argc, char** argv, std::FILE* out, std::FILE* err, bool utf8 = false);

  // For main, after run: closes standard output (Diagnostics::closeStandardOutput); returns
  // the exit status.
  int closeStandardOutput() { return sink.closeStandardOutput(); }

 private:
  // Reads disk `disk` and writes its files chosen. Returns false when the run is to stop.
  bool getDisk(int32_t disk);
  // Handles one entry of the disk being read.
  void getEntry(int32_t disk, const DirectoryEntry& entry);
  // Tells err why the file of disk `disk` whose entry's name is raw is left out by the bomb
  // rule: claim, not kFree, as SectorClaims::lookAhead found it, with holder for kShared.
  void tellLeftOut(int32_t disk, const std::string& raw, SectorClaims::Claim claim,
                   const FileOwner& holder);
  // Tells whether the run's NAME patterns choose the entry (raw and, with -u, converted name),
  // noting each pattern that does.
  bool isChosen(const std::string& raw, const std::string* converted);
  // Opens the folder disk `disk`'s files go into, creating it, unless it is open already.
  // Returns false, having told err, when it cannot be created: the run stops when DIR cannot
  // be, the disk's files are left when its own folder cannot be.
  bool openDiskFolder(int32_t disk);
  // The words for a file whose name (raw) is not written; with the name -u would write it
  // under, when -u was not given and would.
  std::string nameNotWritten(const std::string& raw) const;

  // d88ls's verdicts, passed on in its words. On the image as a whole, once it is open with a
  // disk at least: returns false, having told err, when it is not a D88 image (nothing of it
  // is written).
  bool passOnImageVerdict();
  // On disk `disk`, once its directory is read (directoryBytes of it): tells err what d88ls
  // finds wrong with the disk (another layout, a directory cut short), each raising the status
  // to kGetNotAll. The disk's files are written all the same.
  void passOnDiskVerdict(int32_t disk, int32_t directoryBytes);
  // On a file: the sectors behind the first readBytes bytes of extent's read that the image
  // marks as read with an error.
  int32_t damagedSectors(const FileExtent& extent, int32_t readBytes);

  // The disk a message about disk `disk` names: disk with -a, else kNoDisk.
  int32_t shownDisk(int32_t disk) const;
  // The folder disk `disk`'s files go into, as given ("." for the current directory), and the
  // path a file written there under name is shown by.
  std::string folderPath(int32_t disk) const;
  std::string shownPath(int32_t disk, const std::string& name) const;

  D88Image reader;
  ImageHeaders headers;  // the image's disk headers read on their own, for the verdict
  KeptFiles streams;     // the files the run's standard output and standard error write to
  // Left uninitialised: a buffer is read only as far as it was written (readDirectory fills
  // the directory's whole), and zeroing 400 KiB of a static Getter costs a run 100 pages.
  uint8_t directoryBuffer[kDirectorySize];
  uint8_t fileBuffer[kFileBufferSize];
  std::vector<uint8_t> largeBuffer;  // for a file larger than fileBuffer

  // The run's own, set by run().
  Diagnostics sink{"d88get", kGetCannotRun};  // its messages, status and lost output
  GetOptions options;
  std::vector<bool> patternMatched;      // by options.names
  bool bytesLost = false;                // a file's bytes did not all reach out (-p)
  SectorClaims claims;                   // the bytes of the image written, the disks read
  LeftOutRead lastLeftOut;               // the last file left out, read
  ReadPlaces entryPlaces;                // the places of the entry being got
  bool stopped = false;                  // DIR could not be created: nothing more is written
  bool diskFailed = false;               // the disk's folder could not be created
  bool wroteIntoDisk = false;            // a file was placed in the disk's folder
  bool wroteAny = false;                 // a file was placed in the run
  const char* compression = nullptr;     // compressionKind's of the image's first bytes
  OutputFolder baseFolder;               // -C DIR, or the current directory
  OutputFolder diskFolder;               // DIR/disk-N for -a
  const OutputFolder* folder = nullptr;  // where the disk being read is written, once open
};

}  // namespace d88extract

#endif  // D88EXTRACT_D88GET_RUN_H_
