// The removal of the temporary file, then of the folders made, on the console's Ctrl+C,
// Ctrl+Break and close.
//
// File-scope mutable state, as the control handler can reach nothing else. The handler runs on
// a thread of its own while the program goes on: the path is published whole before
// pendingArmed is set, so that the handler reads only a path written in full, and the folder
// chains change only under a lock the handler takes and never gives back, so it sees each as it
// was before a change or after it, a folder is published in the step that makes it, and none
// is made once the handler has begun.

#include <windows.h>

#include <csignal>
#include <cstddef>
#include <cstring>

#include "host/interrupt_cleanup.h"
#include "host/output_file.h"

namespace d88extract {
namespace {

// The longest path the wide calls take, its closing NUL counted.
constexpr std::size_t kMaxPath = 32768;
wchar_t pendingTemporary[kMaxPath];
volatile std::sig_atomic_t pendingArmed = 0;

struct FolderChain {
  bool taken = false;
  wchar_t deepest[kMaxPath];  // the folder made last
  std::size_t count = 0;      // the folders made: deepest and the parents that hold it
};
FolderChain chains[kMaxFolderChains];
SRWLOCK chainsLock = SRWLOCK_INIT;

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::size_t parentEnd(const wchar_t* path, std::size_t end) {
  while (end > 0 && isSeparator(path[end - 1])) --end;
  while (end > 0 && !isSeparator(path[end - 1])) --end;
  while (end > 1 && isSeparator(path[end - 1])) --end;
  return end;
}

// Removes the folders of chain, from the deepest one not removed yet (*removed of them are),
// until one will not go: it holds something, perhaps the folder of another chain.
void removeChain(const FolderChain& chain, std::size_t* removed) {
  static wchar_t path[kMaxPath];  // only the handler's, which runs once
  std::size_t length = std::wcslen(chain.deepest);
  std::memcpy(path, chain.deepest, (length + 1) * sizeof(wchar_t));
  for (std::size_t i = 0; i < *removed && length > 0; ++i) length = parentEnd(path, length);
  while (*removed < chain.count && length > 0) {
    path[length] = L'\0';
    if (!RemoveDirectoryW(path)) return;
    ++*removed;
    length = parentEnd(path, length);
  }
}

BOOL WINAPI removePendingOnControl(DWORD) {
  // Taken for good: the process ends once the default handler has run.
  AcquireSRWLockExclusive(&chainsLock);
  if (pendingArmed) DeleteFileW(pendingTemporary);
  // A chain may be made in a folder of another: each pass takes what the one before freed.
  std::size_t removed[kMaxFolderChains] = {};
  for (int pass = 0; pass < kMaxFolderChains; ++pass) {
    for (int i = 0; i < kMaxFolderChains; ++i) {
      if (chains[i].taken && chains[i].count > 0) removeChain(chains[i], &removed[i]);
    }
  }
  return FALSE;  // and on to the default handler, which ends the process
}

}  // namespace

void armRemoval(const std::wstring& path) {
  if (path.size() >= kMaxPath) return;
  pendingArmed = 0;
  std::memcpy(pendingTemporary, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
  pendingArmed = 1;
}

void disarmRemoval() { pendingArmed = 0; }

int takeFolderChain() {
  AcquireSRWLockExclusive(&chainsLock);
  int taken = kNoFolderChain;
  for (int i = 0; i < kMaxFolderChains && taken == kNoFolderChain; ++i) {
    if (chains[i].taken) continue;
    chains[i].taken = true;
    chains[i].count = 0;
    taken = i;
  }
  ReleaseSRWLockExclusive(&chainsLock);
  return taken;
}

bool makeChainFolder(int chain, const std::wstring& path) {
  const bool held = chain >= 0 && chain < kMaxFolderChains && path.size() < kMaxPath;
  if (!held) return CreateDirectoryW(path.c_str(), nullptr) != 0;
  AcquireSRWLockExclusive(&chainsLock);
  const bool made = CreateDirectoryW(path.c_str(), nullptr) != 0;
  const DWORD failure = GetLastError();
  if (made) {
    FolderChain& folders = chains[chain];
    std::memcpy(folders.deepest, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    ++folders.count;
  }
  ReleaseSRWLockExclusive(&chainsLock);
  SetLastError(failure);
  return made;
}

void releaseFolderChain(int chain) {
  if (chain < 0 || chain >= kMaxFolderChains) return;
  AcquireSRWLockExclusive(&chainsLock);
  chains[chain].taken = false;
  chains[chain].count = 0;
  ReleaseSRWLockExclusive(&chainsLock);
}

std::size_t parentPathEnd(const std::wstring& path, std::size_t end) {
  return parentEnd(path.c_str(), end < path.size() ? end : path.size());
}

void removeTemporaryFileOnInterrupt() { SetConsoleCtrlHandler(removePendingOnControl, TRUE); }

}  // namespace d88extract
