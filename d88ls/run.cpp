#include "d88ls/run.h"

#include <algorithm>
#include <string>

#include "core/disk_check.h"
#include "core/layout.h"
#include "core/name_text.h"
#include "d88ls/options.h"
#include "d88ls/report.h"
#include "image/d88_image.h"

#ifndef D88EXTRACT_VERSION
#error "D88EXTRACT_VERSION must be defined as the project's version"
#endif

namespace d88extract {
namespace {

constexpr char kUsage[] = "Usage: d88ls [-a] [--tsv] IMAGE...\n";

constexpr char kHelp[] =
    "Lists the files of a D88 floppy disk image and checks that each one reads, as d88extract\n"
    "would read it, without writing anything.\n"
    "\n"
    "  -a, --all      check every disk of each image, not only the first (disk 0)\n"
    "      --tsv      print tab-separated lines for scripts, with a header line\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "Exit status:\n"
    "  0  every file of every disk checked reads in full and would be written, and every\n"
    "     directory read in full\n"
    "  1  a file is short, unreadable or empty, a name would not be written, a directory\n"
    "     did not read in full, or an image holds no disk\n"
    "  2  a usage error, or an image that cannot be opened (the other images are still\n"
    "     checked)\n";

}  // namespace

int Lister::listImage(const std::string& image, const LsOptions& options, std::FILE* out,
                      std::FILE* err, bool utf8, bool* firstReport) {
  const std::string shownPath = pathText(image);
  if (!reader.open(image.c_str())) {
    std::fflush(out);
    std::fprintf(err, "d88ls: %s: cannot open the image\n", shownPath.c_str());
    return kLsUsageOrOpen;
  }
  int status = kLsAllGood;
  const int32_t diskCount = reader.getDiskCount();
  if (diskCount == 0) {
    std::fflush(out);
    std::fprintf(err, "d88ls: %s: no disk in the image\n", shownPath.c_str());
    status = kLsFoundFaults;
  }
  const int32_t disks = options.allDisks ? diskCount : std::min<int32_t>(diskCount, 1);
  for (int32_t disk = 0; disk < disks; ++disk) {
    const DiskCheck check = checkDisk(reader, disk, directoryBuffer, fileBuffer);
    if (!diskIsGood(check)) status = kLsFoundFaults;
    if (!check.selected) {
      std::fflush(out);
      std::fprintf(err, "d88ls: %s: disk %d: its header cannot be read\n", shownPath.c_str(),
                   static_cast<int>(disk));
      continue;
    }
    if (options.tsv) {
      printTsvLines(out, image, disk, check);
    } else {
      if (!*firstReport) std::fputc('\n', out);
      *firstReport = false;
      printDiskReport(out, image, disk, diskCount, check, utf8);
    }
    if (check.directoryBytes != static_cast<int32_t>(kDirectorySize)) {
      std::fflush(out);
      std::fprintf(err, "d88ls: %s: disk %d: the directory track read only %d of %d bytes\n",
                   shownPath.c_str(), static_cast<int>(disk),
                   static_cast<int>(check.directoryBytes), static_cast<int>(kDirectorySize));
    }
  }
  reader.close();
  return status;
}

int Lister::run(int argc, char** argv, std::FILE* out, std::FILE* err, bool utf8) {
  const LsOptions options = parseLsOptions(argc, argv);
  switch (options.action) {
    case LsOptions::Action::kUsageError:
      std::fprintf(err, "d88ls: %s\n%sTry 'd88ls --help' for more information.\n",
                   options.error.c_str(), kUsage);
      return kLsUsageOrOpen;
    case LsOptions::Action::kHelp:
      std::fprintf(out, "%s%s", kUsage, kHelp);
      return kLsAllGood;
    case LsOptions::Action::kVersion:
      std::fprintf(out, "d88ls %s\n", D88EXTRACT_VERSION);
      return kLsAllGood;
    case LsOptions::Action::kList:
      break;
  }
  if (options.tsv) printTsvHeader(out);
  int status = kLsAllGood;
  bool firstReport = true;
  for (const std::string& image : options.images) {
    status = std::max(status, listImage(image, options, out, err, utf8, &firstReport));
  }
  std::fflush(out);
  return status;
}

}  // namespace d88extract
