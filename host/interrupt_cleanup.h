#ifndef D88EXTRACT_HOST_INTERRUPT_CLEANUP_H_
#define D88EXTRACT_HOST_INTERRUPT_CLEANUP_H_

#include <string>

// The temporary file an interrupt removes (removeTemporaryFileOnInterrupt): the StagedFile that
// named one last publishes it here, and withdraws it once it is placed or removed. Defined once
// per platform (interrupt_cleanup_posix.cpp, interrupt_cleanup_windows.cpp).
namespace d88extract {

#ifdef _WIN32
// Publishes the temporary file at path, a full path. A path too long to be held leaves what
// was published before.
void armRemoval(const std::wstring& path);
#else
// Publishes the temporary file name in the folder open on folderFd; an empty name, or one of
// kMaxTemporaryName bytes or more, leaves none.
void armRemoval(int folderFd, const std::string& name);
#endif

// Leaves no temporary file published.
void disarmRemoval();

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_INTERRUPT_CLEANUP_H_
