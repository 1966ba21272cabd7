/*
 * Judges a path from stat's file type alone, without opening it.
 */
#include "host/file_kind.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace d88extract {

bool readsTheSameAgain(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0) return false;
#ifdef _WIN32
  // Microsoft's sys/stat.h has no S_ISREG, hence the mask.
  return (info.st_mode & S_IFMT) == S_IFREG;
#else
  return S_ISREG(info.st_mode) || S_ISBLK(info.st_mode);
#endif
}

}  // namespace d88extract
