#ifndef D88EXTRACT_HOST_OUTPUT_FILE_H_
#define D88EXTRACT_HOST_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/file_identity.h"

namespace d88extract {

// Whether the host takes some names for devices in every folder, as Windows does CON or NUL.
#ifdef _WIN32
constexpr bool kHostReservesDeviceNames = true;
#else
constexpr bool kHostReservesDeviceNames = false;
#endif

// A file of the current directory being written in binary, replacing what it held.
class OutputFile {
 public:
  OutputFile() = default;
  // Closes the file if it is still open.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens name for writing, creating it with the host's default permissions if need be, and
  // empties it. Returns false, holding no file and having changed none, when it cannot be
  // opened, is a symbolic link (to anything, or dangling; on Windows any reparse point), is no
  // regular file, or is one of `keep`. Something there that is no regular file (a device, a
  // FIFO, a socket, a link) is refused before it is opened, so opening it has no effect; the
  // file as opened is checked again. A hard link is a regular file like any other, and is
  // emptied and written.
  bool open(const char* name, const KeptFiles& keep);

  // Writes size bytes of data at the end of the file. Returns false if not all were written
  // (a full disk, a file size limit).
  bool write(const uint8_t* data, std::size_t size);

  // Closes the file. Returns false if no file was open or closing it failed.
  bool close();

 private:
  int fd = -1;
};

// A failure as the host reported it: errno, or on Windows GetLastError's code.
struct SystemError {
  int code = 0;
};

// The host's own words for error (strerror, FormatMessage), without a closing full stop or
// line end.
std::string systemErrorText(SystemError error);

// The failure a file the run may not write is refused with: EACCES, ERROR_ACCESS_DENIED.
SystemError permissionDenied();

// A file name as it goes to the host. On Windows a name marked utf8 goes to the file system as
// Unicode, and any other is taken in the system's code page, as byte-string calls take it;
// elsewhere the bytes are the name either way.
struct HostName {
  std::string bytes;
  bool utf8 = false;
};

// What a folder holds under a name, told without following a link.
struct NameLookup {
  enum class Kind { kNothing, kRegularFile, kOther };
  Kind kind = Kind::kNothing;
  FileIdentity identity;  // for kRegularFile
  bool writable = false;  // for kRegularFile: the run could open it for writing
};

// A folder files are placed in, held open so that every name is looked up inside it, whatever
// happens to the path that led there.
class OutputFolder {
 public:
  OutputFolder() = default;
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Opens the folder at path, a path as given on the command line (empty: the current
  // directory), creating it and any parents missing with the host's default permissions;
  // symbolic links on the way are followed, as the user's own path. Returns false, with
  // *error set, when a folder cannot be created there or the path leads to no folder. A
  // folder that was there already is surveyed (see mayHold).
  bool openCreating(const std::string& path, SystemError* error);

  // Opens the folder name in parent, creating it when missing. A symbolic link or any other
  // reparse point under name is never followed: it fails (ELOOP; ERROR_CANT_ACCESS_FILE on
  // Windows), as does a file that is not a folder. Returns false with *error set. A folder
  // that was there already is surveyed (see mayHold).
  bool openChild(const OutputFolder& parent, const HostName& name, SystemError* error);

  // Whether something may stand under name: false only when the folder was made by this open
  // or, surveyed as it was opened, held nothing under name then. A survey reads the folder's
  // names once (up to kMaxSurveyedNames; a folder of more is not surveyed) and removes every
  // temporary file of a StagedFile whose run has ended, however it ended: a regular file whose
  // name has the form of temporaryName's and whose process, the first number in it, no longer
  // runs (POSIX; on Windows no folder is surveyed, and this is always true).
  bool mayHold(const HostName& name) const;
  static constexpr std::size_t kMaxSurveyedNames = 65536;

  bool isOpen() const;

  // Lets go of the folder, if one is held.
  void close();
  // Lets go of the folder, then removes each folder its open created (the folder itself, the
  // parents openCreating made), the innermost first, that is empty now. A folder that holds
  // anything, and one that was there before, is never removed.
  void closeRemovingIfEmpty();

  // Stores in *out what the folder holds under name. Returns false, with *error set, when the
  // host cannot tell (a name too long, a folder that cannot be searched).
  bool lookUp(const HostName& name, NameLookup* out, SystemError* error) const;

 private:
  friend class StagedFile;
  // Reads the names of the open folder into held, removing the temporary files of ended
  // runs; leaves known false when they cannot all be read or are too many.
  void survey();

#ifdef _WIN32
  std::wstring path;  // the folder, ending in a separator
  bool opened = false;
  std::vector<std::wstring> madeFolders;  // the folders the open created, outermost first
#else
  int fd = -1;
  std::vector<std::string> madeFolders;  // the folders the open created, outermost first, in madeAt
  int madeAt = -1;  // a descriptor of the folder they are in; -1: the working one
#endif
  int chain = -1;      // the folder chain an interrupt removes them by (interrupt_cleanup.h)
  bool known = false;  // held is all the folder held as it was opened
  std::unordered_set<std::string> held;  // for known
};

// A file written under a temporary name in a folder and put under its own name only once
// complete, so that no name ever holds a file in part and the file a name held stays until it
// is replaced whole. A temporary name is longer than eight bytes: no directory entry has it.
class StagedFile {
 public:
  StagedFile() = default;
  // Removes the temporary file if it was not placed.
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Creates a new, empty temporary file in folder with the host's default permissions. With
  // mayBeUnnamed, where the host and the file system have them (Linux's O_TMPFILE), the file
  // has no name at all until it is placed, so nothing of it is left however the run ends;
  // else it has a temporary name. Returns false, with *error set, when it cannot be created.
  bool create(const OutputFolder& folder, SystemError* error, bool mayBeUnnamed = true);

  // Writes size bytes of data at the end of the file. Returns false, with *error set, if not
  // all were written (a full disk, a file size limit).
  bool write(const uint8_t* data, std::size_t size, SystemError* error);

  enum class Placed { kPlaced, kExists, kFailed };
  // Closes the file and puts it under name in its folder. With replace, a file already there
  // is replaced in one step: the file gets a temporary name if it has none, then is renamed
  // over name; call it so when something is known to stand there. Without, nothing
  // already there is ever replaced, the check and the placing being one step too (a link,
  // renameat2 with RENAME_NOREPLACE, or link and unlink; MoveFileEx without
  // MOVEFILE_REPLACE_EXISTING): then kExists, and the file stays staged, to be placed with
  // replace or dropped. kFailed sets *error. Once placed or failed, the temporary file is gone.
  Placed place(const HostName& name, bool replace, SystemError* error);

  // Closes and removes the temporary file, if one is held.
  void discard();

 private:
#ifdef _WIN32
  void* handle = nullptr;
  std::wstring folder;
  std::wstring temporary;
#else
  int fd = -1;
  int folderFd = -1;
  std::string temporary;  // empty for an unnamed file
#endif
};

// Makes every signal that ends the program and can be caught (SIGINT, SIGQUIT, SIGHUP, SIGTERM,
// the timers', SIGXCPU, SIGUSR1 and SIGUSR2; the console's Ctrl+C and close on Windows) remove the
// named temporary file of the StagedFile that made one last, if it is still there, then the folders
// that OutputFolders still held made and that hold nothing, the innermost first, before the program
// ends as the signal would end it.
void removeTemporaryFileOnInterrupt();

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_OUTPUT_FILE_H_
