#ifndef D88EXTRACT_HOST_INTERRUPT_CLEANUP_H_
#define D88EXTRACT_HOST_INTERRUPT_CLEANUP_H_

#include <cstddef>
#include <string>

// What an interrupt removes (removeTemporaryFileOnInterrupt): the temporary file the StagedFile
// that named one last publishes, and the folders OutputFolders made, each folder published as
// it is made and withdrawn once let go of. Defined once per platform (interrupt_cleanup_posix.cpp,
// interrupt_cleanup_windows.cpp).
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

// The folders made for one OutputFolder form a chain: each one made holds the next, the
// deepest made last. An interrupt removes each chain's folders, the deepest first, while they
// are empty (one that holds anything stays, and so do those around it), after the temporary.
// At most kMaxFolderChains are held at once.
constexpr int kMaxFolderChains = 4;
constexpr int kNoFolderChain = -1;

// Takes a free chain, holding no folder; kNoFolderChain when all are taken (folders made
// along it are then left by an interrupt).
int takeFolderChain();

#ifdef _WIN32
// Makes the folder at path, a full path or one from the working folder, as CreateDirectoryW;
// one made joins chain (unless chain is kNoFolderChain or path is too long to be held), as
// one step as an interrupt sees it. Returns CreateDirectoryW's result, GetLastError set.
bool makeChainFolder(int chain, const std::wstring& path);
#else
// Makes the folder path in the folder open on at (AT_FDCWD: the working one) as mkdirat with
// the host's default permissions; one made joins chain (unless chain is kNoFolderChain or path is
// too long to be held), with interrupts held off so that one finds it published or not made. at
// must stay open while the chain is held. Returns mkdirat's result, errno set.
int makeChainFolder(int chain, int at, const std::string& path);
#endif

// Gives chain back: an interrupt no longer removes its folders. kNoFolderChain is ignored.
void releaseFolderChain(int chain);

// The length of the path of the folder that holds the one named by path's first `end`
// characters: its trailing separators, its last name and the separators before that left out
// (a leading one is kept); 0 when path names no parent.
#ifdef _WIN32
std::size_t parentPathEnd(const std::wstring& path, std::size_t end);
#else
std::size_t parentPathEnd(const std::string& path, std::size_t end);
#endif

}  // namespace d88extract

#endif  // D88EXTRACT_HOST_INTERRUPT_CLEANUP_H_
