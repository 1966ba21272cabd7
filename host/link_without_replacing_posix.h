#ifndef D88EXTRACT_HOST_LINK_WITHOUT_REPLACING_POSIX_H_
#define D88EXTRACT_HOST_LINK_WITHOUT_REPLACING_POSIX_H_

namespace d88extract {

// For file systems without renameat2's RENAME_NOREPLACE: puts the file named from in the
// folder open on folderFd under to, never over anything that stands there (a hard link, then
// from removed). Returns 0, from gone; or -1 with errno set (EEXIST when something stands
// under to), from left as it was. POSIX only (staged_file_posix.cpp).
int linkWithoutReplacing(int folderFd, const char* from, const char* to);

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_LINK_WITHOUT_REPLACING_POSIX_H_
